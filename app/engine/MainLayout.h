#pragma once
// The main window's layout as data: every control of the client area with its kind, parent,
// place, first text, alignment and place in the tab order. Each front end builds its window
// from this one table, so two windows cannot drift apart; the engine's view of the controls'
// states stays in MainControls.h.
//
// Places are in pixels of the kit's look at 100 %, relative to the parent (the client area or
// the main panel). A width or height of -1 means the control sizes itself to its text in the
// window's font (labels). A right-aligned label is placed by its left edge for its first text
// and then keeps its right edge. The table's order is the order of creation, which is also the
// stacking order: a later control lies above an earlier one where they overlap.
//
// Texts are UTF-8. The table is constant; any thread may read it.

#include "platform/KvVersion.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace kv {

enum TLayoutKind : std::uint8_t {
    lkPanel,     // the bevelled main panel that holds everything down to the versions
    lkLabel,     // a raised label; a clickable one reports clicks
    lkCombo,     // a drop-down list
    lkTree,      // the model tree; Text is its hint
    lkFileEdit,  // a read-only edit with a "..." button at its right end
    lkNotice,    // a plain centred text, hidden at first
    lkProgress,  // the percent bar
    lkBlink,     // the blinking decision line
    lkButton,    // a push button of the kit
};

enum TLayoutParent : std::uint8_t { lpClientArea, lpMainPanel };

enum TLayoutAlign : std::uint8_t { laLeft, laRight, laCenter };

struct TLayoutPlace {
    int Left = 0;
    int Top = 0;
    int Width = -1;
    int Height = -1;
};

struct TControlLayout {
    std::string_view Name;  // the control's name, by which tests and front ends find it
    TLayoutKind Kind;
    TLayoutParent Parent;
    TLayoutPlace Place;
    std::string_view Text = {};  // first text, caption or hint; empty: none
    TLayoutAlign Align = laLeft;
    bool Shown = true;  // shown when the window opens
    int TabOrder = 0;   // 1, 2, ...: the order of tab stops; 0: not a tab stop
};

struct TMainLayout {
    // The skinned form around the client area: its outer size and caption, its caption
    // buttons' hints (by the buttons' names), and what a second copy of the program tells the
    // operator.
    static constexpr int OuterWidth = 383;
    static constexpr int OuterHeight = 541;
    static constexpr std::string_view Caption = " Калвера Update v" KV_VERSION;
    struct TCaptionHint {
        std::string_view Button;
        std::string_view Hint;
    };
    static constexpr TCaptionHint CaptionHints[] = {
        {"KRMinBtn", " Свернуть программу в панель задач"},
        {"KRClsBtn", " Выход из программы"},
    };
    // The hint of the caption button of that name; empty for another name.
    static constexpr std::string_view CaptionHint(std::string_view button) {
        for (const TCaptionHint& hint : CaptionHints)
            if (hint.Button == button) return hint.Hint;
        return {};
    }
    static constexpr std::string_view RemoteControlElsewhereCaption = "Калвера Update";
    static constexpr std::string_view RemoteControlElsewhere =
        "Удалённое управление занято другой копией программы.\n"
        "Эта копия работает без удалённого управления.";

    static constexpr int ClientWidth = 373;
    static constexpr int ClientHeight = 507;
    static constexpr std::string_view ClientName = "ClientArea";

    // Every control in the order of creation.
    static std::span<const TControlLayout> Controls();
    // The control of that name; a name that is not in the table is a programming error and
    // yields the first entry (the panel).
    static const TControlLayout& Control(std::string_view name);
    // The name of a parent as a control's Parent names it.
    static std::string_view ParentName(TLayoutParent parent);
};

}  // namespace kv
