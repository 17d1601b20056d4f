#pragma once
// The update journal: one record (app/engine/JournalRecord.h) appended for every run of an
// engine that reached the device, whatever its outcome, built from the engine's events as the
// protocol trace is. A run reached the device once it left usIdle, or when its port failed to
// open; a run refused before it (a file refused at the start) writes none. The record is
// appended in Finished (platform/AppendFile.h: whole, under a lock, on the disk), so it is there
// before any later subscriber hears that the run ended.
//
// A journal that cannot be written costs its record and nothing else: the run, its boxes and its
// outcome stay as they are; OnFailed gets the reason, and the front end tells the operator.
//
// Threading: the engine's thread, as every subscriber; OnFailed is called there.

#include "app/engine/EngineEvents.h"
#include "app/engine/JournalRecord.h"
#include "platform/AppendFile.h"
#include "platform/MessagePump.h"

#include <chrono>
#include <functional>
#include <string>

namespace kv {

class TUpdateEngine;

struct TJournalPort {
    std::string Name;     // COM<n>, or the path the port was given as
    std::string Path;     // the device path
    std::string Adapter;  // the device's name in the system's device database; empty: none
};

// What the front end knows of its runs.
struct TJournalSource {
    std::string Program;  // "kalvera-update", "kalvera-flash"
    // The run's port, asked as the run leaves usIdle.
    std::function<TJournalPort()> Port = {};
    uint32_t Plug = 0;  // station mode: the device's place in the order of arrival
    // The exit table's code for how the run ended; OutcomeCode of the engine's outcome when null.
    std::function<TOutcomeCode(const TRunResult&)> Outcome = {};
    std::function<std::chrono::system_clock::time_point()> Now = std::chrono::system_clock::now;
};

class TUpdateJournal : public TEngineEvents {
public:
    TUpdateJournal(TMessagePump& pump, TAppendPlace place, TJournalSource source);

    // Subscribes to the engine: after the subscribers that must see Finished first.
    void Attach(TUpdateEngine& engine);
    const TAppendPlace& Place() const { return FPlace; }
    std::function<void(const std::string& reason)> OnFailed;

    void StateChanged(TUpdateState from, TUpdateState to) override;
    void Identified(const TUpdateDecision& decision) override;
    void Progress(const TRunProgress& progress) override;
    void MessageBox(const TEngineBox& box) override;
    void Finished(const TRunResult& result) override;

private:
    void Begin();
    void FileOfRun();
    std::string VersionAfter(const TRunResult& result) const;

    TMessagePump& FPump;
    TAppendPlace FPlace;
    TJournalSource FSource;
    TUpdateEngine* FEngine = nullptr;
    TEngineSubscription FSubscription;
    bool FInRun = false;
    uint32_t FStartTick = 0;
    TJournalRecord FRecord;
};

// Where the journal lives by default: $XDG_STATE_HOME/kalvera-update/journal.jsonl
// ($HOME/.local/state when unset) on POSIX systems, %LOCALAPPDATA%\kalvera-update\journal.jsonl
// on Windows. Makes the folder (mode 0700) when it is missing.
std::string DefaultJournalPath();
// "journal.jsonl" -> "journal.1.jsonl"; a name without an extension gets ".1".
std::string OlderJournalPath(const std::string& path);
// The place of a journal file with the standard bound.
TAppendPlace JournalPlace(const std::string& path);
// The window's settings key (TSettings::Journal): empty is the default file, "0" is no
// journal (an empty result), any other text is the file.
std::string JournalFileOfSetting(const std::string& setting);

}  // namespace kv
