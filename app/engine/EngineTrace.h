#pragma once
// The protocol trace of a front end (--trace FILE), built from two taps: the tracing port
// (link/TracePort.h) notes what crossed the line, and TEngineTrace, subscribed to the engine,
// notes its state changes, decisions, message boxes and run ends into the same log. Every front
// end gets the same trace from TProtocolTrace.
//
// Threading: the engine's thread, as every subscriber.

#include "app/engine/EngineEvents.h"
#include "link/TraceLog.h"
#include "link/TracePort.h"
#include "platform/MessagePump.h"

#include <functional>
#include <string>

namespace kv {

class TUpdateEngine;

// "usIdle", "usWake", ... as the state's name reads in the code.
const char* UpdateStateName(TUpdateState state);

class TEngineTrace : public TEngineEvents {
public:
    explicit TEngineTrace(TTraceLog& log) : FLog(log) {}

    void StateChanged(TUpdateState from, TUpdateState to) override;
    void Identified(const TUpdateDecision& decision) override;
    void MessageBox(const TEngineBox& box) override;
    void Finished(const TRunResult& result) override;

private:
    TTraceLog& FLog;
};

// The log, the port the engine is to use instead of the real one, and the engine's side.
class TProtocolTrace {
public:
    // portName: what the open line calls the port (its device path).
    TProtocolTrace(TMessagePump& pump, TSerialPort& port, std::function<std::string()> portName);

    // Creates (or empties) the file; false with the system's reason.
    bool Open(const std::string& path, std::string& error) { return FLog.Open(path, error); }
    TSerialPort& Port() { return FPort; }
    void Attach(TUpdateEngine& engine);
    // Waits until what was traced is written (or the trace has ended).
    void Flush() { FLog.Flush(); }
    // See TTraceLog: the owner reads EndReason after Flush and tells the operator itself.
    void TellEndItself() { FLog.TellEndItself(); }
    std::string EndReason() const { return FLog.EndReason(); }

private:
    TTraceLog FLog;
    TTracePort FPort;
    TEngineTrace FEvents;
    TEngineSubscription FSubscription;
};

}  // namespace kv
