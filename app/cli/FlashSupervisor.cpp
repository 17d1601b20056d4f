// The runs' threads, their events on the main thread, the terminal's questions and the stop
// signals.
#include "app/cli/FlashSupervisor.h"

#include "app/cli/FlashConsole.h"
#include "app/cli/FlashReport.h"
#include "app/cli/FlashSignals.h"

#include <thread>

namespace kv {

TFlashSupervisor::TFlashSupervisor(TFlashScreen& screen) : FScreen(screen) {
    if (StopSignalsCaught())
        FPump.Watch(StopSignalHandle(), [this] {
            DrainStopSignals();
            StopRequested("interrupted");
        });
    for (const TPipedOutput& output : PipedOutputs())
        FPump.Watch(output.Handle, [this, output] {
            FPump.Unwatch(output.Handle);
            StopRequested((std::string(output.Name) + " closed").c_str());
        });
}

TFlashSupervisor::~TFlashSupervisor() {
    for (std::thread& t : FThreads)
        if (t.joinable()) t.join();
}

void TFlashSupervisor::Start(const TFlashJob& job) {
    const size_t port = FJobs.size();
    FJobs.push_back(job);
    FControls.emplace_back();
    FResults.emplace_back();
    FScreen.AddPort(job.Port.Given);
    if (FStopping) FControls.back().Interrupt();
    FThreads.emplace_back([this, port, &job = FJobs.back(), &control = FControls.back()] {
        ExecuteFlashJob(job, port, *this, control);
    });
}

std::vector<TFlashResult> TFlashSupervisor::Collect() {
    for (std::thread& t : FThreads)
        if (t.joinable()) t.join();
    FThreads.clear();
    StopAsking();
    FScreen.Finish();
    std::vector<TFlashResult> results;
    for (auto& r : FResults) results.push_back(std::move(*r));
    return results;
}

std::vector<TFlashResult> TFlashSupervisor::Run(const std::vector<TFlashJob>& jobs) {
    for (const TFlashJob& job : jobs) Start(job);
    FPump.RunUntil([this] { return AllEnded(); });
    return Collect();
}

std::vector<TFlashResult> TFlashSupervisor::RunStation(
    TPortMonitor& monitor, TPortArrivals& arrivals,
    const std::function<TFlashJob(const std::string&)>& jobOf) {
    FStation = true;
    FPump.Watch(monitor.Handle(), [&] {
        // Read even while stopping: a descriptor left readable would wake the pump at once, again
        // and again, for the rest of the sign-off.
        const std::vector<TPortEvent> events = monitor.ReadEvents();
        if (FStopping) return;
        for (const TArrival& arrival : arrivals.Take(events)) Arrived(arrival, jobOf);
    });
    FPump.RunUntil([this] { return FStopping && AllEnded(); });
    FPump.Unwatch(monitor.Handle());
    return Collect();
}

void TFlashSupervisor::Arrived(const TArrival& arrival,
                               const std::function<TFlashJob(const std::string&)>& jobOf) {
    switch (arrival.Verdict) {
        case avTaken: Start(jobOf(arrival.Path)); return;
        case avNotSerial:
            FScreen.Note(arrival.Path + ": skipped: not a serial device (" + arrival.Other + ")");
            return;
        case avSameDevice:
            FScreen.Note(arrival.Path + ": skipped: the same device as " + arrival.Other);
            return;
    }
}

void TFlashSupervisor::StopRequested(const char* why) {
    if (FStopping) return;
    FStopping = true;
    StopAsking();
    // With nothing under way there is nothing to sign off.
    if (AllEnded()) FScreen.Note(why);
    else FScreen.Note(std::string(why) + ": signing off (a second signal ends at once)");
    for (TRunControl& control : FControls) control.Interrupt();
}

void TFlashSupervisor::RunState(size_t port, TUpdateState state) {
    FPump.Post([this, port, state] { FScreen.State(port, state); });
}

void TFlashSupervisor::RunDecision(size_t port, const TUpdateDecision& decision,
                                   const std::string& action, bool asking) {
    FPump.Post([this, port, decision, action, asking] {
        if (!asking) {
            FScreen.Line(port, DecisionText(decision) + ": " + action);
            return;
        }
        FQuestions.push_back({port, DecisionText(decision) + ": write the update?"});
        if (!FAsking) AskNext();
    });
}

void TFlashSupervisor::RunProgress(size_t port, const TRunProgress& progress, double writeSeconds) {
    FPump.Post([this, port, progress, writeSeconds] { FScreen.Progress(port, progress, writeSeconds); });
}

void TFlashSupervisor::RunLine(size_t port, const std::string& line) {
    FPump.Post([this, port, line] { FScreen.Line(port, line); });
}

void TFlashSupervisor::RunFinished(size_t port, const TFlashResult& result) {
    FPump.Post([this, port, result] {
        FResults[port] = result;
        ++FFinished;
        // The run's thread returns right after this hand-over; a station that runs for days
        // must not keep a stack for every device it has seen.
        FThreads[port].join();
        if (FStation) FScreen.Line(port, FlashResultLine(result));
    });
}

// --- the terminal's questions --------------------------------------------------------------

void TFlashSupervisor::AskNext() {
    if (FQuestions.empty() || FStopping) return;
    if (!FInputOpen) {
        // Nobody can answer any more: the answer is no.
        for (const auto& [port, question] : FQuestions) FControls[port].Answer(false);
        FQuestions.clear();
        return;
    }
    FAsking = true;
    FScreen.Ask(FQuestions.front().first, FQuestions.front().second);
    if (!FWatchingInput) {
        FWatchingInput = true;
        FPump.Watch(InputHandle(), [this] { ReadInput(); });
    }
    TakeAnswer();
}

// Typed-ahead lines wait in FInput for their question.
void TFlashSupervisor::ReadInput() {
    char buffer[256];
    const long n = ReadStandardInput(buffer, sizeof buffer);
    if (n < 0) return;
    if (n > 0) {
        FInput.append(buffer, static_cast<size_t>(n));
    } else {
        FInputOpen = false;
        FWatchingInput = false;
        FPump.Unwatch(InputHandle());
        FInput += '\n';
    }
    TakeAnswer();
}

void TFlashSupervisor::TakeAnswer() {
    const size_t end = FInput.find('\n');
    if (!FAsking || end == std::string::npos) return;
    const std::string answer = FInput.substr(0, end);
    FInput.erase(0, end + 1);
    FAsking = false;
    FScreen.Answered();
    const size_t port = FQuestions.front().first;
    FQuestions.pop_front();
    FControls[port].Answer(answer == "y" || answer == "Y" || answer == "yes");
    AskNext();
}

void TFlashSupervisor::StopAsking() {
    if (FAsking) FScreen.Answered();
    FAsking = false;
    FQuestions.clear();
}

}  // namespace kv
