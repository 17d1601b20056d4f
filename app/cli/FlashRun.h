#pragma once
// TFlashRun: one port's whole update in the headless flasher: the window's engine, the port
// component (behind a protocol trace when one is asked for) and a poll pump of its own, with the
// operator's part played by the options. Nothing of the protocol is here: the run makes the
// engine's typed choices (kind, rate, file), presses its verbs (Start, Confirm, Stop) and
// listens to its events; the run's outcome is the engine's.
//
// What the options decide at the update decision, which every family reaches before anything
// is written (the engine is asked to hold also the family the window writes at once):
//   --check                          sign off, write nothing
//   no update needed, no --force     sign off
//   --yes (or --force)               write
//   neither, with a terminal         ask the listener, then write or sign off as answered
//   neither, without a terminal      sign off
// A run that waits for the device with no time-out (after a refused block) is stopped after a
// second, as the window's operator would after reading the box.
//
// Threading: a run is made, executed and destroyed on one thread, its own; it owns a pump and so
// never shares a stack of nested waits with another run. The listener is called on that thread.
// TRunControl is the one way in from other threads.

#include "app/cli/FlashTarget.h"
#include "app/engine/EngineEvents.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace kv {

struct TFlashJob {
    TPortTarget Port;
    TModelTarget Model;
    std::string File;
    std::string TracePath;  // empty: no trace
    bool Check = false;
    bool Force = false;
    bool Fast = false;
    bool Yes = false;
    bool Ask = false;  // a terminal may be asked at the decision
    // The update journal (app/engine/UpdateJournal.h); empty: none. Adapter: the device's name
    // for its record; Plug: station mode's count of arrivals (0 elsewhere).
    std::string JournalPath = {};
    std::string Adapter = {};
    uint32_t Plug = 0;
};

struct TFlashResult {
    TFlashJob Job;
    uint8_t AdapterType = 0;
    std::string LowLatency = "not asked";  // the driver's answer (LatencyWord)
    std::optional<TUpdateDecision> Decision;
    std::string DecisionText;  // what the run did at the decision: "write", "skip: check", ...
    TRunProgress Progress;
    double Seconds = 0;        // the whole run
    double WriteSeconds = 0;   // from the first block to the last one taken
    bool HasBox = false;
    TEngineBox Box{{"", "", mbkError}, brUnknownError};  // the last box of the run
    // The engine's outcome; none when the run did not start (interrupted before, or Usage).
    std::optional<TRunOutcome> Outcome;
    bool Usage = false;        // the run could not be set up (the trace file)
    bool Interrupted = false;  // a stop signal reached the run
    std::string TraceEnd;      // why the trace ended early (a full disk...); empty: it held
    // From the exit policy (FlashReport.h): the port's exit status and its word.
    int ExitCode = 0;
    std::string Word;
};

class TFlashListener {
public:
    virtual ~TFlashListener() = default;
    virtual void RunState(size_t port, TUpdateState state) = 0;
    // action: what the run does about it ("write", "skip: check", ...); asking: nothing yet,
    // the run waits for TRunControl::Answer.
    virtual void RunDecision(size_t port, const TUpdateDecision& decision,
                             const std::string& action, bool asking) = 0;
    virtual void RunProgress(size_t port, const TRunProgress& progress, double writeSeconds) = 0;
    // A line for the operator: a box ("error: ...", "ok: ..."), a trace file that failed, or
    // the first journal record of the process that could not be written.
    virtual void RunLine(size_t port, const std::string& line) = 0;
    virtual void RunFinished(size_t port, const TFlashResult& result) = 0;
};

class TFlashRun;

// The supervisor's handle on a run that lives on another thread.
class TRunControl {
public:
    // Stop the run (sign off, or abort the write); also before the run exists.
    void Interrupt();
    void Answer(bool write);

private:
    friend class TFlashRun;
    std::mutex FMutex;
    TFlashRun* FRun = nullptr;
    bool FInterrupted = false;
};

// Runs job to its end on the calling thread and returns the result (never throws).
TFlashResult ExecuteFlashJob(const TFlashJob& job, size_t port, TFlashListener& listener,
                             TRunControl& control);

// "error: " or "ok: " and the box's text on one line.
std::string BoxLine(const TEngineBox& box);

}  // namespace kv
