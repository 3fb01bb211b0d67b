/*
 * Forks, drops root in the child and folds the child's end into one optional number.
 */
#include "tests/support/Unprivileged.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

namespace trekvoz::testing {

namespace {

// Kept apart from the body's results: a body returning 126 would read as nothing.
constexpr int kCannotDrop = 126;
constexpr uid_t kNobody = 65534;

}  // namespace

std::optional<int> RunUnprivileged(const std::function<int()>& body) {
    const pid_t child = fork();
    if (child < 0) return std::nullopt;
    if (child == 0) {
        // Groups go first, since after setuid the child may no longer change them.
        if (geteuid() == 0 &&
            (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(kCannotDrop);
        // _exit: the child must not run the parent's test teardown or atexit handlers.
        _exit(body());
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    // A child ended by SIGKILL gives -9.
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    if (WEXITSTATUS(status) == kCannotDrop) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace trekvoz::testing
