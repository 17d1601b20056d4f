#pragma once
// What the device simulator plays: which adapter answers the wake, which device stands behind it,
// what the device reports about itself, and which faults it shows on request.
//
// A scenario is plain data; TDeviceModel plays it. ParseSimArgs reads one from the command-line
// options of kalvera-devsim (also handy in tests: ParseSimArgs({"--adapter", "VarkonB"})).
//
// Steps: every reply the model is about to give (an adapter's name, an acknowledgement, an
// identification, an announcement...) is one step, counted from 0 over the model's whole life.
// Faults that name a step act on that step's reply (or from it on).
//
// Threading: plain data, no shared state.

#include "link/SerialPort.h"
#include "tools/devsim/sim/UsbAdapter.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kv {

enum TSimFaultKind : uint8_t {
    sfSilentFrom,   // no reply from step Step on
    sfRefuseBlock,  // block Block is answered with Byte (0x15 or 0x16), every time it comes
    sfBadCrc,       // the reply of step Step has its last byte (a frame's CRC) corrupted
    sfSplitReply,   // the reply of step Step goes out in two parts, GapMs apart
    sfSlow,         // every reply from step Step on starts DelayMs later
    sfVanish,       // the adapter vanishes at step Step: silence, and the transport drops the line
    sfRandom,       // every reply from step Step on is replaced by random bytes (Seed)
};

struct TSimFault {
    TSimFaultKind Kind = sfSilentFrom;
    uint32_t Step = 0;
    uint32_t Block = 0;
    uint8_t Byte = 0x15;
    uint32_t GapMs = 0;
    uint32_t DelayMs = 0;
    uint32_t Seed = 1;
};

struct TSimScenario {
    // The 7-character name the adapter answers to the wake byte 0x55 ("Varkon2", "Varkon3",
    // "Varkon4", "Varkon+", "VarkonB", "VarkonM" or anything else); empty: no adapter. Without
    // an adapter the families 17, 48 and 53 talk directly; every other family then never answers.
    std::string Adapter = "Varkon2";
    // The device family: decides the block format (258-byte frames; block packets for 31, 40,
    // 62; 260-byte frames with CRC for 17, 48, 53).
    uint8_t Family = 6;
    // Byte 3 of the 8- or 9-byte identification; defaults to Family. 0 makes a device behind
    // "Varkon+" ask for the framed identification.
    std::optional<uint8_t> FamilyByte;
    // Program version as the identification carries it (shown by the tool in hexadecimal:
    // 0x01, 0x05 reads 1.05).
    uint8_t VersionMajor = 0x01;
    uint8_t VersionMinor = 0x05;

    // The framed identity (behind "VarkonB", or behind "Varkon+" with family byte 0).
    uint8_t DevClass = 2;
    uint8_t DevModel = 1;
    uint8_t ProgVersion[3] = {1, 0, 0};
    uint16_t IdNumber = 1;
    uint8_t IdGroup = 1;

    // The rate the adapter or device listens at before any switch; by default 19200 for 17 and
    // 48, 115200 for 31, 40, 53 and 62, else 2400.
    std::optional<TBaudRate> InitialRate;
    // The device's own time to answer a request, in ms.
    uint32_t ReplyDelayMs = 1;
    // Direct families: time from the host opening the port to the announcement 0x01, in ms.
    uint32_t AnnounceDelayMs = 300;
    // A partial message older than this is dropped, as a device's receive time-out would.
    uint32_t MessageGapMs = 1000;

    std::vector<TSimFault> Faults;

    uint8_t IdentFamily() const { return FamilyByte.value_or(Family); }
    TBaudRate StartRate() const;
    bool Direct() const;       // families 17, 48, 53 without an adapter
    bool SpeaksFramed() const; // answers framed frames
    // The block size the tool uses for this device (256, 1024 or 2048).
    uint32_t BlockSize() const;
};

// Block format by family.
bool IsBlockPacketFamily(uint8_t family);  // 31, 40, 62
bool IsDirectFamily(uint8_t family);       // 17, 48, 53

struct TSimArgs {
    TSimScenario Scenario;
    std::string ExpectFile;       // --expect: compare the image with this file's data
    bool ExitAfterUpdate = false; // --exit-after-update: end after the first update session
    bool Demo = false;            // --demo: play forever (no time-out, no end after an update)
    bool Help = false;
    uint32_t TimeoutSeconds = 0;  // --timeout: give up after this long (0: never)
    TUsbChip Usb;                 // --usb, --usb-latency, --usb-event-char: the adapter's chip
    std::string Error;            // empty when the options were understood
};

// Reads kalvera-devsim's options (without the program name). Never throws; an option it does
// not understand is reported in Error.
TSimArgs ParseSimArgs(const std::vector<std::string>& args);

// The --help text.
const char* SimUsage();

}  // namespace kv
