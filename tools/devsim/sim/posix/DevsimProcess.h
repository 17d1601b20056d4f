#pragma once
// TDevsimProcess: kalvera-devsim as a child process, for real-time tests and benchmarks.
//
// Start runs the program with the given options, reads the terminal path from the first line of
// its output and returns; Finish waits for it to end by itself (or ends it with SIGTERM after
// the wait) and collects its report. The destructor ends a child that still runs.
//
// Threading: one thread.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kv {

// The simulator of this build: $KV_BINARY_DIR/tools/kalvera-devsim, else <build>/tools/
// kalvera-devsim beside the calling program's folder (<build>/tests, <build>/bench).
std::string DevsimProgram();

class TDevsimProcess {
public:
    TDevsimProcess() = default;
    ~TDevsimProcess();
    TDevsimProcess(const TDevsimProcess&) = delete;
    TDevsimProcess& operator=(const TDevsimProcess&) = delete;

    // False with a reason when the program cannot be started or names no terminal in 5 s.
    bool Start(const std::string& program, const std::vector<std::string>& options,
               std::string& error);
    const std::string& SlavePath() const { return FSlavePath; }

    // Waits up to waitMs for the end, then SIGTERM; returns the exit status (-1: killed or
    // never started). Output() then holds everything it printed after the path.
    int Finish(uint32_t waitMs);
    const std::string& Output() const { return FOutput; }
    // The text after "key: " on the report line that starts so; empty when there is none.
    std::string ReportValue(const std::string& key) const;

private:
    void ReadAvailable(int timeoutMs);

    pid_t FPid = -1;
    int FOut = -1;
    std::string FSlavePath;
    std::string FOutput;
};

}  // namespace kv
