#pragma once
// TRaisedLabel: the window's label, text drawn with a raised effect (a light copy one pixel down
// and right under the text; app/draw/LabelTexts.h). It sizes itself to its text like an auto-sized label: left-aligned
// labels keep their left edge, right-aligned ones their right edge. OnClick runs on a left click.
// Threading: UI thread only.

#include <QWidget>

#include <functional>

namespace kv {

class TRaisedLabel : public QWidget {
public:
    TRaisedLabel(QWidget* parent, const QString& name, const QString& text, int left, int top,
                 Qt::Alignment alignment = Qt::AlignLeft);

    QString Text() const { return FText; }
    void SetText(const QString& text);

    std::function<void()> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The label's place for its text, anchored as its alignment says.
    QRect TextPlace(int anchorX) const;
    void FitToText();

    QString FText;
    Qt::Alignment FAlignment;
    int FAnchorX;  // left edge, or right edge for a right-aligned label
};

}  // namespace kv
