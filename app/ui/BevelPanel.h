#pragma once
// TBevelPanel: a plain panel with a lowered outer and a raised inner bevel, one pixel each
// (app/draw/BevelPicture.h).
// Threading: UI thread only.

#include <QWidget>

namespace kv {

class TBevelPanel : public QWidget {
public:
    TBevelPanel(QWidget* parent, const QString& name, const QRect& place);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace kv
