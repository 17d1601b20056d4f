// The remote-control socket: one request and its reply per connection, private to the user,
// never blocked or stopped by what a client sends.
#include "app/ui/QtMessageBox.h"
#include "app/ui/RemoteServer.h"
#include "tests/support/TempDir.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <optional>
#include <thread>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv {
namespace {

int Connect(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, path.c_str());
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    timeval limit{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return fd;
}

// Sends bytes (optionally shutting the sending side), then reads the reply: nullopt when the
// server closed without one.
std::optional<uint32_t> Talk(const std::string& path, const std::vector<uint8_t>& bytes,
                             bool shutAfterSend) {
    const int fd = Connect(path);
    if (fd < 0) return std::nullopt;
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (shutAfterSend) shutdown(fd, SHUT_WR);
    uint8_t reply[4];
    size_t got = 0;
    ssize_t n = 1;
    while (got < 4 && (n = recv(fd, reply + got, 4 - got, 0)) > 0) got += size_t(n);
    close(fd);
    if (got < 4) return std::nullopt;
    return ReadU32Le(reply);
}

class RemoteServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Folder = FTemp.Path();
        Path = Folder + "/kalvera-update.sock";
        Server = std::make_unique<TRemoteServer>([this](const TRemoteRequest& r) {
            Requests.push_back(r);
            return r.Command == 1 ? (r.Argument >> 16) : 7u;
        });
        std::string error;
        ASSERT_TRUE(Server->Listen(Path, error)) << error;
    }
    void TearDown() override {
        Server.reset();
    }

    // Runs the client on a thread while the Qt loop serves it.
    template <class F>
    auto Serve(F client) {
        std::atomic<bool> done = false;
        decltype(client()) result{};
        std::thread thread([&] {
            result = client();
            done = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        thread.join();
        QCoreApplication::processEvents();
        return result;
    }

    std::optional<uint32_t> Ask(const std::vector<uint8_t>& bytes, bool shut = false) {
        return Serve([&] { return Talk(Path, bytes, shut); });
    }

    test::TTempDir FTemp{"kv-remote"};
    std::string Folder, Path;
    std::vector<TRemoteRequest> Requests;
    std::unique_ptr<TRemoteServer> Server;
};

std::vector<uint8_t> Raw(uint32_t command, uint32_t argument, uint32_t length,
                         const std::vector<uint8_t>& tail = {}) {
    std::vector<uint8_t> bytes;
    AppendU32Le(bytes, command);
    AppendU32Le(bytes, argument);
    AppendU32Le(bytes, length);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

TEST_F(RemoteServerTest, AnswersOneRequestPerConnectionOnAPrivateSocket) {
    EXPECT_EQ(Ask(EncodeRemoteRequest({1, (3 << 16) | 7, {}}, false)), 3u);
    EXPECT_EQ(Ask(EncodeRemoteRequest({0, 0, "/tmp/прошивка.dat"}, true)), 7u);
    ASSERT_EQ(Requests.size(), 2u);
    EXPECT_EQ(Requests[1].Path, "/tmp/прошивка.dat");
    struct stat info {};
    ASSERT_EQ(stat(Path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(Server->ConnectionCount(), 0u);
}

TEST_F(RemoteServerTest, BadRequestsAreRefusedWithoutReachingTheHandler) {
    const std::vector<uint8_t> longPath(RemoteMaxPath + 1, 'a');
    const struct {
        const char* Name;
        std::vector<uint8_t> Bytes;
        std::optional<uint32_t> Reply;
    } cases[] = {
        {"truncated header, then end", {1, 0, 0}, std::nullopt},
        {"truncated path, then end", Raw(0, 0, 10, {'a', 'b'}), std::nullopt},
        {"path without NUL", Raw(0, 0, 2, {'a', 'b'}), RemoteRejected},
        {"path over 4096 bytes", Raw(0, 0, RemoteMaxPath + 2, longPath), RemoteRejected},
        {"huge length field", Raw(0, 0, 0xFFFFFFFF), RemoteRejected},
        {"two requests in one", Raw(3, 0, 0, Raw(3, 0, 0)), RemoteRejected},
    };
    for (const auto& c : cases) EXPECT_EQ(Ask(c.Bytes, true), c.Reply) << c.Name;
    EXPECT_TRUE(Requests.empty());
    EXPECT_EQ(Ask(Raw(9, 0, 0)), 7u) << "the server still answers";
}

TEST_F(RemoteServerTest, SilentClientsAreDroppedAndAFloodIsBounded) {
    // Connected from a thread: past the listen backlog a connect waits for the server.
    const std::vector<int> silent = Serve([this] {
        std::vector<int> fds;
        for (int i = 0; i < 3 * TRemoteServer::MaxConnections; ++i) fds.push_back(Connect(Path));
        return fds;
    });
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_LE(Server->ConnectionCount(), size_t(TRemoteServer::MaxConnections));
    QElapsedTimer clock;
    clock.start();
    while (Server->ConnectionCount() > 0 && clock.elapsed() < TRemoteServer::IdleTimeoutMs + 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(Server->ConnectionCount(), 0u);
    for (int fd : silent) close(fd);

    const int answered = Serve([this] {
        int count = 0;
        for (int i = 0; i < 300; ++i) count += Talk(Path, Raw(1, uint32_t(i) << 16, 0), false) == uint32_t(i);
        return count;
    });
    EXPECT_EQ(answered, 300);
}

// A script running several queries at once gets every answer, also while other connections of
// the owner sit idle.
TEST_F(RemoteServerTest, ConcurrentQueriesAreAllAnsweredWhileIdleConnectionsAreHeldOpen) {
    const int answered = Serve([this] {
        std::vector<int> idle;
        for (int i = 0; i < 8; ++i) idle.push_back(Connect(Path));
        std::atomic<int> count = 0;
        std::vector<std::thread> threads;
        for (uint32_t t = 0; t < 50; ++t)
            threads.emplace_back([this, t, &count] {
                for (uint32_t i = 0; i < 20; ++i) {
                    const uint32_t port = t * 20 + i;
                    count += Talk(Path, Raw(1, port << 16, 0), false) == port;
                }
            });
        for (auto& thread : threads) thread.join();
        for (int fd : idle) close(fd);
        return count.load();
    });
    EXPECT_EQ(answered, 1000);
}

// A box on the screen runs its own loop (here one opened by a request, as a command's error box
// is): the socket goes on answering inside it.
TEST_F(RemoteServerTest, AnswersWhileAModalBoxIsOpen) {
    std::atomic<bool> boxOpen = false;
    std::atomic<int> answered = -1;
    TRemoteServer boxing([&](const TRemoteRequest& r) -> uint32_t {
        if (r.Command != 50) return r.Argument;
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"),
                        QStringLiteral("Ошибка открытия файла."), QMessageBox::Ok);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &box, [&] {
            boxOpen = true;
            if (answered >= 0) box.done(0);
        });
        poll.start(10);
        box.exec();
        return 0;
    });
    const std::string path = Folder + "/boxing.sock";
    std::string error;
    ASSERT_TRUE(boxing.Listen(path, error)) << error;
    const auto boxReply = Serve([&] {
        std::thread questions([&] {
            while (!boxOpen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
            int count = 0;
            for (uint32_t i = 0; i < 20; ++i) count += Talk(path, Raw(9, i, 0), false) == i;
            answered = count;
        });
        const auto reply = Talk(path, Raw(50, 0, 0), false);
        questions.join();
        return reply;
    });
    EXPECT_EQ(answered, 20);
    EXPECT_EQ(boxReply, 0u) << "the request that opened the box is answered when it closes";
}

// A command whose file is refused raises a box: the sender has its answer first, and only then
// does the box wait for a person (else the client gives up as if the program were not running).
TEST_F(RemoteServerTest, ABoxACommandRaisesIsShownAfterTheAnswer) {
    TQtMessageBoxes boxes(nullptr);
    TRemoteServer refusing([&](const TRemoteRequest&) {
        boxes.MessageBox({"Ошибка открытия файла.", "Ошибка", mbkError});
        return 0u;
    });
    refusing.OnAnswering = [&] { boxes.Hold(); };
    refusing.OnAnswered = [&] { boxes.Release(); };
    const std::string path = Folder + "/refusing.sock";
    std::string error;
    ASSERT_TRUE(refusing.Listen(path, error)) << error;

    std::atomic<bool> replied = false;
    bool shown = false, answeredFirst = false;
    QElapsedTimer open;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* box = QApplication::activeModalWidget();
        if (!box) return;
        if (!shown) open.start();
        shown = true;
        answeredFirst = replied;
        if (replied || open.elapsed() > 15000) box->close();  // the late case: do not hang
    });
    watch.start(10);
    const auto reply = Serve([&] {
        const auto answer = Talk(path, Raw(rcSetFile, 0, 0), false);
        replied = true;
        return answer;
    });
    EXPECT_EQ(reply, 0u);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(answeredFirst) << "the box waited before the answer was sent";
}

TEST_F(RemoteServerTest, LiveSocketIsNotStolenStaleOneIsReplaced) {
    TRemoteServer second([](const TRemoteRequest&) { return 0u; });
    std::string error;
    EXPECT_FALSE(second.Listen(Path, error));
    EXPECT_NE(error.find("another instance"), std::string::npos) << error;
    EXPECT_EQ(Ask(Raw(9, 0, 0)), 7u) << "the first one still serves";

    Server.reset();  // removes its socket
    // A socket left behind by a crashed instance: bound, never listening.
    const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, Path.c_str());
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    close(stale);
    EXPECT_TRUE(second.Listen(Path, error)) << error;

    const std::string plain = Folder + "/plain-file";
    { FILE* f = fopen(plain.c_str(), "w"); fclose(f); }
    TRemoteServer third([](const TRemoteRequest&) { return 0u; });
    EXPECT_FALSE(third.Listen(plain, error));
    EXPECT_TRUE(std::filesystem::is_regular_file(plain));
}

TEST_F(RemoteServerTest, ConnectionOfAnotherUserIsClosedUnanswered) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    chmod(Folder.c_str(), 0755);
    chmod(Path.c_str(), 0666);  // let the other user reach the uid check at all
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setuid(65534) != 0) _exit(2);
        _exit(Talk(Path, Raw(1, 5 << 16, 0), false).has_value() ? 1 : 0);
    }
    const int status = Serve([child] {
        int s = 0;
        waitpid(child, &s, 0);
        return s;
    });
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user got a reply";
    EXPECT_TRUE(Requests.empty());
}

TEST(SocketFolder, MustBePrivateToTheUser) {
    const test::TTempDir temp("kv-folder");
    const std::string fresh = temp.File("run");
    std::string error;
    EXPECT_TRUE(PrepareSocketFolder(fresh, error)) << error;
    chmod(fresh.c_str(), 0755);
    EXPECT_FALSE(PrepareSocketFolder(fresh, error));
}

}  // namespace
}  // namespace kv
