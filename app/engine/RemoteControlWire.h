#pragma once
// The remote-control messages as they travel over the program's Unix-domain socket, shared by
// the program (server) and kalvera-remote (client). Header only: the client links no engine.
//
// One connection carries one message and its reply.
//   request: u32 command, u32 argument, u32 path length L (bytes, the terminating NUL included;
//            0 when there is no path), then L path bytes (UTF-8, the last one NUL)
//   reply:   u32 result
// All numbers little-endian. A path is at most RemoteMaxPath bytes before its NUL. A request
// that breaks these rules is answered with RemoteRejected and the connection closed; a
// connection from another user is closed unanswered.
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

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kv {

enum TRemoteCommand : uint32_t {
    rcSetFile = 0,
    rcSelectPortAndDevice = 1,
    rcCheckFile = 2,
    rcStart = 3,
    rcConfirm = 4,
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

}  // namespace kv
