#pragma once
// One record of the update journal: what one run that reached the device did, as one line of
// JSON (JSON Lines). Keys, in this order:
//   time            the run's start, UTC, ISO 8601 ("2027-01-04T05:25:39Z")
//   host, user      the machine's and the account's names
//   program, program_version   "kalvera-update" or "kalvera-flash", and its version
//   port, device_path, adapter the port as COM<n> (or the path it was given as), the device path
//                   it stands for, the device's name in the system's device database (null
//                   where there is none)
//   adapter_type    the number of the adapter that answered the wake byte (0: none, or a
//                   family that speaks without one)
//   kind, model     the model's kind number and catalogue name
//   family          the device family the run spoke to
//   version_before  the device's program version as identified (null: not identified)
//   version_after   the file's version after the device confirmed the image, the version
//                   before when nothing was written, null when the write began and did not end
//   file_path, file_size, file_version, file_sha256   the firmware file as the run read it
//                   (file_path absolute; file_sha256 null when it was not read whole)
//   exit_code, outcome   the exit table's code and word (0 "written", 6 "not written", ...)
//   box             the text of the box that said how the run ended (null: none)
//   blocks_written, blocks_total, seconds
//   plug            station mode: the device's place in the order of arrival (null elsewhere)
// The journal holds no secret, but it does hold the user's and the machine's names.
//
// Pure functions; any thread.

#include "app/engine/OutcomeCodes.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace kv {

struct TJournalRecord {
    std::string Time;
    std::string Host;
    std::string User;
    std::string Program;
    std::string ProgramVersion;
    std::string Port;
    std::string DevicePath;
    std::string Adapter;  // empty: none
    int AdapterType = 0;
    int Kind = -1;
    std::string Model;
    int Family = 0;
    std::string VersionBefore;  // empty: not known
    std::string VersionAfter;   // empty: not known
    std::string FilePath;
    uint64_t FileSize = 0;
    std::string FileVersion;
    std::string FileSha256;  // empty: not known
    int ExitCode = 0;
    std::string Outcome;
    std::string Box;  // empty: none
    uint32_t BlocksWritten = 0;
    uint32_t BlocksTotal = 0;
    double Seconds = 0;
    uint32_t Plug = 0;  // 0: not station mode
};

// "2027-01-04T05:25:39Z"
std::string IsoUtcTime(std::chrono::system_clock::time_point when);

// The record as one line, without its line end. Text that is not UTF-8 is replaced, never
// dropped with the record.
std::string JournalLine(const TJournalRecord& record);

// A line of the journal as a record; nothing for a line that is not one (torn, or foreign).
std::optional<TJournalRecord> ParseJournalLine(const std::string& line);

}  // namespace kv
