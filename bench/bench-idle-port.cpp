// Prints the process CPU time an open port costs while nothing happens on the line, and while
// bytes wait that nobody reads. The port is the real component on a pseudo-terminal, in the Qt
// event loop, set up as the main window sets up its port.
#include "link/SBCOMport.h"
#include "platform/qt/QtPump.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

constexpr uint32_t IdleMs = 10000;

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double CpuWhileIdle(kv::TQtPump& pump) {
    const double before = CpuMs();
    pump.ProcessMessagesFor(IdleMs);
    return CpuMs() - before;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::fprintf(stderr, "no pseudo-terminal available\n");
        return 1;
    }
    const std::string slave = ptsname(master);

    kv::TQtPump pump;
    kv::TSBCOMPort port(pump);
    port.SetMonitorEvents({kv::evRxChar, kv::evTxEmpty});
    port.SetParity(kv::paEven);
    port.SetCharsTimeOut(0);
    port.SetFlowControl(kv::fcNone);
    port.DevicePathResolver = [&](uint8_t) { return slave; };
    port.OnError = [](kv::TSerialPort&, const kv::TPortError& error) {
        std::fprintf(stderr, "%s\n", error.Text.c_str());
    };
    port.SetDeviceNumber(1);
    port.Open();
    if (!port.IsOpen()) return 1;

    const double idle = CpuWhileIdle(pump);
    std::printf("idle open port, %u ms in the event loop: %.2f ms CPU\n", IdleMs, idle);

    int raised = 0;
    port.OnRxD = [&](kv::TSerialPort&, int32_t) { ++raised; };
    if (write(master, "unread", 6) != 6) return 1;
    const double unread = CpuWhileIdle(pump);
    std::printf("open port with 6 unread bytes, %u ms: %.2f ms CPU, OnRxD raised %d time(s)\n",
                IdleMs, unread, raised);
    port.Close();
    close(master);
    return 0;
}
