#pragma once
// The window's life cycle without a window: the real engine on the virtual pump, a port that
// only records, a view that records close requests, discovery from lists the test sets, and a
// settings file in a fresh temporary folder. Boxes records the engine's boxes (as its
// subscriber) and the life cycle's own (through the box hook) in one list.

#include "app/engine/FormLife.h"
#include "app/engine/FirmwareFile.h"
#include "app/engine/UpdateEngine.h"
#include "platform/IniFile.h"
#include "platform/MessageBoxHook.h"
#include "platform/VirtualPump.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace kv::test {

class TRecordingPort : public TSerialPort {
public:
    void Open() override { FOpen = true; }
    void Close() override { FOpen = false; }
    bool IsOpen() const override { return FOpen; }
    int32_t Write(const void* buffer, int32_t count, uint8_t) override {
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        Written.insert(Written.end(), bytes, bytes + count);
        return count;
    }
    int32_t Read(void*, int32_t, bool) override { return 0; }
    uint32_t InQueCount() override { return 0; }
    uint32_t OutQueCount() override { return 0; }
    void PurgeIn() override {}
    void PurgeOut() override {}
    TBaudRate BaudRate() const override { return FRate; }
    void SetBaudRate(TBaudRate rate) override { FRate = rate; }
    uint8_t DeviceNumber() const override { return FNumber; }
    void SetDeviceNumber(uint8_t number) override { FNumber = number; }

    std::vector<uint8_t> Written;

private:
    bool FOpen = false;
    TBaudRate FRate = cbr2400;
    uint8_t FNumber = 0;
};

class TRecordingView : public TMainView {
public:
    void ControlsChanged() override {}
    bool IsWindowActive() override { return Active; }
    void CloseWindow() override { ++CloseRequests; }
    void TerminateApplication() override {}
    bool Active = false;
    int CloseRequests = 0;
};

class TFormLifeTest : public ::testing::Test, private TEngineEvents {
protected:
    void SetUp() override {
        Folder = FTemp.Path();
        IniPath = Folder + "/kalvera-update.ini";
        FPreviousHook = SetMessageBoxHook([this](const TMessageBoxRequest& r) { Boxes.push_back(r.Text); });
    }
    void TearDown() override {
        FEngineBoxes.Reset();
        SetMessageBoxHook(FPreviousHook);
    }
    // Boxes starts recording the boxes of Engine as it is now.
    void RecordEngineBoxes() { FEngineBoxes = Engine->Subscribe(*this); }

    // The settings file as raw bytes (a test may write code page 1251 itself).
    void WriteIni(const std::string& bytes) { std::ofstream(IniPath, std::ios::binary) << bytes; }

    std::string WriteDat(const std::string& name, uint8_t format, uint8_t major, uint8_t minor,
                         size_t blocks = 4, uint8_t devCode = 0) {
        const std::string path = Folder + "/" + name;
        const auto bytes = BuildImageFile(MakeFirmwareHeader(format, major, minor, 0, 0, devCode),
                                          std::vector<uint8_t>(blocks * 256, 0xA5));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    std::streamsize(bytes.size()));
        return path;
    }

    // Builds the engine and the life cycle over the settings file as it is now.
    void Create() {
        Ini = std::make_unique<TIniFile>(IniPath);
        Engine = std::make_unique<TUpdateEngine>(Pump, Port, View);
        RecordEngineBoxes();
        TPortDiscovery discovery;
        discovery.PortNames = [this] { return PortNames; };
        discovery.FriendlyNames = [this] { return FriendlyNames; };
        discovery.Follows = [this] { return PortsFollowed; };
        Life = std::make_unique<TFormLife>(*Engine, View, *Ini, discovery);
    }

    void CreateAndShow() {
        Create();
        Life->FormCreate();
        Life->FormShow();
    }

    TMainControls& Controls() { return Engine->Controls(); }

    TTempDir FTemp{"kv-formlife"};
    std::string Folder;
    std::string IniPath;
    std::vector<std::string> PortNames{"COM1", "COM3"};
    std::vector<std::string> FriendlyNames{"USB Serial Port (COM3)"};
    bool PortsFollowed = false;  // a port monitor runs
    std::vector<std::string> Boxes;
    TVirtualPump Pump;
    TRecordingPort Port;
    TRecordingView View;
    std::unique_ptr<TIniFile> Ini;
    std::unique_ptr<TUpdateEngine> Engine;
    std::unique_ptr<TFormLife> Life;

private:
    void MessageBox(const TEngineBox& r) override { Boxes.push_back(r.Text); }

    TMessageBoxHook FPreviousHook;
    TEngineSubscription FEngineBoxes;
};

}  // namespace kv::test
