#pragma once
// RunAsOtherUser: runs a check in a child process as the unprivileged user "nobody" (when the
// test runs as root, which file permissions do not stop), else as the test's own user. Returns
// the check's result (0: it held), 98 when the user could not be changed, -1 when the child died.
// The files the check needs must be reachable by that user.

#include <functional>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kv::test {

inline int RunAsOtherUser(const std::function<int()>& check) {
    const pid_t child = fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(98);
        _exit(check());
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace kv::test
