#pragma once
// TBevelPanel: a plain panel with a lowered outer and a raised inner bevel, one pixel each.
// Threading: UI thread only.

#include <QWidget>

namespace kv {

class TBevelPanel : public QWidget {
public:
    TBevelPanel(QWidget* parent, const QString& name, const QRect& place);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Draws a one-pixel 3-D edge inside r: raised = light top-left, dark bottom-right.
void DrawBevel(class QPainter& painter, const QRect& r, const QPalette& palette, bool raised);

}  // namespace kv
