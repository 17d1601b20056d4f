#include "tools/devsim/sim/SimScenario.h"

#include <charconv>
#include <functional>
#include <map>

namespace kv {

bool IsBlockPacketFamily(uint8_t family) { return family == 31 || family == 40 || family == 62; }

bool IsDirectFamily(uint8_t family) { return family == 17 || family == 48 || family == 53; }

TBaudRate TSimScenario::StartRate() const {
    if (InitialRate) return *InitialRate;
    if (Family == 17 || Family == 48) return cbr19200;
    if (Family == 53 || IsBlockPacketFamily(Family)) return cbr115200;
    return cbr2400;
}

bool TSimScenario::Direct() const { return Adapter.empty() && IsDirectFamily(Family); }

bool TSimScenario::SpeaksFramed() const {
    return Adapter == "VarkonB" || (Adapter == "Varkon+" && IdentFamily() == 0);
}

uint32_t TSimScenario::BlockSize() const {
    if (Family == 31 || Family == 40) return 2048;
    if (Family == 62) return 1024;
    return 256;
}

const char* SimUsage() {
    return "kalvera-devsim: plays an adapter and a device on a pseudo-terminal.\n"
           "The first line of output is the terminal's path; the tool opens that.\n"
           "\n"
           "  --adapter NAME        name answered to the wake byte (Varkon2, Varkon3, Varkon4,\n"
           "                        Varkon+, VarkonB, VarkonM or any other); 'none': no adapter\n"
           "  --family N            device family (block format; direct families 17, 48, 53)\n"
           "  --family-byte N       family byte of the identification (default: the family)\n"
           "  --version X.YY        program version of the identification, as the tool shows it\n"
           "  --class N --model N   framed identity: device class and model\n"
           "  --prog-version A.B.C  framed identity: program version\n"
           "  --id-number N --id-group N   framed identity: identification number and group\n"
           "  --rate BITS           rate the adapter or device listens at first\n"
           "  --reply-delay MS      the device's time to answer (default 1)\n"
           "  --announce-delay MS   direct families: time to the announcement (default 300)\n"
           "  --fault FAULT         silent:STEP  refuse:BLOCK[:15|16]  badcrc:STEP\n"
           "                        split:STEP[:GAPMS]  slow:MS[:STEP]  vanish:STEP\n"
           "                        random:SEED[:STEP]   (may be given more than once)\n"
           "  --usb-latency MS      a USB adapter between the line and the host: replies wait\n"
           "                        until 62 bytes have collected or its timer of MS runs out;\n"
           "                        its transmit FIFO reports empty while 256 bytes still go\n"
           "  --usb-event-char B    the adapter passes replies on at once on the byte B (hex)\n"
           "  --usb PRESET          timer16 (the usual default), timer1 (the low-latency\n"
           "                        flag), chip2ms (a chip answering in about 2 ms)\n"
           "  --expect FILE.dat     compare the received image with the file's data\n"
           "  --exit-after-update   end when the first session that wrote blocks has ended\n"
           "  --demo                play forever, one session after the other (ignores\n"
           "                        --exit-after-update and --timeout)\n"
           "  --timeout S           give up after S seconds (exit status 1)\n"
           "  --help                this text\n"
           "Runs until SIGTERM or SIGINT (or as the options above say), then reports blocks and\n"
           "image size; exit status 0 when the image equals the expected one (or nothing was\n"
           "expected), 1 otherwise, 2 on bad options.\n";
}

namespace {

template <typename T>
bool ParseNumber(const std::string& text, T& value, int base = 10) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, base);
    return ec == std::errc{} && ptr == end && !text.empty();
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

bool ParseRate(const std::string& text, TBaudRate& rate) {
    uint32_t bits = 0;
    if (!ParseNumber(text, bits)) return false;
    for (int r = cbr110; r <= cbr256000; ++r) {
        if (BaudRateBits(static_cast<TBaudRate>(r)) == bits) {
            rate = static_cast<TBaudRate>(r);
            return true;
        }
    }
    return false;
}

bool ParseFault(const std::string& text, TSimFault& fault) {
    static const std::map<std::string, TSimFaultKind> kinds = {
        {"silent", sfSilentFrom}, {"refuse", sfRefuseBlock}, {"badcrc", sfBadCrc},
        {"split", sfSplitReply},  {"slow", sfSlow},          {"vanish", sfVanish},
        {"random", sfRandom}};
    const std::vector<std::string> parts = Split(text, ':');
    const auto kind = kinds.find(parts[0]);
    if (kind == kinds.end() || parts.size() < 2 || parts.size() > 3) return false;
    fault.Kind = kind->second;
    uint32_t first = 0;
    uint32_t second = 0;
    if (!ParseNumber(parts[1], first)) return false;
    const bool hasSecond = parts.size() == 3;
    // The refusal byte is written as the protocol names it: 15 or 16 (hexadecimal).
    const int secondBase = fault.Kind == sfRefuseBlock ? 16 : 10;
    if (hasSecond && !ParseNumber(parts[2], second, secondBase)) return false;
    switch (fault.Kind) {
        case sfRefuseBlock:
            fault.Block = first;
            fault.Byte = hasSecond ? static_cast<uint8_t>(second) : 0x15;
            return !hasSecond || second == 0x15 || second == 0x16;
        case sfSplitReply:
            fault.Step = first;
            fault.GapMs = hasSecond ? second : 50;
            return true;
        case sfSlow:
            fault.DelayMs = first;
            fault.Step = second;
            return true;
        case sfRandom:
            fault.Seed = first;
            fault.Step = second;
            return true;
        default:
            fault.Step = first;
            return !hasSecond;
    }
}

bool ParseUsbPreset(const std::string& text, TUsbChip& usb) {
    const auto preset = UsbPreset(text);
    if (!preset) return false;
    const std::optional<uint8_t> eventChar = usb.EventChar;
    usb = *preset;
    if (eventChar) usb.EventChar = eventChar;
    return true;
}

bool ParseEventChar(std::string text, TUsbChip& usb) {
    if (text.starts_with("0x") || text.starts_with("0X")) text.erase(0, 2);
    uint8_t byte = 0;
    if (!ParseNumber(text, byte, 16)) return false;
    usb.EventChar = byte;
    return true;
}

bool ParseHexVersion(const std::string& text, TSimScenario& scenario) {
    const std::vector<std::string> parts = Split(text, '.');
    uint8_t major = 0;
    uint8_t minor = 0;
    if (parts.size() != 2 || !ParseNumber(parts[0], major, 16) ||
        !ParseNumber(parts[1], minor, 16))
        return false;
    scenario.VersionMajor = major;
    scenario.VersionMinor = minor;
    return true;
}

bool ParseProgVersion(const std::string& text, TSimScenario& scenario) {
    const std::vector<std::string> parts = Split(text, '.');
    if (parts.size() != 3) return false;
    for (size_t i = 0; i < 3; ++i)
        if (!ParseNumber(parts[i], scenario.ProgVersion[i])) return false;
    return true;
}

using TOptionHandler = std::function<bool(const std::string&, TSimArgs&)>;

const std::map<std::string, TOptionHandler>& ValueOptions() {
    static const std::map<std::string, TOptionHandler> options = {
        {"--adapter",
         [](const std::string& v, TSimArgs& a) {
             a.Scenario.Adapter = v == "none" ? "" : v;
             return v.size() <= 7 || v == "none";
         }},
        {"--family", [](const std::string& v, TSimArgs& a) { return ParseNumber(v, a.Scenario.Family); }},
        {"--family-byte",
         [](const std::string& v, TSimArgs& a) {
             uint8_t byte = 0;
             if (!ParseNumber(v, byte)) return false;
             a.Scenario.FamilyByte = byte;
             return true;
         }},
        {"--version", [](const std::string& v, TSimArgs& a) { return ParseHexVersion(v, a.Scenario); }},
        {"--class", [](const std::string& v, TSimArgs& a) { return ParseNumber(v, a.Scenario.DevClass); }},
        {"--model", [](const std::string& v, TSimArgs& a) { return ParseNumber(v, a.Scenario.DevModel); }},
        {"--prog-version", [](const std::string& v, TSimArgs& a) { return ParseProgVersion(v, a.Scenario); }},
        {"--id-number", [](const std::string& v, TSimArgs& a) { return ParseNumber(v, a.Scenario.IdNumber); }},
        {"--id-group", [](const std::string& v, TSimArgs& a) { return ParseNumber(v, a.Scenario.IdGroup); }},
        {"--rate",
         [](const std::string& v, TSimArgs& a) {
             TBaudRate rate = cbr2400;
             if (!ParseRate(v, rate)) return false;
             a.Scenario.InitialRate = rate;
             return true;
         }},
        {"--reply-delay", [](const std::string& v, TSimArgs& a) { return ParseNumber(v, a.Scenario.ReplyDelayMs); }},
        {"--announce-delay", [](const std::string& v, TSimArgs& a) { return ParseNumber(v, a.Scenario.AnnounceDelayMs); }},
        {"--fault",
         [](const std::string& v, TSimArgs& a) {
             TSimFault fault;
             if (!ParseFault(v, fault)) return false;
             a.Scenario.Faults.push_back(fault);
             return true;
         }},
        {"--expect",
         [](const std::string& v, TSimArgs& a) {
             a.ExpectFile = v;
             return !v.empty();
         }},
        {"--usb-latency",
         [](const std::string& v, TSimArgs& a) {
             return ParseNumber(v, a.Usb.LatencyMs) && a.Usb.LatencyMs > 0;
         }},
        {"--usb-event-char", [](const std::string& v, TSimArgs& a) { return ParseEventChar(v, a.Usb); }},
        {"--usb", [](const std::string& v, TSimArgs& a) { return ParseUsbPreset(v, a.Usb); }},
        {"--timeout", [](const std::string& v, TSimArgs& a) { return ParseNumber(v, a.TimeoutSeconds); }},
    };
    return options;
}

}  // namespace

TSimArgs ParseSimArgs(const std::vector<std::string>& args) {
    TSimArgs result;
    for (size_t i = 0; i < args.size() && result.Error.empty(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") result.Help = true;
        else if (name == "--demo") result.Demo = true;
        else if (name == "--exit-after-update") result.ExitAfterUpdate = true;
        else if (auto option = ValueOptions().find(name); option != ValueOptions().end()) {
            if (i + 1 >= args.size()) result.Error = name + " needs a value";
            else if (!option->second(args[i + 1], result))
                result.Error = "bad value for " + name + ": " + args[i + 1];
            ++i;
        } else {
            result.Error = "unknown option: " + name;
        }
    }
    return result;
}

}  // namespace kv
