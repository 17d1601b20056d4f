#pragma once
// Where the "..." button of the file edit lies. The edit and its button are the system's own
// controls on each front end (drawn in the toolkit's or the system's look, like the combo
// boxes); what both front ends share is the button's place inside the edit's frame and the
// room it takes from the text.
//
// Threading: any thread.

#include "skin/draw/KR_GDI.h"

namespace kv {

constexpr int FileEditButtonWidth = 17;
// The button's caption.
constexpr const char* FileEditButtonText = "...";

// The button in an edit of width x height: FileEditButtonWidth wide, two pixels inside the
// frame at the right, top and bottom. The edit's text keeps FileEditButtonWidth pixels clear
// at its right.
TRect FileEditButtonPlace(int editWidth, int editHeight);

}  // namespace kv
