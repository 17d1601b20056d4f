#pragma once
// What one update engine tells the front ends that watch it (the window, the headless flasher,
// a protocol trace, tests), as data: its state changes, the identified device and the update
// decision, the write's progress, its message boxes, and how each run ended.
//
// A front end derives from TEngineEvents, overrides what it needs and subscribes to an engine
// (TUpdateEngine::Subscribe). Subscribers are called in the order they subscribed, on the UI
// thread, from inside the engine's handlers: a subscriber may run nested waits (a modal box) but
// must not destroy the engine. A subscription ends when its handle goes; an ended subscription is
// never called again, also when it ends during a call, and a handle may outlive its engine.
//
// The order within a run: StateChanged usIdle -> usWake first; Identified before the decision
// waits (or, for the families that write without a decision, before the write); Progress at the
// write's start and after every block the device took; MessageBox for every box, with its reason;
// Finished once, at the wind-up, after the last StateChanged (to usIdle) and before the window
// is asked to close (or at once, when a close request is granted under a run).
// A box outside a run (a file refused as it is chosen) comes without Finished.

#include "platform/MessageBoxHook.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kv {

enum TUpdateState : uint8_t {
    usIdle = 0,        // no run
    usWake = 1,        // wake byte sent, or the device's announcement awaited
    usBaudSwitch = 2,  // line-rate command sent to the adapter
    usDeviceType = 3,  // device-type command sent (CNC: second announcement awaited)
    usIdentify = 4,    // identification requested; stays while the operator decides
    usWriteBlock = 5,  // a block is on its way
    usFinish = 6,      // end-of-write command sent
    usSignOff = 7,     // sign-off sent, or after a block error the device's next byte awaited
    usReset = 8        // reset command sent
};

// How a run ended. The engine decides it from the first cause it meets: the reason of the run's
// first box, or the operator's end (Stop, Cancel, the close request) when that came first.
//   roNotWritten: the device needs no update and the operator did not write, the operator
//   declined at the decision, or stopped before the first block went out.
//   roInterrupted: the operator stopped after blocks had gone out (the device holds part of
//   the image).
// A front end maps it to its own terms (the flasher's exit status, the remote's outcome).
enum TRunOutcome : uint8_t {
    roWritten,
    roFileRefused,
    roPortFailed,
    roNoAnswer,
    roWrongDevice,
    roNotWritten,
    roWriteFailed,
    roInterrupted
};

// Why the engine shows a box; every box carries one, so no front end judges a box by its text.
enum TBoxReason : uint8_t {
    brUpdated,         // the device confirmed the image (the only success box)
    brDeviceSilent,    // the device did not answer
    brNoAdapter,       // no adapter answered the wake byte at any rate
    brAdapterSilent,   // the adapter did not answer the device-type command
    brNotIdentified,   // the adapter found no device, or the framed identification failed
    brUnknownError,    // a time-out in a state that expects none
    brUnknownAdapter,  // the wake byte was answered with something no adapter says (noise)
    brTypeNotSet,      // the adapter refused the device type
    brBadInit,         // the device reports family 0
    brOtherFile,       // the file is for another device than the one identified
    brWrongModel,      // the device is not of the chosen model
    brChecksum,        // the device refused a block's checksum
    brWriteError,      // the device could not store a block
    brFileRefused,     // the chosen file was refused (its own text says why)
    brPortFailed       // the port did not open, could not be configured, or went away
};

// A box as the engine shows it: the text, caption and kind of the box, and why.
struct TEngineBox : TMessageBoxRequest {
    TBoxReason Reason = brUnknownError;
};

// The identified device beside the chosen file.
struct TUpdateDecision {
    std::string DeviceVersion;  // as the device-version label shows it
    std::string FileVersion;    // as the file-version label shows it
    bool NeedsUpdate = false;   // the file's version is above the device's
    // True: the run waits at usIdentify for Confirm ("Обновить") or Stop, and nothing has been
    // written. False: the family writes at once without asking (CNC in the window; see
    // TUpdateEngine::SetAlwaysDecide).
    bool AwaitsConfirmation = false;
};

struct TRunProgress {
    uint32_t BlocksDone = 0;  // blocks the device has taken
    uint32_t BlockCount = 0;
    uint64_t BytesDone = 0;   // image bytes in those blocks
    uint64_t TotalBytes = 0;
};

struct TRunResult {
    TRunOutcome Outcome = roNotWritten;
    // The run's first box, the one that says why it ended; none for the runs that end without
    // one (KD and CNC success, Cancel, a silent sign-off).
    bool HasBox = false;
    TEngineBox Box{{"", "", mbkError}, brUnknownError};
};

class TEngineEvents {
public:
    virtual ~TEngineEvents() = default;
    virtual void StateChanged(TUpdateState /*from*/, TUpdateState /*to*/) {}
    virtual void Identified(const TUpdateDecision&) {}
    virtual void Progress(const TRunProgress&) {}
    // Returns when the operator has closed the box.
    virtual void MessageBox(const TEngineBox&) {}
    virtual void Finished(const TRunResult&) {}
};

class TEngineEventList;

// Ends its subscription when destroyed or reset. Move-only.
class TEngineSubscription {
public:
    TEngineSubscription() = default;
    TEngineSubscription(std::weak_ptr<TEngineEventList> list, TEngineEvents* subscriber)
        : FList(std::move(list)), FSubscriber(subscriber) {}
    ~TEngineSubscription() { Reset(); }
    TEngineSubscription(TEngineSubscription&& other) noexcept { *this = std::move(other); }
    TEngineSubscription& operator=(TEngineSubscription&& other) noexcept;
    TEngineSubscription(const TEngineSubscription&) = delete;
    TEngineSubscription& operator=(const TEngineSubscription&) = delete;
    void Reset();

private:
    std::weak_ptr<TEngineEventList> FList;
    TEngineEvents* FSubscriber = nullptr;
};

// The engine's subscribers. Removal during a call only blanks the entry; the list is compacted
// once no call is running.
class TEngineEventList {
public:
    void Add(TEngineEvents* subscriber) { FSubscribers.push_back(subscriber); }
    void Remove(TEngineEvents* subscriber);
    template <class TCall>
    void Each(TCall call) {
        ++FCalling;
        for (size_t i = 0; i < FSubscribers.size(); ++i)
            if (TEngineEvents* s = FSubscribers[i]) call(*s);
        if (--FCalling == 0) Compact();
    }

private:
    void Compact();
    std::vector<TEngineEvents*> FSubscribers;
    int FCalling = 0;
};

}  // namespace kv
