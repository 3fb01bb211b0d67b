#include "bench/BenchSupport.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <system_error>

extern char** environ;

namespace trekvoz::bench {

namespace {

std::string FileSystemName(long type) {
    switch (type) {
        // These three share one magic number, so statfs cannot tell them apart.
        case EXT4_SUPER_MAGIC:
            return "ext2/ext3/ext4";
        case XFS_SUPER_MAGIC:
            return "xfs";
        case BTRFS_SUPER_MAGIC:
            return "btrfs";
        case OVERLAYFS_SUPER_MAGIC:
            return "overlay";
        case TMPFS_MAGIC:
            return "tmpfs";
        case RAMFS_MAGIC:
            return "ramfs";
        default: {
            char hex[32];
            std::snprintf(hex, sizeof hex, "type 0x%lx", static_cast<unsigned long>(type));
            return hex;
        }
    }
}

}  // namespace

void Fail(const std::string& reason) {
    std::fprintf(stderr, "error: %s\n", reason.c_str());
    std::exit(1);  // NOLINT(concurrency-mt-unsafe): a benchmark ends at its first failure
}

WorkDir::WorkDir(const std::filesystem::path& root, std::string_view tag) {
    std::error_code error;
    std::filesystem::create_directories(root, error);
    if (error) Fail("cannot create " + root.string() + ": " + error.message());
    // mkdtemp overwrites the X's in place, so the pattern must be a writable string and holds the
    // real name only after the call.
    std::string pattern = (std::filesystem::absolute(root) / tag).string() + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        Fail("cannot create a folder under " + root.string() + ": " +
             std::generic_category().message(errno));
    path_ = pattern;

    struct statfs info {};
    if (statfs(path_.c_str(), &info) != 0) Fail("statfs " + path_.string() + " failed");
    fileSystem_ = FileSystemName(static_cast<long>(info.f_type));
    if (info.f_type == TMPFS_MAGIC || info.f_type == RAMFS_MAGIC) {
        // Fail exits without running this object's destructor, so the folder just made is removed
        // here first.
        std::filesystem::remove_all(path_, error);
        Fail(root.string() + " is on " + fileSystem_ + ": give a folder on a disk file system");
    }
}

WorkDir::~WorkDir() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

double SecondsOf(const std::function<void()>& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

Summary Summarize(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    // Linear between the two nearest runs, as most statistics tools take a quantile.
    const auto quantile = [&](double q) {
        // For 1, 2, 3, 4 the first quartile sits at 0.25 * 3 = 0.75, giving 1.75, and the third at
        // 2.25, giving 3.25; the median is 2.5 and the spread 1.5 / 2 / 2.5 = 0.3.
        const double at = q * static_cast<double>(values.size() - 1);
        const auto below = static_cast<std::size_t>(at);
        // Keeps the upper neighbour in range when `below` is already the last value, as with a
        // single run.
        const std::size_t above = std::min(below + 1, values.size() - 1);
        return values[below] + (values[above] - values[below]) * (at - static_cast<double>(below));
    };
    const double median = quantile(0.5);
    const double spread = median > 0 ? (quantile(0.75) - quantile(0.25)) / 2 / median : 0;
    return {values.front(), median, spread};
}

double PeakRssMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
}

double MemoryHighWaterMB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;  // in kB
    Fail("no VmHWM in /proc/self/status");
}

void ResetMemoryHighWater() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    if (!refs.flush()) Fail("cannot reset the high-water mark in /proc/self/clear_refs");
}

void SyncFileSystem(const std::filesystem::path& path) {
    // syncfs needs an open descriptor on the file system; O_DIRECTORY means `path` must be a
    // folder.
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) Fail("cannot open " + path.string());
    const int result = syncfs(fd);
    close(fd);
    if (result != 0) Fail("syncfs " + path.string() + " failed");
}

void RunProgram(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers borrow from argv, which must hold at least the program's name; posix_spawnp
    // finds the end by the null pointer added after them.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], nullptr, nullptr, args.data(), environ) != 0)
        Fail("cannot start " + argv[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail(argv[0] + " failed");
}

std::string RunThisProgram(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) Fail("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) Fail("cannot start " + args[0] + " again");
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("the run in a process of its own failed");
    return output;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // A failed open or write leaves the stream in a failed state, so this one check after the
    // flush covers all three steps.
    if (!out.flush()) Fail("cannot write " + path.string());
}

void CopyAndSync(const std::vector<std::filesystem::path>& files,
                 const std::filesystem::path& destination) {
    std::vector<std::string> cp = {"cp", "--"};
    for (const std::filesystem::path& file : files) cp.push_back(file.string());
    cp.push_back(destination.string());
    RunProgram(cp);
    RunProgram({"sync", "-f", destination.string()});
}

void DropCachedPages(const std::filesystem::path& file) {
    RunProgram({"dd", "if=" + file.string(), "iflag=nocache", "count=0", "status=none"});
}

void CopyAndCompare(const std::vector<std::filesystem::path>& files,
                    const std::filesystem::path& destination) {
    CopyAndSync(files, destination);
    for (const std::filesystem::path& file : files) {
        DropCachedPages(destination / file.filename());
        DropCachedPages(file);
    }
    for (const std::filesystem::path& file : files)
        RunProgram({"cmp", "--", file.string(), (destination / file.filename()).string()});
}

void Drop(const std::filesystem::path& destination, const std::filesystem::path& root) {
    std::filesystem::remove_all(destination);
    SyncFileSystem(root);
}

void InTurns(int run, const std::vector<std::function<void()>>& ways,
             const std::function<void()>& after) {
    for (std::size_t step = 0; step < ways.size(); ++step) {
        ways[(static_cast<std::size_t>(run) + step) % ways.size()]();
        after();
    }
}

}  // namespace trekvoz::bench
