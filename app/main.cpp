// Kalvera Update: program start. One window over the update engine, the serial port component,
// the settings file and the remote-control socket; the message loop runs until the window
// closes; then the port is closed and the settings are written.

#include "app/engine/EngineTrace.h"
#include "app/engine/FormLife.h"
#include "app/engine/RemoteControl.h"
#include "app/engine/posix/RemoteSocket.h"
#include "app/engine/Settings.h"
#include "app/engine/UpdateEngine.h"
#include "app/engine/WindowJournal.h"
#include "app/ui/MainFormUnit.h"
#include "app/ui/OtherInstance.h"
#include "app/ui/QtMessageBox.h"
#include "app/ui/QtTranslations.h"
#include "app/ui/RemoteServer.h"
#include "app/ui/SettingsBox.h"
#include "app/ui/SignalBridge.h"
#include "app/ui/StartOptions.h"
#include "app/ui/SystemPorts.h"
#include "link/PortSetup.h"
#include "link/SBCOMport.h"
#include "platform/IniFile.h"
#include "platform/KvVersion.h"
#include "platform/MessageBoxHook.h"
#include "platform/qt/QtPump.h"
#include "skin/qt/KR_TYPE.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <iostream>
#include <memory>
#include <optional>

namespace {

// The remote control is a convenience: without its socket the window still works.
void ListenForRemoteControl(kv::TRemoteServer& server) {
    std::string error;
    if (kv::PrepareSocketFolder(kv::RemoteSocketFolder(), error) &&
        server.Listen(kv::RemoteSocketPath(), error))
        return;
    std::cerr << "kalvera-update: remote control off: " << error << '\n';
}

// Answered before QApplication exists, so they need no display.
std::optional<int> AnswerStartOptions(const kv::TStartOptions& options) {
    switch (options.Action) {
        case kv::saHelp: std::cout << kv::StartUsage(); return 0;
        case kv::saVersion: std::cout << "kalvera-update " KV_VERSION "\n"; return 0;
        case kv::saUsageError:
            std::cerr << "kalvera-update: " << options.Error << "\nTry 'kalvera-update --help'.\n";
            return 1;
        case kv::saRun: break;
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    const kv::TStartOptions options = kv::ParseStartOptions(argc, argv);
    if (const auto status = AnswerStartOptions(options)) return *status;
    kv::BeginStartGuard();
    QApplication app(argc, argv);
    kv::EndStartGuard();
    // Ties the window to the installed desktop entry (Wayland's app id; X11's class is the
    // program's name, the entry's StartupWMClass).
    QGuiApplication::setDesktopFileName(QStringLiteral("kalvera-update"));
    // Once, before any skinned widget: the depth decides the window's look for the whole run.
    kv::ReadScreenColorDepth();
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (!kv::LoadQtTranslations(&app))
        std::cerr << "kalvera-update: Qt's Russian translations are missing; dialogs stay English\n";
    kv::TQtPump pump;
    kv::TIniFile settings(kv::SettingsFilePath(QCoreApplication::applicationFilePath().toStdString()));

    kv::TSystemPorts ports(settings);
    kv::TSBCOMPort port(pump);
    kv::ConfigurePortCOM(port);
    port.DevicePathResolver = ports.Resolver();

    // With --trace the engine talks to the port through the trace.
    std::unique_ptr<kv::TProtocolTrace> trace;
    if (!options.Trace.empty()) {
        trace = std::make_unique<kv::TProtocolTrace>(pump, port, [&port] { return port.DevicePath(); });
        std::string traceError;
        if (!trace->Open(options.Trace, traceError)) {
            std::cerr << "kalvera-update: trace " << options.Trace << ": " << traceError << '\n';
            return 1;
        }
    }

    kv::TFrm_KRUpdate window;
    kv::InstallQtMessageBoxHook(&window);
    kv::TUpdateEngine engine(pump, trace ? trace->Port() : static_cast<kv::TSerialPort&>(port), window);
    if (trace) trace->Attach(engine);
    const auto journal = kv::MakeWindowJournal(pump, engine, kv::ReadSettings(settings).Journal,
                                               [&port] { return port.DevicePath(); });
    if (journal) journal->OnFailed = [&window](const std::string& reason) { window.TellJournalFailed(reason); };
    kv::TQtMessageBoxes boxes(&window);
    const kv::TEngineSubscription showBoxes = engine.Subscribe(boxes);
    kv::TFormLife life(engine, window, settings, ports.Discovery());
    window.Attach(engine, life);

    kv::TRemoteControl remote(engine, life);
    kv::TRemoteServer server([&remote](const kv::TRemoteRequest& r) { return remote.WMCopyData(r); });
    // A box a command raises (a refused file) waits until the sender has its answer.
    server.OnAnswering = [&boxes] { boxes.Hold(); };
    server.OnAnswered = [&boxes] { boxes.Release(); };
    ListenForRemoteControl(server);
    if (server.Path().empty() && kv::AnotherInstanceListens(kv::RemoteSocketPath()))
        window.RemoteControlHeldElsewhere();

    // Signals and the session's end ask the window to close, as the operator would. The boxes
    // and dialogs on the screen are dismissed first, or the request would wait for a person.
    kv::TSignalBridge signalBridge;
    bool ending = false;
    signalBridge.OnSignal = [&window, &ending](int) {
        ending = true;
        kv::CloseModalWidgets();
        window.CloseWindow();
    };
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window, &ending](QSessionManager&) {
                         ending = true;
                         window.CloseWindow();
                     });

    // A port list that does not follow the adapter is still a port list, but then a machine
    // without a serial port cannot wait for one. Before the first show, which asks.
    std::string monitorError;
    if (!ports.Follow([&life] { life.PortsChanged(); }, monitorError))
        std::cerr << "kalvera-update: the port list will not follow devices: " << monitorError
                  << '\n';

    life.FormCreate();
    window.show();
    if (const std::string problem = kv::SettingsReadProblem(settings); !problem.empty())
        QTimer::singleShot(0, &window, [&window, &ending, problem] {
            // Asked to end under an earlier box ("no serial port"): the terminal is told, and
            // no second box waits for a person.
            if (ending) {
                std::cerr << "kalvera-update: " << problem << '\n';
                return;
            }
            kv::ShowSettingsProblem(&window, problem);
            // Closed meanwhile (a signal): the loop missed the last window's close under the box.
            if (!window.isVisible()) QCoreApplication::quit();
        });
    app.exec();

    // The window is gone: a signal now only dismisses the box below.
    signalBridge.OnSignal = [](int) { kv::CloseModalWidgets(); };
    if (const std::string error = life.FormDestroy(); !error.empty()) {
        // Ended by a signal or the session: nobody may be there to close a box.
        if (ending) std::cerr << "kalvera-update: " << error << '\n';
        else kv::ShowSettingsProblem(nullptr, error);
    }
    kv::SetMessageBoxHook({});
    return 0;
}
