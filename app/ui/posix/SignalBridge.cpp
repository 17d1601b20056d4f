/*
 * Turns SIGTERM, SIGINT and SIGHUP into OnSignal calls outside the signal handler. The handler
 * writes the signal number as one byte to a pipe, the notifier wakes the Qt event loop, and Drain
 * reads the bytes back. WriteEnd links the handler to the object, so it is set before the handlers
 * are installed and cleared after they are removed. CloseModalWidgets stands apart and closes the
 * open modal widgets one after another.
 */
#include "app/ui/SignalBridge.h"

#include <QApplication>
#include <QWidget>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace kv {
namespace {

constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
int WriteEnd = -1;

void OnUnixSignal(int signal) {
    // write may change errno under the code that the signal interrupted.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    if (WriteEnd >= 0) {
        const ssize_t written = write(WriteEnd, &byte, 1);
        (void)written;  // a full pipe already holds a wake-up
    }
    errno = saved;
}

}  // namespace

TSignalBridge::TSignalBridge() {
    if (pipe2(FPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    WriteEnd = FPipe[1];
    FNotifier = std::make_unique<QSocketNotifier>(FPipe[0], QSocketNotifier::Read);
    connect(FNotifier.get(), &QSocketNotifier::activated, this, [this] { Drain(); });
    struct sigaction action {};
    action.sa_handler = OnUnixSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : Signals) {
        struct sigaction before {};
        sigaction(signal, &action, &before);
        // Started under nohup (or told so otherwise): the signal stays ignored.
        if (before.sa_handler == SIG_IGN) sigaction(signal, &before, nullptr);
    }
}

TSignalBridge::~TSignalBridge() {
    for (int signal : Signals) std::signal(signal, SIG_DFL);
    WriteEnd = -1;
    FNotifier.reset();
    for (int fd : FPipe)
        if (fd >= 0) close(fd);
}

void TSignalBridge::Drain() {
    unsigned char bytes[16];
    ssize_t n;
    while ((n = read(FPipe[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            if (OnSignal) OnSignal(bytes[i]);
}

void CloseModalWidgets() {
    QWidget* refused = nullptr;
    while (QWidget* modal = QApplication::activeModalWidget()) {
        // Still active after close(), so it refused; asking again would loop forever.
        if (modal == refused) return;
        refused = modal;
        modal->close();
    }
}

}  // namespace kv
