#include "app/engine/EngineEvents.h"

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// Every box the engine shows, by its text (or the fixed start of a text that names something),
// with what it means before the first block and once blocks have gone out.
struct TBoxOutcome {
    const char* Text;
    bool Prefix;
    TRunOutcome Before;
    TRunOutcome Writing;
};

constexpr TBoxOutcome cBoxOutcomes[] = {
    {"Версия устройства успешно обновлена.", false, roWritten, roWritten},
    {"Устройство не отвечает на запросы.", false, roNoAnswer, roWriteFailed},
    {"Адаптер не обнаружен.", false, roNoAnswer, roNoAnswer},
    {"Адаптер не отвечает на запросы.", false, roNoAnswer, roNoAnswer},
    {"Устройство не определилось!", false, roNoAnswer, roNoAnswer},
    {"Неизвестная ошибка.", false, roNoAnswer, roWriteFailed},
    {"Тип устройства не установлен.", false, roWrongDevice, roWrongDevice},
    {"Устройство неправильно проинициализировано.", false, roWrongDevice, roWrongDevice},
    {"Файл прошивки для другого устройства.", false, roWrongDevice, roWrongDevice},
    {"Устройство не \"", true, roWrongDevice, roWrongDevice},
    {"Неизвестный тип адаптера: ", true, roWrongDevice, roWrongDevice},
    {"Ошибка контрольной суммы.", false, roWriteFailed, roWriteFailed},
    {"Ошибка записи в устройство.", false, roWriteFailed, roWriteFailed},
    {"Ошибка открытия файла.", false, roFileRefused, roFileRefused},
    {"Dat файл другого типа устройств.", false, roFileRefused, roFileRefused},
    {"Неверная длина файла.", false, roFileRefused, roFileRefused},
    {"Ошибка контрольной суммы файла.", false, roFileRefused, roFileRefused},
};

bool Matches(const TBoxOutcome& entry, const std::string& text) {
    return entry.Prefix ? text.starts_with(entry.Text) : text == entry.Text;
}

}  // namespace

TRunOutcome OutcomeOfBox(const std::string& text, bool writing) {
    for (const auto& entry : cBoxOutcomes)
        if (Matches(entry, text)) return writing ? entry.Writing : entry.Before;
    // The port component's own texts: the port failed or went away.
    return roPortFailed;
}

TEngineSubscription& TEngineSubscription::operator=(TEngineSubscription&& other) noexcept {
    if (this != &other) {
        Reset();
        FList = std::move(other.FList);
        FSubscriber = std::exchange(other.FSubscriber, nullptr);
    }
    return *this;
}

void TEngineSubscription::Reset() {
    if (auto list = FList.lock(); list && FSubscriber) list->Remove(FSubscriber);
    FList.reset();
    FSubscriber = nullptr;
}

void TEngineEventList::Remove(TEngineEvents* subscriber) {
    std::replace(FSubscribers.begin(), FSubscribers.end(), subscriber,
                 static_cast<TEngineEvents*>(nullptr));
    if (FCalling == 0) Compact();
}

void TEngineEventList::Compact() {
    std::erase(FSubscribers, nullptr);
}

}  // namespace kv
