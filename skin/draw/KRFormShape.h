#pragma once
// The rounded shape of the skinned form's window: the one place that says which pixels of the
// top corners belong to the window. The form's window region (KRForms) and the corners of the
// caption's end pieces (KRFormCArt) both come from it, so the drawn outline and the region agree.
//
// The shape is the polygon (0,5) (1,3) (2,2) (3,1) (5,0) (w-5,0) (w-3,1) (w-2,2) (w-1,3) (w,6)
// (w,h) (0,h), as the look was drawn, filled as the system fills a polygon region; kept as the
// pixels each top row leaves out at either end (the left corner reaches one row further down).
//
// Pure geometry. Threading: any.

namespace kv {

// Pixels of row y cut away at the left and at the right end; 0 below the corners.
int RoundedRowLeftCut(int y);
int RoundedRowRightCut(int y);

// Whether pixel (x, y) belongs to a w x h window of that shape.
bool InRoundedWindow(int w, int h, int x, int y);

}  // namespace kv
