#include "platform/MessageBoxHook.h"

#include <cstdio>
#include <utility>

namespace kv {

namespace {
TMessageBoxHook& CurrentHook() {
    static TMessageBoxHook hook;
    return hook;
}
}  // namespace

TMessageBoxHook SetMessageBoxHook(TMessageBoxHook hook) {
    return std::exchange(CurrentHook(), std::move(hook));
}

const char* MessageBoxCaption(TMessageBoxKind kind) {
    return kind == mbkSuccess ? "Поздравляем" : "Ошибка";
}

void ShowMessageBox(const std::string& text, TMessageBoxKind kind) {
    if (text.empty()) return;
    const TMessageBoxRequest request{text, MessageBoxCaption(kind), kind};
    if (auto hook = CurrentHook()) {
        hook(request);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", request.Caption.c_str(), text.c_str());
}

}  // namespace kv
