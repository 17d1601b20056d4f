// The port monitor on Windows: a message-only window registered for the serial ports' device
// interface receives the system's device-change notices; each one makes the monitor's event
// ready, and ReadEvents reads the serial-device map again and tells what came and went.
#include "link/ComFriendlyName.h"
#include "link/PortMonitor.h"

#include <windows.h>
#include <dbt.h>

#include <algorithm>
#include <set>

namespace kv {

namespace {

constexpr const wchar_t* WindowClass = L"KalveraPortMonitor";

// The serial ports' device interface class (GUID_DEVINTERFACE_COMPORT of the driver kit).
constexpr GUID ComPortInterface = {
    0x86E0D1E0, 0x8089, 0x11D0, {0x9C, 0xE4, 0x08, 0x00, 0x3E, 0x30, 0x1F, 0x73}};

std::set<std::string> PresentPaths() {
    std::set<std::string> paths;
    for (const TSerialDevice& d : ScanSerialDevices()) paths.insert(d.Path);
    return paths;
}

class TNoticeMonitor : public TPortMonitor {
public:
    TNoticeMonitor() : FPresent(PresentPaths()) {}
    ~TNoticeMonitor() override {
        if (FNotify) UnregisterDeviceNotification(FNotify);
        if (FWindow) DestroyWindow(FWindow);
        if (FReady) CloseHandle(FReady);
    }

    bool Open(std::string& error) {
        FReady = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        WNDCLASSW wc{};
        wc.lpfnWndProc = WindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = WindowClass;
        RegisterClassW(&wc);  // fails harmlessly when a second monitor registers it again
        FWindow = CreateWindowExW(0, WindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  wc.hInstance, nullptr);
        if (!FReady || !FWindow) {
            error = "no window for the system's device notices";
            return false;
        }
        SetWindowLongPtrW(FWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        DEV_BROADCAST_DEVICEINTERFACE_W filter{};
        filter.dbcc_size = sizeof filter;
        filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        filter.dbcc_classguid = ComPortInterface;
        FNotify = RegisterDeviceNotificationW(FWindow, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
        if (!FNotify) {
            error = "the system gives no device notices";
            return false;
        }
        return true;
    }

    TWaitable Handle() const override { return FReady; }

    std::vector<TPortEvent> ReadEvents() override {
        ResetEvent(FReady);
        const std::set<std::string> now = PresentPaths();
        std::vector<TPortEvent> events;
        for (const std::string& path : FPresent)
            if (!now.count(path)) events.push_back({pcRemoved, path});
        for (const std::string& path : now)
            if (!FPresent.count(path)) events.push_back({pcAdded, path});
        FPresent = now;
        return events;
    }

    std::string Source() const override { return "device notices"; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
        auto* self = reinterpret_cast<TNoticeMonitor*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self && message == WM_DEVICECHANGE &&
            (wp == DBT_DEVICEARRIVAL || wp == DBT_DEVICEREMOVECOMPLETE || wp == DBT_DEVNODES_CHANGED))
            SetEvent(self->FReady);
        return DefWindowProcW(window, message, wp, lp);
    }

    HANDLE FReady = nullptr;
    HWND FWindow = nullptr;
    HDEVNOTIFY FNotify = nullptr;
    std::set<std::string> FPresent;
};

}  // namespace

std::unique_ptr<TPortMonitor> OpenPortMonitor(std::string& error) {
    auto monitor = std::make_unique<TNoticeMonitor>();
    if (!monitor->Open(error)) return nullptr;
    return monitor;
}

std::unique_ptr<TPortMonitor> OpenFolderMonitor(const std::string&, std::string& error,
                                                TEntryFilter) {
    error = "Windows has no device folder to watch; --watch takes no folder here";
    return nullptr;
}

std::unique_ptr<TPortMonitor> OpenUdevMonitor(std::string& error) {
    error = "udev is not a Windows service";
    return nullptr;
}

bool UdevRuns() { return false; }

}  // namespace kv
