/*
 * Turns sizes and strings into text records and rectangles; the caller supplies text already
 * measured.
 */
#include "app/draw/LabelTexts.h"

namespace kv {

std::array<TTextDraw, 2> RaisedLabelTexts(int width, int height, const std::string& text,
                                          TColor light, TColor textColor) {
    // Stopping one pixel short gives this box the same size as the light copy's, which starts at
    // (1, 1).
    const TRect box{0, 0, width - 1, height - 1};
    return {TTextDraw{text, light, {1, 1, width, height}, tpTopLeft},
            TTextDraw{text, textColor, box, tpTopLeft}};
}

TRect RaisedLabelPlace(int anchorX, int top, int textWidth, int textHeight, bool rightAligned) {
    // The extra pixel holds the shifted light copy: a 40-pixel text right-aligned at 100 spans 59
    // to 100.
    const int width = textWidth + 1;
    const int left = rightAligned ? anchorX - width : anchorX;
    return {left, top, left + width, top + textHeight + 1};
}

TTextDraw BlinkLabelText(int width, int height, const std::string& text, TColor color, bool shown) {
    return {shown ? text : std::string(), color, {0, 0, width, height}, tpCentre};
}

TTextDraw NoticeText(int width, int height, const std::string& text, TColor color) {
    return {text, color, {0, 0, width, height}, tpCentre};
}

}  // namespace kv
