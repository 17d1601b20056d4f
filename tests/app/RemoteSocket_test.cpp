// The remote-control client sends nothing until it knows it talks to its own user's program:
// the socket's folder must be this user's and closed to others, and the server must run as this
// user. Another local user who made the fallback folder in /tmp first, or who answers at the
// socket, learns nothing.
#include "app/engine/posix/RemoteSocket.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

namespace kv {
namespace {

constexpr uid_t Nobody = 65534;

// A server at path in a child process, as uid: answers one connection with 0 ("done") and ends
// with the number of request bytes it received (255: it could not listen, or nobody came).
class TFakeServer {
public:
    TFakeServer(const std::string& path, uid_t uid) {
        int ready[2];
        if (pipe(ready) != 0) return;
        FPid = fork();
        if (FPid == 0) {
            close(ready[0]);
            _exit(Serve(path, uid, ready[1]));
        }
        close(ready[1]);
        char byte = 0;
        FListening = read(ready[0], &byte, 1) == 1;
        close(ready[0]);
    }
    ~TFakeServer() {
        if (FPid > 0) Received();
    }
    bool Listening() const { return FListening; }
    // Waits for the child: the bytes it received.
    int Received() {
        int status = 0;
        waitpid(FPid, &status, 0);
        FPid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 255;
    }

private:
    static int Serve(const std::string& path, uid_t uid, int ready) {
        if (uid != geteuid() && (setgroups(0, nullptr) != 0 || setgid(uid) != 0 || setuid(uid) != 0))
            return 255;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, path.c_str());
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        // The credentials a client sees are those of the listen call.
        if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 1) != 0)
            return 255;
        if (write(ready, "!", 1) != 1) return 255;
        pollfd wait{fd, POLLIN, 0};
        if (poll(&wait, 1, 1500) != 1) return 255;
        const int peer = accept(fd, nullptr, nullptr);
        int received = 0;
        char buffer[256];
        pollfd more{peer, POLLIN, 0};
        for (ssize_t n = 1; n > 0 && poll(&more, 1, 300) == 1;)
            if ((n = recv(peer, buffer, sizeof buffer, 0)) > 0) received += int(n);
        const uint8_t done[4] = {0, 0, 0, 0};
        send(peer, done, sizeof done, MSG_NOSIGNAL);
        return received > 254 ? 254 : received;
    }

    pid_t FPid = -1;
    bool FListening = false;
};

TEST(RemoteClient, TalksOnlyToItsOwnUsersProgramAndSaysWhyNot) {
    struct TCase {
        const char* Name;
        uid_t FolderOwner;   // the socket's folder belongs to
        mode_t FolderMode;
        uid_t ServerUser;    // the program at the socket runs as
        TRemoteExchange Outcome;
        const char* Reason;  // in the error text
    };
    const uid_t me = geteuid();
    const TCase cases[] = {
        {.Name = "this user's program", .FolderOwner = me, .FolderMode = 0700, .ServerUser = me,
         .Outcome = rxAnswered, .Reason = ""},
        {.Name = "folder open to others", .FolderOwner = me, .FolderMode = 0755, .ServerUser = me,
         .Outcome = rxRefused, .Reason = "is open to other users (mode 0755)"},
        {.Name = "folder made by another user", .FolderOwner = Nobody, .FolderMode = 0700,
         .ServerUser = Nobody, .Outcome = rxRefused, .Reason = "belongs to another user (uid 65534)"},
        {.Name = "program of another user", .FolderOwner = me, .FolderMode = 0700,
         .ServerUser = Nobody, .Outcome = rxRefused, .Reason = "runs as another user (uid 65534)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        if ((c.FolderOwner != me || c.ServerUser != me) && me != 0) {
            std::cout << "skipped, needs root to act as another user: " << c.Name << '\n';
            continue;
        }
        const test::TTempDir temp("kv-remote-client");
        const std::string folder = temp.File("run");
        const std::string path = folder + "/kalvera-update.sock";
        ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
        ASSERT_EQ(chmod(folder.c_str(), 0777), 0);  // until the server has made its socket
        chmod(temp.Path().c_str(), 0755);
        TFakeServer server(path, c.ServerUser);
        ASSERT_TRUE(server.Listening());
        ASSERT_EQ(chown(folder.c_str(), c.FolderOwner, gid_t(-1)), 0);
        ASSERT_EQ(chmod(folder.c_str(), c.FolderMode), 0);

        uint32_t result = 77;
        std::string error;
        EXPECT_EQ(ExchangeRemoteRequest(path, {rcSetFile, 0, "/home/ivan/секрет.dat"}, true, 5000,
                                        result, error),
                  c.Outcome);
        EXPECT_NE(error.find(c.Reason), std::string::npos) << error;
        if (c.Outcome == rxAnswered) {
            EXPECT_EQ(result, 0u);
            EXPECT_GT(server.Received(), 12);
        } else {
            EXPECT_EQ(result, 77u);
            EXPECT_EQ(error.rfind("nothing sent: ", 0), 0u) << error;
            // A refusal before connecting leaves the server waiting for nobody: it ends unasked.
            const int received = server.Received();
            EXPECT_TRUE(received == 0 || received == 255) << received << " bytes reached it";
        }
    }
}

// The window says "another copy holds the remote control" only for a copy of its own user.
TEST(RemoteClient, OnlyAProgramOfThisUserCountsAsAnotherInstance) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    for (const uid_t user : {geteuid(), Nobody}) {
        SCOPED_TRACE(user);
        const test::TTempDir temp("kv-remote-client");
        chmod(temp.Path().c_str(), 0777);
        const std::string path = temp.File("kalvera-update.sock");
        TFakeServer server(path, user);
        ASSERT_TRUE(server.Listening());
        EXPECT_EQ(SameUserListens(path), user == geteuid());
    }
}

TEST(RemoteClient, AMissingFolderMeansTheProgramIsNotRunning) {
    const test::TTempDir temp("kv-remote-client");
    uint32_t result = 0;
    std::string error;
    EXPECT_EQ(ExchangeRemoteRequest(temp.File("none/kalvera-update.sock"), {rcQueryState, 0, {}},
                                    false, 1000, result, error),
              rxNotRunning);
    EXPECT_NE(error.find("not running"), std::string::npos) << error;
}

}  // namespace
}  // namespace kv
