#pragma once
// A pump that tells whether a worker thread is blocked in a hand-over (Synchronize) right now, so
// that a test acts at that moment rather than after a guessed time. While the test processes no
// messages, a thread seen waiting stays blocked until the UI thread runs its hand-over.
// Threading: as the pump it extends; HandOverWaiting from any thread.

#include <atomic>
#include <functional>
#include <utility>

namespace kv::test {

template <class TPump>
class THandOverWatch : public TPump {
public:
    using TPump::TPump;

    void Synchronize(std::function<void()> fn) override {
        ++FWaiting;
        TPump::Synchronize(std::move(fn));
        --FWaiting;
    }
    bool HandOverWaiting() const { return FWaiting > 0; }

private:
    std::atomic<int> FWaiting{0};
};

}  // namespace kv::test
