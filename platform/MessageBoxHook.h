#pragma once
// ShowMessageBox: the window's own modal message boxes (its life cycle's), behind a hook. The
// update engine does not use it: it hands its boxes, as TMessageBoxRequest, to the subscribers
// of each engine.
//
// The running program installs a hook that shows a real box (the Qt front end does so at
// start); tests install one that records the boxes. Without a hook, boxes go to standard error,
// so a headless tool still says what went wrong.
// Texts are UTF-8. Threading: UI thread only.

#include <functional>
#include <string>

namespace kv {

enum TMessageBoxKind { mbkError = 0, mbkSuccess = 1 };

struct TMessageBoxRequest {
    std::string Text;
    std::string Caption;  // "Ошибка" for mbkError, "Поздравляем" for mbkSuccess
    TMessageBoxKind Kind;
};

using TMessageBoxHook = std::function<void(const TMessageBoxRequest&)>;

// Installs a hook and returns the previous one (so a test can put it back).
TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook);

// An empty text shows nothing. Returns when the operator has closed the box.
void ShowMessageBox(const std::string& text, TMessageBoxKind kind);

const char* MessageBoxCaption(TMessageBoxKind kind);

}  // namespace kv
