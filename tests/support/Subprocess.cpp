/*
 * Starts programs with posix_spawnp, both output streams on one descriptor, and collects their
 * exit with waitpid. RunProgram reads a pipe to its end and then waits; ChildProcess writes to a
 * log file and leaves the program running. In ChildProcess, pid_ above zero means a child not yet
 * reaped, and Running() and Stop() both reset it to -1 after reaping.
 */
#include "tests/support/Subprocess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/system/UniqueFd.h"

extern char** environ;

namespace trekvoz::testing {

namespace {

// argv as posix_spawn takes it; the strings must outlive the call.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (std::string& text : strings) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Our environment with `added` put in, replacing a variable of the same name.
std::vector<std::string> Environment(const std::vector<std::string>& added) {
    std::vector<std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        // The name keeps its "=", so an added "HOMEDIR=x" doesn't push out our "HOME=/root".
        const std::string name = variable.substr(0, variable.find('=') + 1);
        if (std::ranges::none_of(
                added, [&name](const std::string& other) { return other.starts_with(name); }))
            variables.push_back(variable);
    }
    variables.insert(variables.end(), added.begin(), added.end());
    return variables;
}

// Starts the program with stdout and stderr on `outputFd`; -1 when it can't be started.
pid_t Spawn(const std::vector<std::string>& argv, int outputFd,
            const std::vector<std::string>& environment) {
    std::vector<std::string> args = argv;
    std::vector<std::string> variables = Environment(environment);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(variables);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The callers open outputFd close-on-exec; the copies made here don't inherit that flag, so
    // the program keeps just its stdout and stderr.
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawnp returns the error number itself instead of setting errno.
    return failed == 0 ? pid : -1;
}

std::optional<int> WaitFor(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return std::nullopt;
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

}  // namespace

std::optional<int> RunProgram(const std::vector<std::string>& argv, std::string* output) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    platform::UniqueFd readEnd(ends[0]);
    platform::UniqueFd writeEnd(ends[1]);
    const pid_t pid = Spawn(argv, writeEnd.get(), {});
    // Our own write end must go before reading: while it is open, read() never reports the end of
    // the pipe and the loop below would hang.
    writeEnd = platform::UniqueFd();
    if (pid < 0) return std::nullopt;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(readEnd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        // Read even when nobody wants the output, as a program that fills the pipe would block and
        // never end.
        if (output != nullptr) output->append(buffer, static_cast<std::size_t>(got));
    }
    return WaitFor(pid);
}

bool WaitUntil(const std::function<bool()>& ready, const std::function<bool()>& running) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (running() && std::chrono::steady_clock::now() < deadline) {
        if (ready()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look, for a program that got ready during the last sleep or just before it ended.
    return ready();
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, const std::string& logFile,
                           const std::vector<std::string>& environment) {
    // Our descriptor closes with the constructor; the program writes on through its own copies.
    const platform::UniqueFd log(
        open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (log.valid()) pid_ = Spawn(argv, log.get(), environment);
}

ChildProcess::~ChildProcess() {
    if (Running()) Stop(SIGKILL);
}

bool ChildProcess::Running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return true;
    // Once reaped, the number may be given to another process, which a later Stop() must not
    // signal.
    pid_ = -1;
    return false;
}

void ChildProcess::Stop(int signal) {
    if (pid_ <= 0) return;
    kill(pid_, signal);
    (void)WaitFor(pid_);
    pid_ = -1;
}

}  // namespace trekvoz::testing
