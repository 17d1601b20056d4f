#pragma once
// TRemoteServer: the program's remote-control socket (a Unix-domain stream socket on the Qt
// loop, wire format in app/engine/RemoteControlWire.h). Each accepted connection carries one
// request; the request goes to the handler and its result back to the sender, then the
// connection is closed.
//
// Safety: the socket is mode 0600 (in a 0700 folder when it is not in $XDG_RUNTIME_DIR); a
// connection from another user is closed unanswered (SO_PEERCRED). A live socket of another
// instance is never taken over; a stale one (nobody listening) is replaced. Reads never block:
// a malformed request is answered with RemoteRejected, and a request is read only up to its
// largest legal size.
//
// Under load: requests are tiny and answered at once, so every connection is accepted. The
// listen backlog holds a burst; a sender that has not sent a whole request after IdleTimeoutMs
// is dropped; and when MaxConnections wait at once, the one that has waited longest is dropped
// to make room, so idle connections never keep a script's queries out.
//
// Threading: UI thread only. The handler may run nested event loops (message boxes, the
// engine's waits), and other connections are served inside them; the connection being answered
// is left alone meanwhile.

#include "app/engine/RemoteControlWire.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

class QSocketNotifier;

namespace kv {

class TRemoteConnection;

class TRemoteServer : public QObject {
public:
    using THandler = std::function<uint32_t(const TRemoteRequest&)>;
    static constexpr int MaxConnections = 64;
    static constexpr int IdleTimeoutMs = 500;

    explicit TRemoteServer(THandler handler);
    ~TRemoteServer() override;

    // Listens at path. False, with the reason in error, when it cannot (another instance is
    // listening there, the folder is not private, ...).
    bool Listen(const std::string& path, std::string& error);
    const std::string& Path() const { return FPath; }
    size_t ConnectionCount() const { return FConnections.size(); }

    // Around each request the handler answers: OnAnswering before the handler runs, OnAnswered
    // once the reply is on its way, so work the handler raised (a box) can wait until the sender
    // has its answer. Both are called equally often, nested when requests are.
    std::function<void()> OnAnswering;
    std::function<void()> OnAnswered;

private:
    friend class TRemoteConnection;
    void Accept();
    void Answer(TRemoteConnection* connection, const TRemoteRequest& request);
    void Drop(TRemoteConnection* connection);
    void DropOldestWaiting();

    THandler FHandler;
    int FListenFd = -1;
    std::string FPath;
    QSocketNotifier* FNotifier = nullptr;
    std::vector<TRemoteConnection*> FConnections;  // in the order they came
};

// Makes the socket's folder when it is the per-user fallback, and checks that it belongs to this
// user and is closed to others. False, with the reason, when it is not safe to use.
bool PrepareSocketFolder(const std::string& folder, std::string& error);

}  // namespace kv
