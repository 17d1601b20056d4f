// Kalvera Update on Windows: program start. One window over the update engine, the serial port
// component, the settings file and the remote control (WM_COPYDATA); the message loop runs
// until the window closes; then the port is closed and the settings are written.
//
// --trace FILE writes the protocol trace, as on Linux; the window has no other option.

#include "app/engine/EngineTrace.h"
#include "app/engine/FormLife.h"
#include "app/engine/RemoteControl.h"
#include "app/engine/Settings.h"
#include "app/engine/UpdateEngine.h"
#include "app/engine/WindowJournal.h"
#include "app/win32/ModalLoop.h"
#include "app/win32/UpdateWindow.h"
#include "app/win32/WinMessageBox.h"
#include "app/win32/WinSystemPorts.h"
#include "link/PortSetup.h"
#include "link/SBCOMport.h"
#include "platform/IniFile.h"
#include "platform/MessageBoxHook.h"
#include "platform/win32/WaitPump.h"
#include "platform/win32/WideText.h"
#include "skin/win32/KRSystem.h"

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace kv;

std::string ProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n < path.size()) return Utf8Text(path.substr(0, n));
        path.resize(path.size() * 2);
    }
}

std::vector<std::string> Arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 1; i < count; ++i) args.push_back(Utf8Text(wide[i]));
    LocalFree(wide);
    return args;
}

// Tab, Enter and Escape of the window and of the system's dialogs on top of it.
bool DialogKeys(MSG& msg, HWND form) {
    HWND root = GetAncestor(msg.hwnd, GA_ROOT);
    if (!root) return false;
    const bool dialog = GetClassLongPtrW(root, GCW_ATOM) == reinterpret_cast<ULONG_PTR>(WC_DIALOG);
    return (root == form || dialog) && IsDialogMessageW(root, &msg);
}

int Run(const std::string& tracePath) {
    TWaitPump pump;
    SetModalLoopPump(&pump);
    TIniFile settings(SettingsFilePath(ProgramPath()));

    TWinSystemPorts ports(settings, pump);
    TSBCOMPort port(pump);
    ConfigurePortCOM(port);
    port.DevicePathResolver = ports.Resolver();

    // With --trace the engine talks to the port through the trace.
    std::unique_ptr<TProtocolTrace> trace;
    if (!tracePath.empty()) {
        trace = std::make_unique<TProtocolTrace>(pump, port, [&port] { return port.DevicePath(); });
        std::string traceError;
        if (!trace->Open(tracePath, traceError)) {
            std::fprintf(stderr, "kalvera-update: trace %s: %s\n", tracePath.c_str(), traceError.c_str());
            return 1;
        }
    }

    TUpdateWindow window(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(1)));
    pump.MessageFilter = [&window](void* msg) { return DialogKeys(*static_cast<MSG*>(msg), window.Handle()); };
    const TBoxOwner owner = [&window] { return window.Closed() ? nullptr : window.Handle(); };
    InstallWinMessageBoxHook(owner);
    TUpdateEngine engine(pump, trace ? trace->Port() : static_cast<TSerialPort&>(port), window);
    if (trace) trace->Attach(engine);
    const auto journal = MakeWindowJournal(pump, engine, ReadSettings(settings).Journal,
                                           [&port] { return port.DevicePath(); });
    if (journal) journal->OnFailed = [&window](const std::string& reason) { window.TellJournalFailed(reason); };
    TWinMessageBoxes boxes(owner);
    const TEngineSubscription showBoxes = engine.Subscribe(boxes);
    TFormLife life(engine, window, settings, ports.Discovery());
    window.Attach(engine, pump, life);

    TRemoteControl remote(engine, life);
    if (!window.SecondCopy()) window.AnswerRemoteWith(remote, boxes);

    bool destroyed = false;
    auto formDestroy = [&life, &destroyed] {
        if (std::exchange(destroyed, true)) return;
        if (const std::string error = life.FormDestroy(); !error.empty())
            ShowSettingsProblem(nullptr, error);
    };
    window.OnSessionEnd = formDestroy;

    // A port list that does not follow the adapter is still a port list, but then a machine
    // without a serial port cannot wait for one. Before the first show, which asks.
    std::string monitorError;
    if (!ports.Follow([&life] { life.PortsChanged(); }, monitorError))
        std::fprintf(stderr, "kalvera-update: the port list will not follow devices: %s\n",
                     monitorError.c_str());

    life.FormCreate();
    window.Show();
    if (const std::string problem = SettingsReadProblem(settings); !problem.empty())
        pump.Post([&window, problem] { ShowSettingsProblem(window.Closed() ? nullptr : window.Handle(), problem); });
    pump.RunUntil([&window] { return window.Closed(); });

    formDestroy();
    SetMessageBoxHook({});
    SetModalLoopPump(nullptr);
    return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                        ICC_STANDARD_CLASSES | ICC_TREEVIEW_CLASSES | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    UseWin32SysColors();
    const std::vector<std::string> args = Arguments();
    std::string trace;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--trace" && i + 1 < args.size()) {
            trace = args[++i];
            continue;
        }
        std::fprintf(stderr, "kalvera-update: unknown option %s\n", args[i].c_str());
        return 1;
    }
    return Run(trace);
}
