#pragma once
// Where the skinned form puts its caption buttons: one rule for every front end.
//
// The slots, in layout order from the left, are help, minimize, maximize and close; a slot
// counts when its border icon is set and a button fills it. Counting slots are packed from the
// right edge at a fixed pitch (rich look 21 x 21 buttons at a pitch of 23, 6 pixels from the
// edge; plain look 19 x 19 at a pitch of 20, 4 from the edge), all 5 pixels from the top; a
// slot that does not count takes no room and its button is hidden.
//
// Pure geometry. Threading: any.

#include "skin/draw/KR_TYPE.h"

#include <array>

namespace kv {

constexpr int kCaptionButtonTop = 5;

// The slots' roles and border icons, in layout order.
constexpr std::array<TDesignation, 4> kCaptionSlotRoles{dHelp, dMinimize, dMaximize, dClose};
constexpr std::array<TBorderIcon, 4> kCaptionSlotIcons{biHelp, biMinimize, biMaximize,
                                                       biSystemMenu};

struct TCaptionButtonRow {
    int Size = 0;                 // the buttons' side
    std::array<int, 4> Left{};    // each slot's left edge (meaningful where shown)
    std::array<bool, 4> Shown{};  // whether the slot's button is shown
};

TCaptionButtonRow LayoutCaptionRow(int formWidth, bool richLook, const std::array<bool, 4>& counts);

}  // namespace kv
