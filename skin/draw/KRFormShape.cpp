/*
 * Decides whether a pixel lies in the rounded window by looking up how many pixels its row loses
 * at each end.
 */
#include "skin/draw/KRFormShape.h"

#include <array>

namespace kv {

namespace {

constexpr std::array kLeftCut{5, 3, 2, 1, 1};
constexpr std::array kRightCut{5, 3, 2, 1};

template <std::size_t N>
int Cut(const std::array<int, N>& cuts, int y) {
    return y >= 0 && y < static_cast<int>(N) ? cuts[static_cast<std::size_t>(y)] : 0;
}

}  // namespace

int RoundedRowLeftCut(int y) { return Cut(kLeftCut, y); }
int RoundedRowRightCut(int y) { return Cut(kRightCut, y); }

bool InRoundedWindow(int w, int h, int x, int y) {
    // With w = 100, row 0 keeps x from 5 to 94.
    return y >= 0 && y < h && x >= RoundedRowLeftCut(y) && x < w - RoundedRowRightCut(y);
}

}  // namespace kv
