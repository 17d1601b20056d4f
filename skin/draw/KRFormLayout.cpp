/*
 * Finds the caption buttons' positions by subtracting the pitch from a running position that
 * starts at the right margin.
 */
#include "skin/draw/KRFormLayout.h"

namespace kv {

namespace {

constexpr int kRichPitch = 23, kRichMargin = 6, kRichSize = 21;
constexpr int kPlainPitch = 20, kPlainMargin = 4, kPlainSize = 19;

}  // namespace

TCaptionButtonRow LayoutCaptionRow(int formWidth, bool richLook, const std::array<bool, 4>& counts) {
    const int pitch = richLook ? kRichPitch : kPlainPitch;
    TCaptionButtonRow row;
    row.Size = richLook ? kRichSize : kPlainSize;
    // From the right: each slot is compared with its right neighbour's position.
    std::array<int, 5> x{};
    x[4] = formWidth - (richLook ? kRichMargin : kPlainMargin);
    for (int i = 3; i >= 0; --i) x[i] = counts[i] ? x[i + 1] - pitch : x[i + 1];
    for (int i = 0; i < 4; ++i) {
        row.Left[i] = x[i];
        // At width 200 in the rich look without help, x is 125, 125, 148, 171, 194, so slot 0
        // equals its neighbour and is hidden.
        row.Shown[i] = x[i] != x[i + 1];
    }
    return row;
}

}  // namespace kv
