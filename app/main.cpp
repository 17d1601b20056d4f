// Kalvera Update: program start. One window over the update engine, the serial port component,
// the settings file and the remote-control socket; the message loop runs until the window
// closes; then the port is closed and the settings are written.

#include "app/engine/FormLife.h"
#include "app/engine/RemoteControl.h"
#include "app/engine/Settings.h"
#include "app/engine/UpdateEngine.h"
#include "app/ui/MainFormUnit.h"
#include "app/ui/OtherInstance.h"
#include "app/ui/QtMessageBox.h"
#include "app/ui/QtTranslations.h"
#include "app/ui/RemoteServer.h"
#include "app/ui/SettingsBox.h"
#include "app/ui/SignalBridge.h"
#include "app/ui/SystemPorts.h"
#include "link/PortSetup.h"
#include "link/SBCOMport.h"
#include "platform/IniFile.h"
#include "platform/KvVersion.h"
#include "platform/MessageBoxHook.h"
#include "platform/qt/QtPump.h"
#include "skin/KR_TYPE.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <cstring>
#include <iostream>

namespace {

// The remote control is a convenience: without its socket the window still works.
void ListenForRemoteControl(kv::TRemoteServer& server) {
    std::string error;
    if (kv::PrepareSocketFolder(kv::RemoteSocketFolder(), error) &&
        server.Listen(kv::RemoteSocketPath(), error))
        return;
    std::cerr << "kalvera-update: remote control off: " << error << '\n';
}

const char* const Usage =
    "Usage: kalvera-update [--help | --version]\n"
    "Updates the firmware of Kalvera security-alarm devices over a serial port (a window).\n"
    "Settings: kalvera-update.ini beside the program if that folder is writable, otherwise\n"
    "in the user's configuration folder. Remote control: kalvera-remote --help.\n";

// Answered before QApplication exists, so they need no display.
bool AnswerInformationOption(int argc, char** argv) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--version") == 0)
        std::cout << "kalvera-update " KV_VERSION "\n";
    else if (std::strcmp(argv[1], "--help") == 0)
        std::cout << Usage;
    else
        return false;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (AnswerInformationOption(argc, argv)) return 0;
    QApplication app(argc, argv);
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

    kv::TFrm_KRUpdate window;
    kv::InstallQtMessageBoxHook(&window);
    kv::TUpdateEngine engine(pump, port, window);
    kv::TQtMessageBoxes boxes(&window);
    const kv::TEngineSubscription showBoxes = engine.Subscribe(boxes);
    kv::TFormLife life(engine, window, settings, ports.Discovery());
    window.Attach(engine, life);

    kv::TRemoteControl remote(engine, life);
    kv::TRemoteServer server([&remote](const kv::TRemoteRequest& r) { return remote.WMCopyData(r); });
    ListenForRemoteControl(server);
    if (server.Path().empty() && kv::AnotherInstanceListens(kv::RemoteSocketPath()))
        window.RemoteControlHeldElsewhere();

    // Signals and the session's end ask the window to close, as the operator would. A box or
    // dialog on the screen is dismissed first, or the request would wait for a person.
    kv::TSignalBridge signalBridge;
    signalBridge.OnSignal = [&window](int) {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        window.CloseWindow();
    };
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.CloseWindow(); });

    // A port list that does not follow the adapter is still a port list.
    std::string monitorError;
    if (!ports.Follow([&life] { life.PortsChanged(); }, monitorError))
        std::cerr << "kalvera-update: the port list will not follow devices: " << monitorError
                  << '\n';

    life.FormCreate();
    window.show();
    if (const std::string problem = kv::SettingsReadProblem(settings); !problem.empty())
        QTimer::singleShot(0, &window, [&window, problem] {
            kv::ShowSettingsProblem(&window, problem);
            // Closed meanwhile (a signal): the loop missed the last window's close under the box.
            if (!window.isVisible()) QCoreApplication::quit();
        });
    app.exec();

    // The window is gone: a signal now only dismisses the box below.
    signalBridge.OnSignal = [](int) {
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
    };
    if (const std::string error = life.FormDestroy(); !error.empty())
        kv::ShowSettingsProblem(nullptr, error);
    kv::SetMessageBoxHook({});
    return 0;
}
