#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/Dialogs.h"

namespace trekvoz::bench {

// Prints the reason and ends the program: a benchmark that cannot measure has nothing to say.
[[noreturn]] void Fail(const std::string& reason);

// A fresh folder under `root`, removed with everything in it. Refuses a memory file system,
// where a flush costs nothing and the figures would mean little.
class WorkDir final {
  public:
    WorkDir(const std::filesystem::path& root, std::string_view tag);
    WorkDir(const WorkDir&) = delete;
    WorkDir& operator=(const WorkDir&) = delete;
    ~WorkDir();

    const std::filesystem::path& path() const { return path_; }
    // The file system type that statfs reports for the folder.
    const std::string& fileSystem() const { return fileSystem_; }

  private:
    std::filesystem::path path_;
    std::string fileSystem_;
};

// Dialogs that give fixed answers and keep every message shown.
class BenchDialogs final : public platform::Dialogs {
  public:
    std::optional<std::string> openFileAnswer;
    std::optional<std::string> directoryAnswer;
    bool confirmAnswer = false;  // what every confirm() answers
    std::vector<std::string> messages;

    std::optional<std::string> openFile(const std::string&, const std::string&) override {
        return openFileAnswer;
    }
    std::optional<std::string> selectDirectory(const std::string&, const std::string&) override {
        return directoryAnswer;
    }
    void showMessage(const std::string& text, const std::string&) override {
        messages.push_back(text);
    }
    void messageBox(const std::string& text) override { messages.push_back(text); }
    bool question(const std::string& text, const std::string&, const std::string&) override {
        messages.push_back(text);
        return false;
    }
    bool confirm(const std::string& text, const std::string&, const std::string&,
                 const std::string&) override {
        messages.push_back(text);
        return confirmAnswer;
    }
};

// Wall-clock seconds that `work` takes.
double SecondsOf(const std::function<void()>& work);

struct Summary {
    double best = 0;
    double median = 0;
    // Half the distance between the first and the third quartile, as a share of the median:
    // the middle half of the runs lies within median * (1 +- spread).
    double spread = 0;
};
Summary Summarize(std::vector<double> values);

// Peak resident set size of this process so far, in MB.
double PeakRssMB();
// The high-water mark of this process's own memory map (VmHWM), in MB: unlike PeakRssMB, it
// starts afresh at exec, not from the size of the parent that spawned it.
double MemoryHighWaterMB();
// Starts the high-water mark afresh at what the process holds now (/proc/self/clear_refs), so
// that one step's peak can be told apart from the steps before.
void ResetMemoryHighWater();

// Flushes everything pending on the file system that holds `path`.
void SyncFileSystem(const std::filesystem::path& path);

// Runs a program found on PATH and waits for it; fails unless it exits with 0.
void RunProgram(const std::vector<std::string>& argv);

// Starts this program again with `args` (args[0] its name) and returns what it printed; fails
// unless it exits with 0.
std::string RunThisProgram(const std::vector<std::string>& args);

void WriteFile(const std::filesystem::path& path, std::string_view bytes);

// cp of the files into `destination`, then sync -f of that folder.
void CopyAndSync(const std::vector<std::filesystem::path>& files,
                 const std::filesystem::path& destination);

// Drops the file's cached pages (dd iflag=nocache count=0), so that the next read reaches its
// device, as a careful user does before comparing a copy.
void DropCachedPages(const std::filesystem::path& file);

// What a careful user does by hand: CopyAndSync, each copy's and source's cached pages
// dropped, then cmp of every file, so that the comparison reads the destination.
void CopyAndCompare(const std::vector<std::filesystem::path>& files,
                    const std::filesystem::path& destination);

// Removes a destination and flushes that away too, so no run pays for the one before.
void Drop(const std::filesystem::path& destination, const std::filesystem::path& root);

// Each of `ways` once, followed by `after`, starting at way `run` (modulo their number), so
// that the order within each run rotates from run to run.
void InTurns(int run, const std::vector<std::function<void()>>& ways,
             const std::function<void()>& after);

}  // namespace trekvoz::bench
