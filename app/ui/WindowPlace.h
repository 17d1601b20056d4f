#pragma once
// Where the main window goes on the screen. Pure geometry over the screen's available area (the
// screen less its panels), so that it can be tested on any machine.
//
// The window has a fixed size and no system frame: its own caption is the only handle the
// operator has to move it, so whatever happens that caption stays on the screen. A window that
// fits is kept wholly on the screen; one that does not (a small screen, 150 % scaling) gives way
// at the right and the bottom, never at the top or the left.
//
// Threading: any.

#include <QPoint>
#include <QRect>
#include <QSize>

namespace kv {

// The top-left corner that brings a window of this size at place onto the screen.
QPoint KeptOnScreen(const QRect& place, const QRect& screen);

// Centred on the screen, kept on it.
QPoint CentredPlace(const QSize& size, const QRect& screen);

// A second instance's window: to the right of the first's centred place when the screen has
// room for both, otherwise shifted down and right by a caption's
// height and more, so that the first window's caption stays in sight.
QPoint SecondInstancePlace(const QSize& size, const QRect& screen);

}  // namespace kv
