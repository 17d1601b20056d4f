#pragma once
// TNoticeLabel: the notice of a machine without a serial port, its lines centred in the label's
// text colour (app/draw/LabelTexts.h). A QLabel, so that its text and alignment read as usual.
// Threading: UI thread only.

#include <QLabel>

namespace kv {

class TNoticeLabel : public QLabel {
public:
    TNoticeLabel(QWidget* parent, const QString& text, const QRect& place);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv
