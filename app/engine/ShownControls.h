#pragma once
// What a window has shown of the engine's TMainControls, for front ends that bring their widgets
// in line part by part: a part is shown again only when it differs from what was shown last.
// A combo box's Tag is the engine's own and never shown. Threading: any (plain data).

#include "app/engine/MainControls.h"

namespace kv {

inline bool SameShown(const TControlState& a, const TControlState& b) {
    return a.Enabled == b.Enabled && a.Visible == b.Visible && a.Caption == b.Caption;
}

inline bool SameShown(const TComboState& a, const TComboState& b) {
    return a.Items == b.Items && a.ItemIndex == b.ItemIndex && a.Text == b.Text && a.Enabled == b.Enabled;
}

template <class T>
bool SameShown(const T& a, const T& b) {
    return a == b;
}

// True when a part must be shown (it differs from what was shown, or everything is shown anew);
// it is then remembered as shown.
template <class T>
bool ShownChanged(T& shown, const T& now, bool all) {
    if (!all && SameShown(shown, now)) return false;
    shown = now;
    return true;
}

}  // namespace kv
