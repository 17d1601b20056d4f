// Prints how long `kalvera-flash --history` takes on a journal of 100,000 records (the table and
// the CSV, the whole journal and one port of it), the program run as the operator runs it, its
// output read to the end.

#include "app/engine/JournalRecord.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using TClock = std::chrono::steady_clock;
constexpr int cRecords = 100000;

std::string FlashProgram() {
    const char* dir = std::getenv("KV_BINARY_DIR");
    if (dir) return std::string(dir) + "/app/kalvera-flash";
    return (std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / "app" /
            "kalvera-flash").string();
}

// Records as runs leave them: sixteen ports, four models, every outcome now and then.
std::string WriteJournal(const kv::test::TTempDir& dir) {
    const std::string path = dir.File("journal.jsonl");
    std::ofstream out(path, std::ios::binary);
    const char* models[] = {"Тарис-ИС-1", "Тарис - А1", "Тарис-ИС-3", "9"};
    const char* outcomes[] = {"written", "not written", "no answer", "write failed"};
    for (int i = 0; i < cRecords; ++i) {
        kv::TJournalRecord r;
        r.Time = kv::IsoUtcTime(std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 365 * 57) +
                                std::chrono::seconds(i * 37));
        r.Host = "station-04";
        r.User = "service";
        r.Program = "kalvera-flash";
        r.ProgramVersion = "2.9.1.0";
        r.Port = "COM" + std::to_string(33 + i % 16);
        r.DevicePath = "/dev/ttyUSB" + std::to_string(i % 16);
        r.Adapter = "FT232R USB UART (FTDI)";
        r.Kind = i % 4;
        r.Model = models[i % 4];
        r.Family = 6;
        r.VersionBefore = "1.05";
        r.VersionAfter = "1.07";
        r.FilePath = "/srv/firmware/taris-is-1-v1.07.dat";
        r.FileSize = 65552;
        r.FileVersion = "1.07";
        r.FileSha256 = std::string(64, 'a' + i % 6);
        r.Outcome = outcomes[i % 4];
        r.Box = "Версия устройства успешно обновлена.";
        r.BlocksWritten = r.BlocksTotal = 256;
        r.Seconds = 8.7;
        out << kv::JournalLine(r) << '\n';
    }
    return path;
}

void Time(const char* name, const std::vector<std::string>& args) {
    kv::test::TChildProcess flash;
    std::string error;
    const auto start = TClock::now();
    if (!flash.Start(args, error)) {
        std::printf("%s: %s\n", name, error.c_str());
        return;
    }
    const int status = flash.Wait(120000);
    const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
    std::printf("%-32s %.3f s  (exit %d, %zu bytes out)\n", name, seconds, status, flash.Out().size());
}

}  // namespace

int main() {
    const kv::test::TTempDir dir("kv-bench-history");
    const std::string journal = WriteJournal(dir);
    std::printf("journal: %d records, %.1f MiB\n", cRecords,
                std::filesystem::file_size(journal) / 1048576.0);
    const std::string flash = FlashProgram();
    Time("--history", {flash, "--history", "--journal", journal});
    Time("--history --csv", {flash, "--history", "--csv", "--journal", journal});
    Time("--history --port COM40", {flash, "--history", "--port", "COM40", "--journal", journal});
    return 0;
}
