#pragma once
// The skinned form's whole picture without its texts and icon: background (the texture tile
// repeated from the window's top-left corner, or the plain colour), the three-colour frame and
// the caption bar. A front end blits it, then draws the window's icon and caption text over it
// in its own fonts, and places the caption buttons (pictures of KR_SBTNC) on top.
//
// Pure drawing; no state. Threading: GUI thread (system colours are read there).

#include "skin/draw/KR_GDI.h"

#include <cstdint>

namespace kv {

struct TFormLook {
    int Width = 0;
    int Height = 0;
    TColor Color = 0;                 // the form's colour, the texture's base
    TInvoiceTexture Texture = itNone;
    bool HighColor = true;            // a screen of 16 bits or more shows textures
    bool Active = true;
    bool Rich = true;                 // the rich caption looks and frame colours
    std::uint8_t KindCaption = 0;     // the caption look's ordinal, as PaintCaptionBar takes it
    std::uint8_t VisibleButtons = 0;  // caption buttons shown
};

TKRBitmap PaintFormPicture(const TFormLook& look);

}  // namespace kv
