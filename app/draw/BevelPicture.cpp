/*
 * Paints one-pixel edges as four filled strips, and builds the panel by nesting a raised edge
 * directly inside a lowered one.
 */
#include "app/draw/BevelPicture.h"

namespace kv {

void DrawBevel(TKRBitmap& image, const TRect& r, const TBevelColors& colors, bool raised) {
    if (r.IsEmpty()) return;
    const TColor topLeft = raised ? colors.Light : colors.Dark;
    const TColor bottomRight = raised ? colors.Dark : colors.Light;
    FillRect(image, {r.Left, r.Top, r.Right, r.Top + 1}, topLeft);
    FillRect(image, {r.Left, r.Top, r.Left + 1, r.Bottom}, topLeft);
    // These strips come after the top and left ones because they share the top-right and
    // bottom-left corner pixels, which the last fill decides.
    FillRect(image, {r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
    FillRect(image, {r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
}

TKRBitmap PaintBevelPanel(int width, int height, const TBevelColors& colors, TColor face) {
    TKRBitmap image(width, height);
    image.Fill(face);
    const TRect outer{0, 0, image.Width(), image.Height()};
    DrawBevel(image, outer, colors, false);
    DrawBevel(image, outer.Inflated(-1, -1), colors, true);
    return image;
}

}  // namespace kv
