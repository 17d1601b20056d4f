#pragma once
// The real message box of the running program: a modal box with one OK button, caption
// "Ошибка" and the error icon, or "Поздравляем" and the information icon. Installed as the
// ShowMessageBox hook at program start. Threading: UI thread only.

class QWidget;

namespace kv {

// Boxes are centred on parent (the main window) while it exists.
void InstallQtMessageBoxHook(QWidget* parent);

}  // namespace kv
