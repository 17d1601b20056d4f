/*
 * Ends subscriptions safely, whether the list has already gone or is in the middle of a call.
 */
#include "app/engine/EngineEvents.h"

#include <algorithm>
#include <utility>

namespace kv {

TEngineSubscription& TEngineSubscription::operator=(TEngineSubscription&& other) noexcept {
    if (this != &other) {
        // The handle's own subscription must end before its fields are overwritten, or nothing
        // could remove it later.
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
    // Blanking keeps the positions that a running Each counts by; erasing here would make it skip
    // a subscriber.
    std::replace(FSubscribers.begin(), FSubscribers.end(), subscriber,
                 static_cast<TEngineEvents*>(nullptr));
    if (FCalling == 0) Compact();
}

void TEngineEventList::Compact() {
    std::erase(FSubscribers, nullptr);
}

}  // namespace kv
