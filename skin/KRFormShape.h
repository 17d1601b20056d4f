#pragma once
// The rounded shape of the skinned form's window: the one place that says which pixels of the
// top corners belong to the window. The form's window region (KRForms) and the corners of the
// caption's end pieces (KRFormCArt) both come from it, so the drawn outline and the region agree.
//
// Pure geometry. Threading: any.

#include <QRegion>

namespace kv {

// The polygon (0,5) (1,3) (2,2) (3,1) (5,0) (w-5,0) (w-3,1) (w-2,2) (w-1,3) (w,6) (w,h) (0,h),
// winding fill: the right corner ends one row lower than the left one, as the look was drawn.
QRegion RoundedWindowRegion(int w, int h);

}  // namespace kv
