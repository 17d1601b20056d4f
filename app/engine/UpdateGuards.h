#pragma once
// Scope guards of the engine's handlers (internal to the engine's sources).
//
// TDepthGuard counts an engine handler that may wait (and so let messages run) while it is on
// the stack; TBusyGuard keeps ReceiveIdle false for the default receive handler's body and gives
// the previous value back on every way out, exceptions included.

#include "app/engine/UpdateEngine.h"

namespace kv {

class TUpdateEngine::TDepthGuard {
public:
    explicit TDepthGuard(int& depth) : FDepth(depth) { ++FDepth; }
    ~TDepthGuard() { --FDepth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
    int& FDepth;
};

class TUpdateEngine::TBusyGuard {
public:
    explicit TBusyGuard(bool& idle) : FIdle(idle), FBefore(idle) { FIdle = false; }
    ~TBusyGuard() { FIdle = FBefore; }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    bool& FIdle;
    bool FBefore;
};

}  // namespace kv
