#pragma once
// The real message box of the running program: a modal box with one OK button, caption
// "Ошибка" and the error icon, or "Поздравляем" and the information icon.
//
// The engine's boxes reach the screen through TQtMessageBoxes, the window's subscriber to its
// engine; the few boxes of the window's own (the life cycle's) go through the ShowMessageBox
// hook, installed at program start. Threading: UI thread only.

#include "app/engine/EngineEvents.h"

#include <QPointer>
#include <QWidget>

namespace kv {

// Boxes are centred on parent (the main window) while it exists.
void ShowQtMessageBox(QWidget* parent, const TMessageBoxRequest& request);
void InstallQtMessageBoxHook(QWidget* parent);

class TQtMessageBoxes : public TEngineEvents {
public:
    explicit TQtMessageBoxes(QWidget* parent) : FOwner(parent) {}
    void MessageBox(const TEngineBox& box) override { ShowQtMessageBox(FOwner.data(), box); }

private:
    QPointer<QWidget> FOwner;
};

}  // namespace kv
