#pragma once
// The remote-control messages, shared by the program (server) and kalvera-remote (client). Header
// only: the client links no engine. One command table serves two carriers:
//
// The Unix-domain socket (Linux). One connection carries one message and its reply.
//   request: u32 command, u32 argument, u32 path length L (bytes, the terminating NUL included;
//            0 when there is no path), then L path bytes (UTF-8, the last one NUL)
//   reply:   u32 result
// All numbers little-endian. A path is at most RemoteMaxPath bytes before its NUL. A request
// that breaks these rules is answered with RemoteRejected and the connection closed; a
// connection from another user is closed unanswered.
//
// The window message WM_COPYDATA (Windows), the classic interface: dwData = command, cbData = the
// argument of command 1, or for command 0 the byte count of the path at lpData (NUL-terminated, in
// the system's ANSI code page, at most RemoteMaxPath bytes before its NUL); the result is what
// SendMessage returns. A message that breaks these rules is answered with RemoteRejected. Here
// the triple is plain numbers and bytes (TCopyData); the Windows calls are in
// app/engine/win32/RemoteCopyData.h.
//   kalvera-remote sends command 1 as rcSelectInData instead: dwData = 5, lpData = the argument
//   as 4 bytes (u32 little-endian), cbData = 4. Wine, between two processes, hands the window a
//   cbData of 0 whenever lpData is null, and copies cbData bytes whenever it is not (megabytes
//   for the higher ports), so the classic form cannot carry the argument there. The window
//   takes both forms.
//
// Commands 0..3 are the classic window-message commands; 4 and 100 and up are extensions of this
// program (the classic window message could neither answer the decision nor ask).
//   0 set file (path)                         -> 0
//   1 select port and device (argument: port number << 16 | device kind)
//                                             -> 0 done, 1 no such port item, 2 kind not in the tree
//   2 check file                              -> 0 valid, 1 not
//   3 start                                   -> 0 started (or nothing named), 1 a run is under way
//   Commands 0, 1 and 2 answer RemoteBusy and change nothing while a run is under way: a file,
//   model or port changed under a run would mix two images in the device or switch the run's
//   family midway. The operator's own controls are locked for the same reason.
//   4 press "Обновить"                        -> 0 pressed (the write begins), 1 not: no decision
//                                                waits for it
//   5 (WM_COPYDATA only) command 1, its argument as data, as above
//   100 run state                             -> the TUpdateState value (0 idle ... 8 reset)
//   101 buttons                               -> bit 0: WriteButton enabled, bit 1: it reads
//                                                "Обновить", bit 2: CancelButton shown
//   102 last outcome                          -> how the last finished run ended, as the exit
//                                                status of kalvera-flash (0 written, 2 file
//                                                refused, 3 port failed, 4 no answer, 5 wrong
//                                                device or file, 6 nothing written, 7 write
//                                                failed, 130 interrupted); RemoteNoOutcome
//                                                before the first run has ended
//   any other                                 -> 0, nothing done
//
// Where the socket lives: $XDG_RUNTIME_DIR/kalvera-update.sock, or, when that is unset,
// /tmp/kalvera-update-<uid>/kalvera-update.sock in a folder of mode 0700. The socket is 0600.
// The window that answers WM_COPYDATA is found by its class and caption.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

enum TRemoteCommand : uint32_t {
    rcSetFile = 0,
    rcSelectPortAndDevice = 1,
    rcCheckFile = 2,
    rcStart = 3,
    rcConfirm = 4,
    rcSelectInData = 5,  // WM_COPYDATA only: command 1 with its argument as data (see above)
    rcQueryState = 100,
    rcQueryButtons = 101,
    rcQueryOutcome = 102,
};

constexpr uint32_t RemoteMaxPath = 4096;
constexpr uint32_t RemoteRejected = 0xFFFFFFFFu;
constexpr uint32_t RemoteBusy = 3;
constexpr uint32_t RemoteNoOutcome = 255;
constexpr size_t RemoteHeaderSize = 12;
constexpr size_t RemoteMaxRequest = RemoteHeaderSize + RemoteMaxPath + 1;

struct TRemoteRequest {
    uint32_t Command = 0;
    uint32_t Argument = 0;
    std::string Path;
};

enum TRemoteParse { rpIncomplete, rpComplete, rpInvalid };

inline uint32_t ReadU32Le(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

inline void AppendU32Le(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// Reads one request from the bytes received so far.
inline TRemoteParse ParseRemoteRequest(const std::vector<uint8_t>& bytes, TRemoteRequest& out) {
    if (bytes.size() < RemoteHeaderSize) return rpIncomplete;
    const uint32_t length = ReadU32Le(&bytes[8]);
    if (length > RemoteMaxPath + 1) return rpInvalid;
    if (bytes.size() < RemoteHeaderSize + length) return rpIncomplete;
    if (bytes.size() > RemoteHeaderSize + length) return rpInvalid;
    if (length > 0 && bytes.back() != 0) return rpInvalid;
    out.Command = ReadU32Le(&bytes[0]);
    out.Argument = ReadU32Le(&bytes[4]);
    // Up to the first NUL, as the classic string argument was read.
    const char* path = reinterpret_cast<const char*>(bytes.data() + RemoteHeaderSize);
    out.Path = length > 0 ? std::string(path) : std::string();
    return rpComplete;
}

inline std::vector<uint8_t> EncodeRemoteRequest(const TRemoteRequest& request, bool withPath) {
    std::vector<uint8_t> out;
    AppendU32Le(out, request.Command);
    AppendU32Le(out, request.Argument);
    AppendU32Le(out, withPath ? uint32_t(request.Path.size() + 1) : 0);
    if (withPath) {
        out.insert(out.end(), request.Path.begin(), request.Path.end());
        out.push_back(0);
    }
    return out;
}

enum TRemoteArgument : uint8_t {
    raNone,
    raPath,        // a file path: the socket's path bytes, WM_COPYDATA's lpData
    raPortAndKind  // port number << 16 | device kind: the socket's argument, WM_COPYDATA's cbData
                   // (or the data of rcSelectInData)
};

struct TRemoteCommandInfo {
    TRemoteCommand Code;
    const char* Name;  // kalvera-remote's word for it
    TRemoteArgument Argument;
    const char* Reply;  // what the result means, as kalvera-remote --help says it
};

inline constexpr TRemoteCommandInfo RemoteCommands[] = {
    {rcSetFile, "set-file", raPath, "name the firmware file (result 0; check it with 'check')"},
    {rcSelectPortAndDevice, "select", raPortAndKind,
     "choose port COM<PORT> and device kind KIND\n"
     "(0 done, 1 no such port, 2 kind not in the catalogue)\n"
     "choosing a model empties the file name: select first, then set-file"},
    {rcCheckFile, "check", raNone,
     "load and check the named file (0 valid, 1 not)\n"
     "set-file, select and check answer 3 during a run: nothing changed"},
    {rcStart, "start", raNone, "press \"Записать\" (0 started, 1 refused: a run is under way)"},
    {rcConfirm, "update", raNone,
     "press \"Обновить\" at the update decision (0 pressed, 1 no decision\nwaits for it)"},
    {rcQueryState, "state", raNone, "the run state (0 idle, 1 wake ... 4 identified ... 8 reset)"},
    {rcQueryButtons, "buttons", raNone,
     "1 + 2 + 4: \"Записать\" enabled, it reads \"Обновить\", \"Отменить\" shown"},
    {rcQueryOutcome, "outcome", raNone,
     "how the last finished run ended, as kalvera-flash's exit status:\n"
     "0 written, 2 file refused, 3 port failed, 4 no answer, 5 wrong device\n"
     "or file, 6 nothing written, 7 write failed, 130 interrupted;\n"
     "255: no run has ended yet"},
};

// The command kalvera-remote calls name; null when there is none.
inline const TRemoteCommandInfo* FindRemoteCommand(std::string_view name) {
    for (const TRemoteCommandInfo& info : RemoteCommands)
        if (name == info.Name) return &info;
    return nullptr;
}

// What command code takes; raNone for codes outside the table.
inline TRemoteArgument RemoteArgumentOf(uint32_t code) {
    for (const TRemoteCommandInfo& info : RemoteCommands)
        if (info.Code == code) return info.Argument;
    return raNone;
}

// WM_COPYDATA's three fields without Windows types. Bytes is what lpData points to (empty: lpData
// is null); for a path it is already in the ANSI code page, its NUL included.
struct TCopyData {
    uint32_t Data = 0;  // dwData
    uint32_t Size = 0;  // cbData
    std::vector<uint8_t> Bytes;
};

// The request as kalvera-remote sends it in WM_COPYDATA; request.Path must already be in the ANSI
// code page.
inline TCopyData EncodeCopyData(const TRemoteRequest& request) {
    TCopyData out;
    out.Data = request.Command;
    switch (RemoteArgumentOf(request.Command)) {
        case raPath:
            out.Bytes.assign(request.Path.begin(), request.Path.end());
            out.Bytes.push_back(0);
            out.Size = uint32_t(out.Bytes.size());
            break;
        case raPortAndKind:
            out.Data = rcSelectInData;
            AppendU32Le(out.Bytes, request.Argument);
            out.Size = uint32_t(out.Bytes.size());
            break;
        case raNone: break;
    }
    return out;
}

// Reads WM_COPYDATA's fields; bytes is lpData, read only for a path or rcSelectInData, and then
// at most size bytes. A path is the size bytes, up to a NUL among them: senders that count the
// NUL and senders that do not are both understood. False for a malformed message: a path
// without bytes or longer than RemoteMaxPath; rcSelectInData without its 4 bytes. out.Path
// keeps the ANSI bytes.
inline bool ParseCopyData(uint32_t data, uint32_t size, const void* bytes, TRemoteRequest& out) {
    out = {data, 0, {}};
    if (data == rcSelectInData) {
        if (bytes == nullptr || size != 4) return false;
        out = {rcSelectPortAndDevice, ReadU32Le(static_cast<const uint8_t*>(bytes)), {}};
        return true;
    }
    switch (RemoteArgumentOf(data)) {
        case raPath: {
            if (bytes == nullptr || size == 0 || size > RemoteMaxPath + 1) return false;
            const auto* text = static_cast<const char*>(bytes);
            const size_t length = std::min<size_t>(std::string_view(text, size).find('\0'), size);
            if (length > RemoteMaxPath) return false;
            out.Path.assign(text, length);
            return true;
        }
        case raPortAndKind: out.Argument = size; return true;
        case raNone: return true;
    }
    return true;
}

// How one request to the running program went, on either carrier.
enum TRemoteExchange : uint8_t {
    rxAnswered,    // result holds the reply
    rxNotRunning,  // nobody listens (or the folder is missing, or no window has the caption)
    rxRefused,     // nothing was sent: the other end is not this user's, or the path cannot travel
    rxNoReply      // sent, but no whole reply came within the wait
};

}  // namespace kv
