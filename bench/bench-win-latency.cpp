// Command-to-reply latency of kalvera-flash on Linux and of kalvera-flash.exe under wine, against
// the same kalvera-devsim: each road of the flasher runs a few times on each system with a
// trace, and every command sent is paired with the first reply read after it, in the same
// state. The times come from the traces (the program's own clock), so wine's process start is
// not in them. Runs inside the serial rig, which maps COM5 for wine:
//   tests/support/wine/serial-rig.sh build/windows --host
//       build/release/bench/bench-win-latency build/windows/kalvera-flash.exe
// (one command line).
// Set KV_BENCH_RUNS for another count of runs per road and system (default 3).
#include "tests/support/ChildProcess.h"
#include "tools/devsim/sim/posix/DevsimProcess.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TRoad {
    const char* Name;
    std::vector<std::string> Sim;    // the simulator's options, --expect added
    std::vector<std::string> Flash;  // the flasher's options, --port, --file, --trace added
    std::vector<std::string> Image;  // kalvera-mkdat's options
};

const std::vector<TRoad> cRoads = {
    {"adapter Varkon2, line rate switched to 19200",
     {"--adapter", "Varkon2", "--family", "6"},
     {"--model", "0", "--rate", "19200"},
     {"--format", "0", "--major", "1", "--minor", "7", "--size", "5000"}},
    {"family 40 packets, Varkon+",
     {"--adapter", "Varkon+", "--family", "40"},
     {"--model", "19"},
     {"--format", "0", "--major", "1", "--minor", "7", "--size", "5000"}},
    {"framed kind 6, VarkonB",
     {"--adapter", "VarkonB", "--family", "6", "--class", "2", "--model", "1", "--prog-version", "1.0.0"},
     {"--model", "0"},
     {"--format", "3", "--major", "1", "--minor", "2", "--build", "3", "--class", "2", "--code", "1",
      "--size", "1000"}},
};

// Milliseconds from each command to its reply, by the state they were sent and read in.
using TLatencies = std::map<std::string, std::vector<int>>;

void AddPairs(const std::string& tracePath, TLatencies& into) {
    std::ifstream trace(tracePath);
    std::string line;
    int sentAt = -1;
    std::string sentState;
    while (std::getline(trace, line)) {
        std::istringstream fields(line);
        int at = 0;
        std::string direction, rate, state;
        if (!(fields >> at >> direction >> rate >> state)) continue;
        if (direction == ">") {
            sentAt = at;
            sentState = state;
        } else if (direction == "<" && sentAt >= 0 && state == sentState) {
            into[state].push_back(at - sentAt);
            sentAt = -1;
        }
    }
}

std::string ToolProgram(const char* name) {
    return (fs::path(kv::DevsimProgram()).parent_path() / name).string();
}

std::string WinePath(const std::string& path) {
    std::string wine = "Z:" + path;
    std::replace(wine.begin(), wine.end(), '/', '\\');
    return wine;
}

bool MakeImage(const TRoad& road, const std::string& path) {
    std::vector<std::string> args = {ToolProgram("kalvera-mkdat")};
    args.insert(args.end(), road.Image.begin(), road.Image.end());
    args.push_back(path);
    kv::test::TChildProcess mkdat;
    std::string error;
    return mkdat.Start(args, error) && mkdat.Wait(10000) == 0;
}

// One run of road; the flasher's exit status (-1: it could not run).
int RunOnce(const TRoad& road, bool windows, const std::string& folder, TLatencies& into) {
    const std::string image = folder + "/image.dat", trace = folder + "/trace";
    fs::remove(trace);
    if (!MakeImage(road, image)) return -1;
    kv::TDevsimProcess sim;
    std::vector<std::string> simOptions = road.Sim;
    simOptions.insert(simOptions.end(), {"--expect", image, "--timeout", "60"});
    std::string error;
    if (!sim.Start(kv::DevsimProgram(), simOptions, error)) {
        std::printf("simulator: %s\n", error.c_str());
        return -1;
    }
    std::vector<std::string> args;
    if (windows) {
        const char* com5 = std::getenv("KV_RIG_COM5");
        const char* preload = std::getenv("KV_RIG_PRELOAD");
        fs::remove(com5);
        fs::create_symlink(sim.SlavePath(), com5);
        args = {"/usr/bin/env", std::string("LD_PRELOAD=") + preload, "wine",
                std::getenv("KV_BENCH_WINDOWS_FLASH"), "--port", "COM5", "--file", WinePath(image),
                "--trace", WinePath(trace)};
    } else {
        args = {ToolProgram("../app/kalvera-flash"), "--port", sim.SlavePath(), "--file", image,
                "--trace", trace};
    }
    args.insert(args.end(), road.Flash.begin(), road.Flash.end());
    args.insert(args.end(), {"--yes", "--quiet"});
    kv::test::TChildProcess flash;
    if (!flash.Start(args, error)) {
        std::printf("flasher: %s\n", error.c_str());
        return -1;
    }
    const int status = flash.Wait(90000);
    sim.Finish(5000);
    AddPairs(trace, into);
    return status;
}

double Mean(const std::vector<int>& values) {
    double sum = 0;
    for (int v : values) sum += v;
    return sum / static_cast<double>(values.size());
}

double Median(std::vector<int> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

std::vector<int> All(const TLatencies& latencies) {
    std::vector<int> all;
    for (const auto& [state, values] : latencies) all.insert(all.end(), values.begin(), values.end());
    return all;
}

// average: the mean (a road's every command), else the median (one command).
void Row(const std::string& what, const std::vector<int>& onLinux, const std::vector<int>& onWine,
         bool average = false) {
    if (onLinux.empty() || onWine.empty()) {
        std::printf("| %s | no pairs | | | |\n", what.c_str());
        return;
    }
    const double l = average ? Mean(onLinux) : Median(onLinux);
    const double w = average ? Mean(onWine) : Median(onWine);
    std::printf("| %s | %zu | %.1f (max %d) | %.1f (max %d) | %.2f |\n", what.c_str(),
                onWine.size(), l, *std::max_element(onLinux.begin(), onLinux.end()), w,
                *std::max_element(onWine.begin(), onWine.end()), w / l);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || !std::getenv("KV_RIG_COM5") || !std::getenv("KV_RIG_PRELOAD")) {
        std::fprintf(stderr, "usage: serial-rig.sh WIN_BUILD --host %s WIN_BUILD/kalvera-flash.exe\n",
                     argv[0]);
        return 2;
    }
    setenv("KV_BENCH_WINDOWS_FLASH", fs::absolute(argv[1]).c_str(), 1);
    const int runs = std::getenv("KV_BENCH_RUNS") ? std::atoi(std::getenv("KV_BENCH_RUNS")) : 3;
    char pattern[] = "/tmp/bench-win-latency-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::string folder = pattern;
    std::printf("| road, command | pairs (wine) | Linux ms (max) | wine ms (max) | wine / Linux |\n");
    std::printf("|---|---|---|---|---|\n");
    int failed = 0;
    for (const TRoad& road : cRoads) {
        TLatencies onLinux, onWine;
        for (int i = 0; i < runs; ++i) {
            failed += RunOnce(road, false, folder, onLinux) != 0;
            failed += RunOnce(road, true, folder, onWine) != 0;
        }
        Row(std::string(road.Name) + ", every command (mean)", All(onLinux), All(onWine), true);
        for (const auto& [state, values] : onWine)
            if (onLinux.count(state)) Row(std::string("  ") + state, onLinux[state], values);
    }
    fs::remove_all(folder);
    if (failed) std::printf("%d runs did not end with status 0\n", failed);
    return failed ? 1 : 0;
}
