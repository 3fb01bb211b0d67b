#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace trekvoz::testing {

// Runs a program (looked up on PATH) to its end. Its exit status, or nothing when it could not
// be started or was killed; what it wrote to stdout and stderr goes to `output` when given.
std::optional<int> RunProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// Waits up to 10 s for `ready()` while `running()` holds, as for a program in the background
// to get ready; whether it did.
bool WaitUntil(const std::function<bool()>& ready, const std::function<bool()>& running);

// A program running in the background with stdout and stderr in `logFile`, and `environment`
// ("NAME=value") added to ours. Killed and waited for when the object goes.
class ChildProcess final {
  public:
    ChildProcess(const std::vector<std::string>& argv, const std::string& logFile,
                 const std::vector<std::string>& environment = {});
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Whether it is still running; reaps it once it has ended.
    bool Running();
    // Sends `signal` and waits for the end.
    void Stop(int signal);

  private:
    pid_t pid_ = -1;
};

}  // namespace trekvoz::testing
