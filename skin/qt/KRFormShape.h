#pragma once
// The rounded shape of skin/draw/KRFormShape.h as the window region Qt takes.
// Threading: any.

#include <QRegion>

namespace kv {

QRegion RoundedWindowRegion(int w, int h);

}  // namespace kv
