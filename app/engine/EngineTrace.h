#pragma once
// TEngineTrace: the engine's side of the protocol trace. Subscribed to an engine, it writes its
// state changes, decisions, message boxes and run ends into the trace log that the tracing port
// (link/TracePort.h) fills with what crossed the line, so every front end gets the same trace.
//
// Threading: the engine's thread, as every subscriber.

#include "app/engine/EngineEvents.h"
#include "link/TraceLog.h"

namespace kv {

// "usIdle", "usWake", ... as the state's name reads in the code.
const char* UpdateStateName(TUpdateState state);

class TEngineTrace : public TEngineEvents {
public:
    explicit TEngineTrace(TTraceLog& log) : FLog(log) {}

    void StateChanged(TUpdateState from, TUpdateState to) override;
    void Identified(const TUpdateDecision& decision) override;
    void MessageBox(const TMessageBoxRequest& box) override;
    void Finished(const TRunResult& result) override;

private:
    TTraceLog& FLog;
};

}  // namespace kv
