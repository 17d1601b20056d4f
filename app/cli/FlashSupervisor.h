#pragma once
// TFlashSupervisor: runs one update per port, all at the same time, and shows them.
//
// Isolation: every port gets its own thread with its own engine, port component and poll pump
// (app/cli/FlashRun.h). The engine's waits nest on the stack of the thread that runs it, so two
// runs never share a stack of waits; nothing but this supervisor's queue is shared between them,
// and a run that fails, hangs in a device's time-outs or loses its adapter touches no other.
// Threads rather than a child process per port: the engine and the port component are built not
// to throw and to end every wait by a time-out, so a process boundary would buy little beyond
// what a thread gives, and would cost a second protocol between parent and child to carry
// progress, questions and results; one process also keeps sixteen ports well under a tenth of a
// core.
//
// The supervisor's own thread does all the showing: the runs post their events to its pump, so
// lines never interleave. It asks the terminal's questions one at a time and turns the first
// stop signal, or the reader of standard output or error going away (app/cli/FlashSignals.h),
// into a close request for every run. A run's thread is joined as soon as the run has ended.
//
// Two ways to run: a fixed list of ports (Run), or station mode (RunStation), where a job is
// started for every device the port monitor brings, until the stop signal.
//
// Threading: made and run on the main thread.

#include "app/cli/FlashRun.h"
#include "app/cli/FlashScreen.h"
#include "link/PortArrivals.h"
#include "link/PortMonitor.h"
#include "platform/SystemPump.h"

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace kv {

class TFlashSupervisor : public TFlashListener {
public:
    explicit TFlashSupervisor(TFlashScreen& screen);
    ~TFlashSupervisor() override;

    // Runs every job to its end; results in the order of the jobs.
    std::vector<TFlashResult> Run(const std::vector<TFlashJob>& jobs);

    // Station mode: every device that arrives is updated as jobOf(path) says; each result is
    // told as a line when it comes, and so is each device passed over (no serial device, or one
    // being updated under another path). Ends after the stop signal, once every run has ended.
    std::vector<TFlashResult> RunStation(TPortMonitor& monitor, TPortArrivals& arrivals,
                                         const std::function<TFlashJob(const std::string&)>& jobOf);

    // TFlashListener: called on the runs' threads, handed over to the supervisor's.
    void RunState(size_t port, TUpdateState state) override;
    void RunDecision(size_t port, const TUpdateDecision& decision, const std::string& action,
                     bool asking) override;
    void RunProgress(size_t port, const TRunProgress& progress, double writeSeconds) override;
    void RunLine(size_t port, const std::string& line) override;
    void RunFinished(size_t port, const TFlashResult& result) override;

private:
    void Start(const TFlashJob& job);
    bool AllEnded() const { return FFinished == FJobs.size(); }
    std::vector<TFlashResult> Collect();
    void Arrived(const TArrival& arrival, const std::function<TFlashJob(const std::string&)>& jobOf);
    void StopRequested(const char* why);
    void AskNext();
    void ReadInput();
    void TakeAnswer();
    void StopAsking();

    TFlashScreen& FScreen;
    TSystemPump FPump;
    // Grow only on this thread; a run reads its own job and control through stable pointers.
    std::deque<TFlashJob> FJobs;
    std::deque<TRunControl> FControls;
    std::vector<std::thread> FThreads;  // by port; joined when its run has ended
    std::vector<std::optional<TFlashResult>> FResults;
    size_t FFinished = 0;
    bool FStopping = false;
    bool FStation = false;

    // Ports waiting for an answer, with their question; the first one is asked.
    std::deque<std::pair<size_t, std::string>> FQuestions;
    bool FAsking = false;
    bool FWatchingInput = false;
    bool FInputOpen = true;
    std::string FInput;
};

}  // namespace kv
