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

#include <vector>

namespace kv {

// Boxes are centred on parent (the main window) while it exists.
void ShowQtMessageBox(QWidget* parent, const TMessageBoxRequest& request);
void InstallQtMessageBoxHook(QWidget* parent);

// Hold and Release nest: while held, boxes wait and are shown in order at the last Release. A
// remote command holds them, so its sender has the answer before a box waits for a person.
class TQtMessageBoxes : public TEngineEvents {
public:
    explicit TQtMessageBoxes(QWidget* parent) : FOwner(parent) {}
    void MessageBox(const TEngineBox& box) override;
    void Hold() { ++FHeld; }
    void Release();

private:
    QPointer<QWidget> FOwner;
    int FHeld = 0;
    std::vector<TMessageBoxRequest> FWaiting;
};

}  // namespace kv
