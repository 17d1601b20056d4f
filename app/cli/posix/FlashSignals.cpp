// The stop signals' self-pipe and the outputs whose reader may go away.
#include "app/cli/FlashSignals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>

namespace kv {

namespace {

int GPipe[2] = {-1, -1};
// A lock-free atomic is safe to change from a signal handler.
std::atomic<int> GSignals = 0;
static_assert(std::atomic<int>::is_always_lock_free);

void OnStopSignal(int) {
    if (GSignals.fetch_add(1) > 0) _exit(130);
    const char byte = 1;
    (void)!write(GPipe[1], &byte, 1);
}

// Open for writing only: one open for reading too would wake the pump with every byte in it.
bool IsPipeOut(int fd) {
    struct stat st {};
    return fstat(fd, &st) == 0 && S_ISFIFO(st.st_mode) && (fcntl(fd, F_GETFL) & O_ACCMODE) == O_WRONLY;
}

}  // namespace

void IgnoreClosedPipes() { signal(SIGPIPE, SIG_IGN); }

bool CatchStopSignals() {
    if (pipe2(GPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
    struct sigaction action{};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int stop : {SIGINT, SIGTERM, SIGHUP}) sigaction(stop, &action, nullptr);
    return true;
}

bool StopSignalsCaught() { return GPipe[0] >= 0; }

TWaitable StopSignalHandle() { return GPipe[0]; }

void DrainStopSignals() {
    char buffer[16];
    while (read(GPipe[0], buffer, sizeof buffer) > 0) {
    }
}

bool StopRequestedYet() { return GSignals > 0; }

std::vector<TPipedOutput> PipedOutputs() {
    std::vector<TPipedOutput> outputs;
    for (TPipedOutput output : {TPipedOutput{STDOUT_FILENO, "standard output"}, TPipedOutput{STDERR_FILENO, "standard error"}})
        if (IsPipeOut(output.Handle)) outputs.push_back(output);
    return outputs;
}

}  // namespace kv
