#pragma once
// The pictures of the main window's own controls, drawn into a device context: the bevel, the
// percent bar, the raised label's text, the decision line and the tree's node images. The
// controls (WinControls.h) only decide when to draw; what they look like is said here, in the
// same terms as the Qt window's widgets.
// Texts are UTF-8. Threading: UI thread only.

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace kv {

// A one-pixel bevel on the rectangle's edge: light at the top and left when raised, dark when
// lowered.
void DrawBevel(HDC dc, const RECT& r, bool raised);
// The bevelled panel: lowered outside, raised one pixel in.
void DrawPanel(HDC dc, const RECT& r);
// The progress bar: a lowered bevel, the done part red and raised, "<percent>%" centred.
void DrawPercentBar(HDC dc, const RECT& r, int percent);
// The label's text at the top left with a light copy one pixel down and right under it.
void DrawRaisedText(HDC dc, const RECT& r, const std::string& text);
// The size DrawRaisedText needs for the text in the font selected into dc.
SIZE RaisedTextSize(HDC dc, const std::string& text);
// The decision line: the text centred in its colour (0x00BBGGRR), or nothing in the blink's off
// phase.
void DrawBlinkText(HDC dc, const RECT& r, const std::string& text, COLORREF color, bool shown);

// The catalogue's node images (0, 17, 18, 21, 22) in one 16 x 16 image list, by the same numbers;
// made once, never freed.
HIMAGELIST TreeImageList();

}  // namespace kv
