#pragma once
// Test support for the update engine: a window that records what the engine shows and asks, a
// message-box recorder and an event log (both subscribers of the engine), and a rig that puts the
// engine on the virtual pump in front of the device simulator's in-process port.

#include "app/engine/Catalogue.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/UpdateEngine.h"
#include "platform/VirtualPump.h"
#include "tools/devsim/sim/DeviceModel.h"
#include "tools/devsim/sim/SimPort.h"
#include "tests/app/ScriptPort.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

using TBytes = std::vector<uint8_t>;

// The window: records ControlsChanged, and closes the way a window does, by asking the close
// query.
class TFakeView : public TMainView {
public:
    TUpdateEngine* Engine = nullptr;
    bool Active = true;
    int ChangedCount = 0;
    int CloseCalls = 0;
    bool Closed = false;
    bool Terminated = false;

    void ControlsChanged() override { ++ChangedCount; }
    bool IsWindowActive() override { return Active; }
    void CloseWindow() override {
        ++CloseCalls;
        if (Engine && !Closed) Closed = Engine->KRFormCloseQuery();
    }
    void TerminateApplication() override { Terminated = true; }
};

// Records every message box of the engine it is attached to; OnBox (if set) runs while the box
// is "open".
class TBoxRecorder : public TEngineEvents {
public:
    struct TBox {
        std::string Text;
        TMessageBoxKind Kind;
        uint64_t AtMs;
        TBoxReason Reason;
    };

    explicit TBoxRecorder(TVirtualPump& pump) : FPump(pump) {}
    void Attach(TUpdateEngine& engine) { FSubscription = engine.Subscribe(*this); }
    void MessageBox(const TEngineBox& r) override {
        Boxes.push_back({r.Text, r.Kind, FPump.Now(), r.Reason});
        if (OnBox) OnBox(r);
    }

    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& box : Boxes) texts.push_back(box.Text);
        return texts;
    }

    std::vector<TBox> Boxes;
    std::function<void(const TMessageBoxRequest&)> OnBox;

private:
    TVirtualPump& FPump;
    TEngineSubscription FSubscription;
};

// The texts of an engine's boxes, on any pump.
struct TBoxTexts : TEngineEvents {
    std::vector<std::string> Texts;
    void MessageBox(const TEngineBox& box) override { Texts.push_back(box.Text); }
};

// Every event of the engine it is attached to, as lines in their order ("state 0>1",
// "identified 1.02 1.03 needs asks", "progress 2/4 512/1000", "box ...", "finished 0 ..."), and
// the last decision and result as data.
class TEventLog : public TEngineEvents {
public:
    void Attach(TUpdateEngine& engine) { FSubscription = engine.Subscribe(*this); }
    void StateChanged(TUpdateState from, TUpdateState to) override {
        Lines.push_back("state " + std::to_string(from) + ">" + std::to_string(to));
    }
    void Identified(const TUpdateDecision& d) override {
        Decision = d;
        Lines.push_back("identified " + d.DeviceVersion + " " + d.FileVersion +
                        (d.NeedsUpdate ? " needs" : " current") + (d.AwaitsConfirmation ? " asks" : " writes"));
    }
    void Progress(const TRunProgress& p) override {
        LastProgress = p;
        Lines.push_back("progress " + std::to_string(p.BlocksDone) + "/" + std::to_string(p.BlockCount) +
                        " " + std::to_string(p.BytesDone) + "/" + std::to_string(p.TotalBytes));
    }
    void MessageBox(const TEngineBox& box) override { Lines.push_back("box " + box.Text); }
    void Finished(const TRunResult& r) override {
        Results.push_back(r);
        Lines.push_back("finished " + std::to_string(r.Outcome) + (r.HasBox ? " " + r.Box.Text : ""));
    }
    // The lines of one kind ("state", "progress", ...), in order.
    std::vector<std::string> Of(const std::string& kind) const {
        std::vector<std::string> lines;
        for (const auto& line : Lines)
            if (line.starts_with(kind + " ")) lines.push_back(line);
        return lines;
    }

    std::vector<std::string> Lines;
    TUpdateDecision Decision;
    TRunProgress LastProgress;
    std::vector<TRunResult> Results;

private:
    TEngineSubscription FSubscription;
};

inline TBytes Pattern(size_t n, uint8_t seed = 1) {
    TBytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 31 + i / 251);
    return bytes;
}

inline bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// The engine on the virtual pump, in front of the device simulator's in-process port (made
// with a scenario) or of a scripted port (made without). Built in order: pump, port, view,
// boxes, engine; torn down the other way round.
class TEngineRig {
public:
    explicit TEngineRig(TSimScenario scenario, bool deviceMissing = false)
        : Model(std::make_unique<TDeviceModel>(std::move(scenario))),
          FPort(std::make_unique<TSimPort>(Pump, Model.get(), deviceMissing)) {
        Build();
    }
    TEngineRig() : FPort(std::make_unique<TScriptPort>(Pump)) { Build(); }

    TUpdateEngine& Engine() { return *FEngine; }
    TSerialPort& Port() { return *FPort; }
    TSimPort& Sim() { return static_cast<TSimPort&>(*FPort); }
    TScriptPort& Script() { return static_cast<TScriptPort&>(*FPort); }
    TMainControls& Controls() { return FEngine->Controls(); }

    // The model with this kind, as the operator picks it in the tree.
    void SelectKind(int kind) {
        const int node = FindKindNode(kind);
        ASSERT_GE(node, 0) << "no node for kind " << kind;
        FEngine->SelectTreeNode(node);
    }
    // A kind as the settings file or a controlling program gives it (also kinds without a node):
    // what the window does when it is first shown.
    void SetKind(int kind) {
        Controls().TreeTag = kind;
        FEngine->FillBaudList(kind);
        FEngine->SelectFamily();
        FEngine->SelectBaudIndex();
    }
    void SelectRateItem(int item) { FEngine->BaudrateComboBoxChange(item); }
    // The window is gone: the engine is destroyed, whatever it had scheduled.
    void DestroyEngine() {
        View.Engine = nullptr;
        FEngine.reset();
    }
    // A .dat file with this header and data, chosen in the edit.
    void ChooseFile(const TFirmwareHeader& header, const TBytes& data) {
        Data = data;
        FEngine->SetFileNameText(Dir.Write("image" + std::to_string(++FFiles) + ".dat",
                                           BuildImageFile(header, data)));
    }
    // Runs virtual time until the run is over: idle, nothing scheduled to wind it up.
    bool RunToIdle(uint64_t maxMs = 120000) {
        return Pump.RunUntil([this] { return Idle(); }, maxMs);
    }
    bool Idle() {
        return FEngine->State() == usIdle && !FEngine->WindUpPending() &&
               !FEngine->TimeOut().Enabled();
    }
    bool RunUntilState(TUpdateState state, uint64_t maxMs = 60000) {
        return Pump.RunUntil([&] { return FEngine->State() == state; }, maxMs);
    }
    // The writes the simulated device heard, one vector per write.
    std::vector<TBytes> Heard() const {
        std::vector<TBytes> writes;
        for (const auto& w : Model->HostLog())
            if (w.Heard) writes.push_back(w.Bytes);
        return writes;
    }
    // The short commands the simulated device heard, joined (blocks left out).
    TBytes Commands() const {
        TBytes bytes;
        for (const auto& w : Model->HostLog())
            if (w.Heard && w.Bytes.size() <= 2)
                bytes.insert(bytes.end(), w.Bytes.begin(), w.Bytes.end());
        return bytes;
    }

    TVirtualPump Pump;
    std::unique_ptr<TDeviceModel> Model;
    TFakeView View;
    TBoxRecorder Boxes{Pump};
    TEventLog Events;
    TTempDir Dir;
    TBytes Data;

private:
    void Build() {
        FPort->SetDeviceNumber(1);
        FEngine = std::make_unique<TUpdateEngine>(Pump, *FPort, View);
        View.Engine = FEngine.get();
        Boxes.Attach(*FEngine);
        Events.Attach(*FEngine);
    }

    std::unique_ptr<TSerialPort> FPort;
    std::unique_ptr<TUpdateEngine> FEngine;
    int FFiles = 0;
};

}  // namespace kv::test
