#pragma once
// The texts of the main window's own widgets as data. A picture of app/draw says which texts go
// where and in which colour; the front end draws the glyphs in the window's font with its own
// font engine (fonts are the one thing each front end does itself), over the blitted picture,
// in the order given.
//
// Threading: plain data, any thread.

#include "skin/draw/KR_GDI.h"

#include <cstdint>
#include <string>

namespace kv {

enum TTextPlace : std::uint8_t {
    tpTopLeft,  // the text's first line starts at Box's top-left corner
    tpCentre,   // every line centred across Box, the block of lines centred down it
};

struct TTextDraw {
    std::string Text;  // UTF-8; lines split at '\n'; empty: nothing to draw
    TColor Color = 0;
    TRect Box;  // in the widget's pixels; the text is clipped to it
    TTextPlace Place = tpTopLeft;
    bool operator==(const TTextDraw&) const = default;
};

}  // namespace kv
