#pragma once
// TBlinkLabel: a fixed-size label whose centred text blinks (shown and hidden by turns) while the
// label is visible (app/draw/LabelTexts.h). The text colour is set from outside (the engine's
// decision colour).
// Threading: UI thread only.

#include "app/draw/LabelTexts.h"

#include <QTimer>
#include <QWidget>

namespace kv {

class TBlinkLabel : public QWidget {
public:
    static constexpr int BlinkMs = BlinkPeriodMs;

    TBlinkLabel(QWidget* parent, const QString& name, const QRect& place);

    QString Text() const { return FText; }
    void SetText(const QString& text);
    QColor TextColor() const { return FColor; }
    void SetTextColor(const QColor& color);
    bool TextShown() const { return FTextShown; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QString FText;
    QColor FColor = Qt::black;
    bool FTextShown = true;
    QTimer FBlink;
};

}  // namespace kv
