#pragma once
// TChildProcess: a program run by a test or a benchmark, its standard output and error
// captured apart, its standard input /dev/null. The destructor kills a child that still runs.
// Header-only; one thread.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

namespace kv::test {

class TChildProcess {
public:
    TChildProcess() = default;
    ~TChildProcess() {
        if (FPid > 0) {
            kill(FPid, SIGKILL);
            waitpid(FPid, nullptr, 0);
        }
        for (int fd : FFds)
            if (fd >= 0) close(fd);
    }
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    bool Start(const std::vector<std::string>& args, std::string& error) {
        int out[2], err[2];
        if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
            error = std::strerror(errno);
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int failed = posix_spawn(&FPid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        FFds[0] = out[0];
        FFds[1] = err[0];
        if (failed != 0) {
            FPid = -1;
            error = args[0] + ": " + std::strerror(failed);
            return false;
        }
        return true;
    }

    // Reads output until done() holds or ms have passed; returns done().
    bool WaitFor(const std::function<bool()>& done, int ms) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!done() && std::chrono::steady_clock::now() < deadline)
            if (!ReadSome(50) && FFds[0] < 0 && FFds[1] < 0) break;
        return done();
    }

    // The exit status, after reading everything it wrote; -1 when it had to be killed after ms
    // or ended by a signal.
    int Wait(int ms) {
        WaitFor([this] { return FFds[0] < 0 && FFds[1] < 0; }, ms);
        int status = 0;
        if (FFds[0] >= 0 || FFds[1] >= 0) kill(FPid, SIGKILL);
        waitpid(FPid, &status, 0);
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Stops reading the child's standard output (0) or error (1): its writes then fail as into
    // a pipe whose reader has gone.
    void CloseOutput(int which) {
        if (FFds[which] >= 0) close(FFds[which]);
        FFds[which] = -1;
    }

    void Signal(int signal) const {
        if (FPid > 0) kill(FPid, signal);
    }
    pid_t Pid() const { return FPid; }
    const std::string& Out() const { return FText[0]; }
    const std::string& Err() const { return FText[1]; }

private:
    bool ReadSome(int timeoutMs) {
        pollfd fds[2] = {{FFds[0], POLLIN, 0}, {FFds[1], POLLIN, 0}};
        if (poll(fds, 2, timeoutMs) <= 0) return false;
        for (int i = 0; i < 2; ++i) {
            if (FFds[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buffer[4096];
            const ssize_t n = read(FFds[i], buffer, sizeof buffer);
            if (n > 0) {
                FText[i].append(buffer, static_cast<size_t>(n));
            } else {
                close(FFds[i]);
                FFds[i] = -1;
            }
        }
        return true;
    }

    pid_t FPid = -1;
    int FFds[2] = {-1, -1};
    std::string FText[2];
};

}  // namespace kv::test
