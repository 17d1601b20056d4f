// The stop signals' self-pipe.
#include "app/cli/FlashSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace kv {

namespace {

int GPipe[2] = {-1, -1};
volatile std::sig_atomic_t GSignals = 0;

void OnStopSignal(int) {
    if (++GSignals > 1) _exit(130);
    const char byte = 1;
    (void)!write(GPipe[1], &byte, 1);
}

}  // namespace

bool CatchStopSignals() {
    if (pipe2(GPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    return true;
}

bool StopSignalsCaught() { return GPipe[0] >= 0; }

TWaitable StopSignalHandle() { return GPipe[0]; }

void DrainStopSignals() {
    char buffer[16];
    while (read(GPipe[0], buffer, sizeof buffer) > 0) {
    }
}

}  // namespace kv
