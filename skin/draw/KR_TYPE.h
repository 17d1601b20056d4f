#pragma once
// KR_TYPE: the vocabulary every piece of the skinned window kit shares, free of any toolkit.
//
// - The skin enumerations: one byte each, ordinals from 0 in the order listed. Unscoped on
//   purpose, so that the members read as the property values they are (`ctSilver`, `dClose`).
// - TColor: a colour as 0x00BBGGRR (red in the low byte). A value with the top bit set is a
//   system colour (clSystemColor | index); resolve it with ColorToRGB before any arithmetic.
//   The front end says what the system colours are (SetSysColorSource), so the look follows
//   the desktop it runs on; until it does, every system colour is 0 (black).
//
// Threading: GUI thread only (the front end's source reads the desktop there).

#include "platform/Colors.h"

#include <cstdint>

namespace kv {

enum TInvoiceTexture : std::uint8_t { itNone, itSand, itCanvas, itAbrasive, itGranite, itLeather };

enum TColorTexture : std::uint8_t {
    ctNone, ctDefault, ctTeal, ctOlive, ctBlue, ctXP, ctSilver, ctGreen, ctW2K
};

enum TBtnUpDownStyle : std::uint8_t { bNormal, bToggle };

enum TKindSelect : std::uint8_t { ksDefault, ksRed };

enum TBtnKindFont : std::uint8_t { bfNone, bfLowered, bfRaised, bfShadow, bfAuto };

enum TDesignation : std::uint8_t { dNone, dClose, dMaximize, dMinimize, dHelp, dRestore };

enum TAlignment : std::uint8_t { taLeftJustify, taRightJustify, taCenter };

// The skinned form's caption look.
enum TKindCaption : std::uint8_t { kcNone, kcSimple, kcEmblem, kcPoints, kcLines };

// BorderIcons: the caption commands a skinned form offers, as a set of these bits.
enum TBorderIcon : std::uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };
using TBorderIcons = std::uint8_t;

using TColor = std::uint32_t;

// System colours: clSystemColor | the system colour index (the classic COLOR_* numbering).
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clScrollBar = clSystemColor | 0;
constexpr TColor clBackground = clSystemColor | 1;
constexpr TColor clActiveCaption = clSystemColor | 2;
constexpr TColor clInactiveCaption = clSystemColor | 3;
constexpr TColor clMenu = clSystemColor | 4;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowFrame = clSystemColor | 6;
constexpr TColor clMenuText = clSystemColor | 7;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clCaptionText = clSystemColor | 9;
constexpr TColor clActiveBorder = clSystemColor | 10;
constexpr TColor clInactiveBorder = clSystemColor | 11;
constexpr TColor clAppWorkSpace = clSystemColor | 12;
constexpr TColor clHighlight = clSystemColor | 13;
constexpr TColor clHighlightText = clSystemColor | 14;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clBtnShadow = clSystemColor | 16;
constexpr TColor clGrayText = clSystemColor | 17;
constexpr TColor clBtnText = clSystemColor | 18;
constexpr TColor clInactiveCaptionText = clSystemColor | 19;
constexpr TColor clBtnHighlight = clSystemColor | 20;
constexpr TColor cl3DDkShadow = clSystemColor | 21;
constexpr TColor cl3DLight = clSystemColor | 22;
constexpr TColor clInfoText = clSystemColor | 23;
constexpr TColor clInfoBk = clSystemColor | 24;
constexpr TColor clHotLight = clSystemColor | 26;
constexpr TColor clGradientActiveCaption = clSystemColor | 27;
constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
constexpr TColor clMenuHighlight = clSystemColor | 29;
constexpr TColor clMenuBar = clSystemColor | 30;

constexpr bool IsSystemColor(TColor color) { return (color & 0x80000000u) != 0; }

// Where the system colours come from: the current RGB value of system colour `index`
// (0..30). Each front end installs its own (the Qt palette, the system's own table).
using TSysColorSource = TColor (*)(int index);
void SetSysColorSource(TSysColorSource source);

// The current RGB value of system colour `index` (0..30) from the front end's source; 0 for an
// index the system does not know.
TColor GetSysColor(int index);

// A system colour becomes its current RGB value; any other value is returned unchanged.
TColor ColorToRGB(TColor color);

// A high-colour screen has 16 bits per pixel or more.
constexpr bool IsHighColor(int depth) { return depth > 15; }

}  // namespace kv
