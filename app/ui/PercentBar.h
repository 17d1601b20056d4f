#pragma once
// TPercentBar: the progress bar of the window: a lowered bevel, a red raised bar for the share
// done, and that share in percent as centred text (app/draw/PercentBarPicture.h).
// Threading: UI thread only.

#include <QWidget>

#include <cstdint>

namespace kv {

class TPercentBar : public QWidget {
public:
    TPercentBar(QWidget* parent, const QString& name, const QRect& place);

    void SetRange(uint32_t maximum, uint32_t position);
    uint32_t Maximum() const { return FMaximum; }
    uint32_t Position() const { return FPosition; }
    // The share done, 0..100; a position past the maximum counts as done.
    int Percent() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    uint32_t FMaximum = 100;
    uint32_t FPosition = 0;
};

}  // namespace kv
