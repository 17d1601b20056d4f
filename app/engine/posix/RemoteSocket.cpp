#include "app/engine/posix/RemoteSocket.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv {

namespace {

bool SendAll(int fd, const std::vector<uint8_t>& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool ReceiveReply(int fd, int waitMs, uint32_t& result) {
    uint8_t reply[4];
    size_t got = 0;
    while (got < sizeof reply) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = poll(&wait, 1, waitMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = recv(fd, reply + got, sizeof reply - got, 0);
        if (n <= 0) return false;
        got += size_t(n);
    }
    result = ReadU32Le(reply);
    return true;
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(mode & 07777));
    return text;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

}  // namespace

std::string SocketFolderProblem(const std::string& folder) {
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) return folder + ": " + std::strerror(errno);
    if (!S_ISDIR(info.st_mode)) return folder + " is not a folder";
    if (info.st_uid != geteuid())
        return folder + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
    if ((info.st_mode & 077) != 0)
        return folder + " is open to other users (mode " + Octal(info.st_mode) + ")";
    return {};
}

std::optional<uid_t> PeerUid(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) return std::nullopt;
    return peer.uid;
}

int ConnectRemoteSocket(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        errno = ENAMETOOLONG;
        return -1;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int saved = errno;
        close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

TRemoteExchange ExchangeRemoteRequest(const std::string& path, const TRemoteRequest& request,
                                      bool withPath, int replyWaitMs, uint32_t& result,
                                      std::string& error) {
    const std::string folder = FolderOf(path);
    struct stat info {};
    if (lstat(folder.c_str(), &info) != 0) {
        error = "Kalvera Update is not running (" + folder + ": " + std::strerror(errno) + ")";
        return rxNotRunning;
    }
    if (const std::string problem = SocketFolderProblem(folder); !problem.empty()) {
        error = "nothing sent: " + problem;
        return rxRefused;
    }
    const int fd = ConnectRemoteSocket(path);
    if (fd < 0) {
        error = "Kalvera Update is not running (" + path + ": " + std::strerror(errno) + ")";
        return rxNotRunning;
    }
    const std::optional<uid_t> peer = PeerUid(fd);
    if (!peer || *peer != geteuid()) {
        close(fd);
        error = "nothing sent: the program at " + path + " runs as another user" +
                (peer ? " (uid " + std::to_string(*peer) + ")" : std::string());
        return rxRefused;
    }
    const bool answered = SendAll(fd, EncodeRemoteRequest(request, withPath)) &&
                          ReceiveReply(fd, replyWaitMs, result);
    close(fd);
    if (!answered) error = "no reply from Kalvera Update";
    return answered ? rxAnswered : rxNoReply;
}

bool SameUserListens(const std::string& path) {
    const int fd = ConnectRemoteSocket(path);
    if (fd < 0) return false;
    const std::optional<uid_t> peer = PeerUid(fd);
    close(fd);
    return peer && *peer == geteuid();
}

}  // namespace kv
