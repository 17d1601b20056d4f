/*
 * Accepts connections on a Unix socket and carries each through one request. A connection gathers
 * bytes until the parser finds them complete or invalid; a complete request goes to Answer, which
 * runs the handler, sends the result and drops the connection. Timeouts, senders that leave early
 * and evictions end in Drop as well. FConnections holds the connections not yet dropped, and
 * everything runs on the event loop, so there are no locks.
 */
#include "app/ui/RemoteServer.h"

#include "app/engine/posix/RemoteSocket.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace kv {

// One accepted connection: collects its one request without blocking.
class TRemoteConnection : public QObject {
public:
    TRemoteConnection(TRemoteServer& server, int fd) : FServer(server), FFd(fd) {
        FNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(FNotifier, &QSocketNotifier::activated, this, [this] { Receive(); });
        FIdle = new QTimer(this);
        FIdle->setSingleShot(true);
        connect(FIdle, &QTimer::timeout, this, [this] { FServer.Drop(this); });
        // Arriving bytes do not restart the timer, so the limit covers the whole request and not
        // the gaps within it.
        FIdle->start(TRemoteServer::IdleTimeoutMs);
    }
    ~TRemoteConnection() override { close(FFd); }

    void Stop() {
        FNotifier->setEnabled(false);
        FIdle->stop();
    }
    // Called before the handler, which may run a nested event loop: without the stop, that loop
    // could read from this connection again or time it out.
    void MarkAnswering() {
        Stop();
        FAnswering = true;
    }
    bool Answering() const { return FAnswering; }

    // The result travels low byte first, so 1 is sent as 01 00 00 00. MSG_NOSIGNAL keeps a
    // vanished peer from raising SIGPIPE.
    void Reply(uint32_t result) {
        std::vector<uint8_t> bytes;
        AppendU32Le(bytes, result);
        // Four bytes into an empty socket buffer; a peer that has gone simply misses them.
        const ssize_t sent = send(FFd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        (void)sent;
    }

private:
    void Receive() {
        uint8_t chunk[1024];
        bool ended = false;  // the sender closed its side, or the connection broke
        while (!ended && FBuffer.size() <= RemoteMaxRequest) {
            // One byte more than the largest request is allowed in, so the parser can see that
            // there is too much. Room is at least 1 here, so a recv of 0 means the sender closed
            // its side.
            const size_t room = RemoteMaxRequest + 1 - FBuffer.size();
            const ssize_t n = recv(FFd, chunk, std::min(sizeof chunk, room), MSG_DONTWAIT);
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) ended = true;
            else FBuffer.insert(FBuffer.end(), chunk, chunk + n);
        }
        TRemoteRequest request;
        // Parsed even after the end was seen, since a sender may write its whole request and close
        // at once. An incomplete one stays in FBuffer for the next wake-up.
        switch (ParseRemoteRequest(FBuffer, request)) {
            case rpIncomplete:
                if (ended) FServer.Drop(this);  // gone before a whole request
                return;
            case rpInvalid:
                Reply(RemoteRejected);
                return FServer.Drop(this);
            case rpComplete: return FServer.Answer(this, request);
        }
    }

    TRemoteServer& FServer;
    int FFd;
    QSocketNotifier* FNotifier;
    QTimer* FIdle;
    std::vector<uint8_t> FBuffer;
    bool FAnswering = false;
};

namespace {

// Reads errno, so it has to run before a cleanup call such as close can change it.
bool Fail(std::string& error, const std::string& what) {
    error = what + ": " + std::strerror(errno);
    return false;
}

bool FillAddress(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too: with Linux's 108-byte sun_path the longest path is 107
    // characters.
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// True when a server answers at path.
bool SomeoneListens(const std::string& path) {
    const int probe = ConnectRemoteSocket(path);
    if (probe >= 0) close(probe);
    return probe >= 0;
}

bool SameUser(int fd) {
    // A peer whose user cannot be determined counts as another user.
    const std::optional<uid_t> peer = PeerUid(fd);
    return peer && *peer == geteuid();
}

}  // namespace

bool PrepareSocketFolder(const std::string& folder, std::string& error) {
    // A folder that already exists is no failure here; the check below decides whether it will do.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return Fail(error, "cannot create " + folder);
    error = SocketFolderProblem(folder);
    return error.empty();
}

TRemoteServer::TRemoteServer(THandler handler) : FHandler(std::move(handler)) {}

TRemoteServer::~TRemoteServer() {
    for (auto* connection : FConnections) delete connection;
    // Only a server that got as far as listening removes the socket file, so a failed Listen does
    // not delete another instance's.
    if (FListenFd < 0) return;
    close(FListenFd);
    unlink(FPath.c_str());
}

bool TRemoteServer::Listen(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!FillAddress(path, address)) {
        error = "socket path too long: " + path;
        return false;
    }
    struct stat info {};
    // lstat does not follow symbolic links, so a link at the path is refused even when it points
    // to a socket.
    if (lstat(path.c_str(), &info) == 0) {
        if (!S_ISSOCK(info.st_mode)) {
            error = path + " exists and is not a socket";
            return false;
        }
        if (SomeoneListens(path)) {
            error = "another instance listens at " + path;
            return false;
        }
        unlink(path.c_str());  // left by an instance that ended without cleaning up
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Fail(error, "socket");
    // The mask removes 0177 from 0777, which leaves 0600. It applies to the whole process, so the
    // old one is restored right after bind.
    const mode_t mask = umask(0177);  // the socket is born 0600
    const int bound = bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    umask(mask);
    if (bound != 0 || listen(fd, SOMAXCONN) != 0) {
        Fail(error, "cannot listen at " + path);
        close(fd);
        return false;
    }
    FListenFd = fd;
    FPath = path;
    FNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] { Accept(); });
    return true;
}

void TRemoteServer::Accept() {
    // A bounded number per wake-up, so a flood of connections cannot hold the window.
    for (int i = 0; i < 32; ++i) {
        const int fd = accept4(FListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        // Usually nothing more is waiting. Connections left over after 32 rounds make the notifier
        // fire again.
        if (fd < 0) return;
        if (!SameUser(fd)) {
            close(fd);
            continue;
        }
        if (FConnections.size() >= MaxConnections) DropOldestWaiting();
        FConnections.push_back(new TRemoteConnection(*this, fd));
    }
}

// Not one being answered: its handler is still on the stack.
void TRemoteServer::DropOldestWaiting() {
    // The list is in order of arrival, so the first one not being answered is the oldest. The loop
    // must end with the Drop, because its erase invalidates the iterators.
    for (TRemoteConnection* connection : FConnections)
        if (!connection->Answering()) return Drop(connection);
}

void TRemoteServer::Answer(TRemoteConnection* connection, const TRemoteRequest& request) {
    connection->MarkAnswering();
    if (OnAnswering) OnAnswering();
    // The request lives in the caller's frame and the connection is still listed, so both last
    // through a nested loop. Without a handler the result is 0.
    const uint32_t result = FHandler ? FHandler(request) : 0;
    connection->Reply(result);
    Drop(connection);
    if (OnAnswered) OnAnswered();
}

// Deferred: a connection is dropped from inside its own notifier's or timer's signal.
void TRemoteServer::Drop(TRemoteConnection* connection) {
    const auto found = std::find(FConnections.begin(), FConnections.end(), connection);
    // A second Drop of the same connection finds nothing and does no harm.
    if (found == FConnections.end()) return;
    FConnections.erase(found);
    // Deletion waits for the event loop, so the notifier and timer are silenced now and cannot
    // fire in between.
    connection->Stop();
    connection->deleteLater();
}

}  // namespace kv
