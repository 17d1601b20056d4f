#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <cstring>
#include <thread>

extern char** environ;

namespace kv {

namespace {

constexpr int cStartTimeOutMs = 5000;
constexpr int cPollMs = 50;

}  // namespace

TDevsimProcess::~TDevsimProcess() {
    if (FPid > 0) Finish(0);
    if (FOut >= 0) close(FOut);
}

bool TDevsimProcess::Start(const std::string& program, const std::vector<std::string>& options,
                           std::string& error) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = {program};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    const int failed = posix_spawn(&FPid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    FOut = pipeFds[0];
    if (failed != 0) {
        FPid = -1;
        error = program + ": " + std::strerror(failed);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cStartTimeOutMs);
    while (FOutput.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        ReadAvailable(cPollMs);
    const size_t end = FOutput.find('\n');
    if (end == std::string::npos) {
        error = "the simulator named no terminal: " + FOutput;
        return false;
    }
    FSlavePath = FOutput.substr(0, end);
    FOutput.erase(0, end + 1);
    return true;
}

void TDevsimProcess::ReadAvailable(int timeoutMs) {
    pollfd out{FOut, POLLIN, 0};
    if (FOut < 0 || poll(&out, 1, timeoutMs) <= 0) return;
    char buffer[4096];
    const ssize_t got = read(FOut, buffer, sizeof buffer);
    if (got > 0) FOutput.append(buffer, static_cast<size_t>(got));
    else if (timeoutMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
}

int TDevsimProcess::Finish(uint32_t waitMs) {
    if (FPid <= 0) return -1;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    pid_t done = 0;
    while ((done = waitpid(FPid, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() < deadline)
        ReadAvailable(cPollMs);
    if (done == 0) {
        kill(FPid, SIGTERM);
        waitpid(FPid, &status, 0);
    }
    FPid = -1;
    for (size_t before = SIZE_MAX; before != FOutput.size();) {
        before = FOutput.size();
        ReadAvailable(0);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string TDevsimProcess::ReportValue(const std::string& key) const {
    const std::string mark = key + ": ";
    for (size_t at = 0; at < FOutput.size();) {
        const size_t end = FOutput.find('\n', at);
        const std::string line = FOutput.substr(at, end == std::string::npos ? end : end - at);
        if (line.compare(0, mark.size(), mark) == 0) return line.substr(mark.size());
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return "";
}

std::string DevsimProgram() {
    if (const char* binary = std::getenv("KV_BINARY_DIR"))
        return std::string(binary) + "/tools/kalvera-devsim";
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "tools" /
            "kalvera-devsim")
        .string();
}

}  // namespace kv
