// Copy: cp of the listed files followed by a sync, side by side with the copy run behind
// "Копировать" in the main window, with and without its check of every file on the card, the
// check beside what a careful user does by hand (cp, sync, the cached pages dropped, cmp): on
// the disk, or (--slow-devices) from one slow device to another, both the tests' fault file
// system with its reads or writes delayed.
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/SlowCard.h"
#include "bench/WindowCopy.h"

namespace {

using namespace trekvoz;
using bench::Fail;
namespace fs = std::filesystem;

struct Source {
    fs::path folder;
    std::string playlist;
    std::vector<fs::path> files;
    std::uintmax_t fileBytes = 0;
};

// Files of random bytes (nothing for the disk to compress or share) and a playlist of them,
// written into `data` and read from `folder` (the same, or a mount of it).
Source MakeSource(const fs::path& data, const fs::path& folder, int fileCount, int megabytes) {
    Source source{folder, {}, {}, static_cast<std::uintmax_t>(megabytes) << 20};
    fs::create_directories(data);
    std::mt19937_64 random(std::random_device{}());
    std::vector<std::uint64_t> words(source.fileBytes / sizeof(std::uint64_t));
    std::string playlist = "#EXTM3U\n";
    char name[32];
    for (int i = 0; i < fileCount; ++i) {
        std::snprintf(name, sizeof name, "song_%03d.mp3", i);
        for (std::uint64_t& word : words) word = random();
        source.files.push_back(source.folder / name);
        bench::WriteFile(data / name,
                         {reinterpret_cast<const char*>(words.data()), source.fileBytes});
        // Appended piece by piece: GCC 12 warns falsely on "literal" + std::string.
        playlist.append("#EXTINF:240,Artist - Song ").append(std::to_string(i)).append("\n");
        playlist.append(name).append("\n");
    }
    source.playlist = (source.folder / "bench.m3u").string();
    bench::WriteFile(data / "bench.m3u", playlist);
    bench::SyncFileSystem(data);  // the sources' own write-back stays out of every figure
    return source;
}

// How many of `expected` are there with the sources' size.
int CountPresent(const std::vector<fs::path>& expected, std::uintmax_t bytes) {
    int present = 0;
    for (const fs::path& path : expected) {
        std::error_code error;
        if (fs::is_regular_file(path, error) && fs::file_size(path, error) == bytes) ++present;
    }
    return present;
}

struct Run {
    double seconds = 0;
    int present = 0;
    std::vector<std::string> messages;
};

// Where cp puts the sources in `destination`.
std::vector<fs::path> Copies(const Source& source, const fs::path& destination) {
    std::vector<fs::path> copies;
    for (const fs::path& file : source.files) copies.push_back(destination / file.filename());
    return copies;
}

Run CopyWithCp(const Source& source, const fs::path& destination) {
    fs::create_directory(destination);
    Run run;
    run.seconds = bench::SecondsOf([&] { bench::CopyAndSync(source.files, destination); });
    run.present = CountPresent(Copies(source, destination), source.fileBytes);
    return run;
}

// What a careful user does by hand: cp, sync -f and cmp of every file from the card.
Run CopyCarefully(const Source& source, const fs::path& destination) {
    fs::create_directory(destination);
    Run run;
    run.seconds = bench::SecondsOf([&] { bench::CopyAndCompare(source.files, destination); });
    run.present = CountPresent(Copies(source, destination), source.fileBytes);
    return run;
}

// The bytes the fault file system's process has read (its rchar): the bytes written to it,
// which it reads as their requests come, and those it served to reads from its backing folder.
std::optional<std::uint64_t> ProcessBytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return std::nullopt;
}

// The bytes read from the block device that holds `folder`, as the kernel counts them; nothing
// when no block device is behind it (a FUSE mount, tmpfs).
std::optional<std::uint64_t> DeviceBytesRead(const fs::path& folder) {
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || major(info.st_dev) == 0) return std::nullopt;
    std::ifstream stat("/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                       std::to_string(minor(info.st_dev)) + "/stat");
    std::uint64_t readIos = 0, readMerges = 0, sectors = 0;
    if (!(stat >> readIos >> readMerges >> sectors)) return std::nullopt;
    return sectors * 512;
}

Run CopyWithWindow(const Source& source, const fs::path& destination, bool readBack) {
    const bench::WindowRun window = bench::CopyWithWindow(
        source.playlist, source.files, destination, {.readBack = readBack, .convertKbps = {}});
    return {window.seconds, CountPresent(window.expected, source.fileBytes), window.messages};
}

double MBPerSecond(const Source& source, double seconds) {
    return static_cast<double>(source.fileBytes) * static_cast<double>(source.files.size()) /
           (1 << 20) / seconds;
}

// Where the files come from and go: the disk, or two slow devices over it.
struct Devices {
    std::string what;            // for the header
    fs::path sourceData;         // where the source files are written
    fs::path sourceFolder;       // where they are read
    fs::path destinationFolder;  // where the destinations are made
    std::optional<trekvoz::testing::FaultFileSystem> source;
    std::optional<trekvoz::testing::FaultFileSystem> card;
};

// --slow-devices=READ_MBPS:WRITE_MBPS
struct SlowDevices {
    std::uint64_t readRate = 0;
    std::uint64_t writeRate = 0;
};

std::optional<SlowDevices> SlowDevicesOption(int& argc, char**& argv) {
    constexpr std::string_view kOption = "--slow-devices=";
    if (argc < 2 || !std::string_view(argv[1]).starts_with(kOption)) return std::nullopt;
    const std::string value = std::string(argv[1]).substr(kOption.size());
    ++argv;
    --argc;
    const std::size_t colon = value.find(':');
    if (colon == std::string::npos) Fail("--slow-devices=READ_MBPS:WRITE_MBPS");
    return SlowDevices{std::stoull(value.substr(0, colon)) << 20,
                       std::stoull(value.substr(colon + 1)) << 20};
}

void MountSlowDevices(Devices& devices, const fs::path& work, const SlowDevices& slow) {
    devices.what = "from a device read at " + std::to_string(slow.readRate >> 20) +
                   " MB/s to a card written at " + std::to_string(slow.writeRate >> 20) +
                   " MB/s (two fault file systems over " + work.string() + ")";
    devices.sourceData = work / "source-data";
    devices.sourceFolder = work / "source";
    devices.destinationFolder = work / "card";
    bench::MountSlow(devices.source, devices.sourceData, devices.sourceFolder, slow.readRate, 0);
    // A card reads at about twice the rate it writes.
    bench::MountSlow(devices.card, work / "card-data", devices.destinationFolder,
                     2 * slow.writeRate, slow.writeRate);
}

// The card on its own, before any copy: one stream of as many bytes as a run writes, from
// memory, then synced; the rate the card's goal is set against is only fair if it gets this.
void PrintCardRate(const Source& source, const fs::path& cardFolder, const SlowDevices& slow) {
    const std::string bytes(source.fileBytes * source.files.size(), 'z');
    const fs::path probe = cardFolder / "rate-probe";
    const double seconds = bench::SecondsOf([&] {
        bench::WriteFile(probe, bytes);
        bench::SyncFileSystem(cardFolder);
    });
    bench::Drop(probe, cardFolder);
    std::printf(
        "the card on its own takes a stream of %zu MB from memory at %.1f MB/s (set to %llu "
        "MB/s)\n",
        bytes.size() >> 20, static_cast<double>(bytes.size()) / (1 << 20) / seconds,
        static_cast<unsigned long long>(slow.writeRate >> 20));
}

// The four ways of copying side by side, run after run, and what each left.
struct Results {
    std::vector<double> cp, plain, careful, checked;  // seconds of (a) to (d)
    std::size_t messages = 0;                         // shown by the copy runs
    std::string firstMessage;
    int incomplete = 0;  // copy runs that left a file missing or short
    bool readTheCard = true;
    bool readCounted = true;
};

void PrintWhatIsTimed() {
    std::printf(
        "\n(a) cp of the files into a fresh folder, then sync -f of that folder\n"
        "(b) main window (%s), its check of the files on the card off: \"Открыть плейлист\",\n"
        "    \"Выберите папку назначения\", then the timed click on \"Копировать\" (the .mpl\n"
        "    and the card's record are written too)\n"
        "(c) what a careful user does: cp, sync -f, each copy's and source's cached pages\n"
        "    dropped (dd iflag=nocache count=0), then cmp of every file\n"
        "(d) as (b), every file read back from the card (the check on, as the window starts)\n"
        "a fresh destination each run, dropped and flushed after it; one warm-up of each\n"
        "first; the order of (a) to (d) rotates from run to run\n\n",
        QGuiApplication::platformName().toStdString().c_str());
}

// (d), and what the card served to reads meanwhile: on the disk its device's read sectors;
// on the fault file system what its process read less the bytes written to it.
// `served` stays negative when nothing counts it (gcc's optimiser sees an optional here as
// maybe uninitialised).
Run CopyChecked(const Source& source, const fs::path& destination, const Devices& devices,
                std::uint64_t written, std::int64_t& served) {
    const auto readSoFar = [&]() -> std::optional<std::uint64_t> {
        if (!devices.card) return DeviceBytesRead(devices.destinationFolder);
        return ProcessBytesRead(devices.card->pid());
    };
    const std::optional<std::uint64_t> before = readSoFar();
    Run run = CopyWithWindow(source, destination, true);
    const std::optional<std::uint64_t> after = readSoFar();
    served = -1;
    if (before && after) {
        std::uint64_t read = *after - *before;
        if (devices.card) read = read > written ? read - written : 0;
        served = static_cast<std::int64_t>(read);
    }
    return run;
}

Results RunInTurns(const Source& source, const fs::path& destination, const Devices& devices,
                   int runs, int fileCount) {
    const std::uint64_t written = source.fileBytes * static_cast<std::uint64_t>(fileCount);
    std::printf("%4s %13s %13s %13s %13s %8s %8s %12s\n", "run", "(a) cp+sync s", "(b) run s",
                "(c) cp+cmp s", "(d) checked s", "(b)/(a)", "(d)/(c)", "(d) read MB");
    Results results;
    for (int i = 0; i < runs; ++i) {
        Run cp, plain, careful, checked;
        std::int64_t served = -1;
        bench::InTurns(
            i,
            {[&] { cp = CopyWithCp(source, destination); },
             [&] { plain = CopyWithWindow(source, destination, false); },
             [&] { careful = CopyCarefully(source, destination); },
             [&] { checked = CopyChecked(source, destination, devices, written, served); }},
            [&] { bench::Drop(destination, devices.destinationFolder); });
        if (cp.present != fileCount) Fail("cp left " + std::to_string(cp.present) + " files");
        if (careful.present != fileCount)
            Fail("cp and cmp left " + std::to_string(careful.present) + " files");
        for (const Run* window : {&plain, &checked}) {
            if (window->present != fileCount) ++results.incomplete;
            results.messages += window->messages.size();
            if (results.firstMessage.empty() && !window->messages.empty())
                results.firstMessage = window->messages[0];
        }
        results.readCounted = results.readCounted && served >= 0;
        results.readTheCard =
            results.readTheCard && (served < 0 || static_cast<std::uint64_t>(served) >= written);
        results.cp.push_back(cp.seconds);
        results.plain.push_back(plain.seconds);
        results.careful.push_back(careful.seconds);
        results.checked.push_back(checked.seconds);
        const std::string read = served >= 0 ? std::to_string(served >> 20) : "not counted";
        std::printf("%4d %13.3f %13.3f %13.3f %13.3f %8.2f %8.2f %12s\n", i + 1, cp.seconds,
                    plain.seconds, careful.seconds, checked.seconds, plain.seconds / cp.seconds,
                    checked.seconds / careful.seconds, read.c_str());
    }
    return results;
}

// The medians and the goals; the exit status: 0 when every run left every file, with no
// message.
int PrintSummary(const Results& results, const Source& source, const Devices& devices,
                 const std::optional<SlowDevices>& slow) {
    const bench::Summary cp = bench::Summarize(results.cp);
    const bench::Summary plain = bench::Summarize(results.plain);
    const bench::Summary careful = bench::Summarize(results.careful);
    const bench::Summary checked = bench::Summarize(results.checked);
    const double plainRatio = plain.median / cp.median;
    const double checkRatio = checked.median / careful.median;
    std::printf(
        "\nmedian: (a) %.3f s (%.0f MB/s), (b) %.3f s (%.0f MB/s), (c) %.3f s (%.0f MB/s), "
        "(d) %.3f s (%.0f MB/s)\n",
        cp.median, MBPerSecond(source, cp.median), plain.median, MBPerSecond(source, plain.median),
        careful.median, MBPerSecond(source, careful.median), checked.median,
        MBPerSecond(source, checked.median));
    std::printf("(b)/(a) = %.2fx of the medians (goal <= 1.05x: %s)\n", plainRatio,
                plainRatio <= 1.05 ? "ok" : "MISSED");
    std::printf("(d)/(c) = %.2fx of the medians (goal <= 1.05x: %s)\n", checkRatio,
                checkRatio <= 1.05 ? "ok" : "MISSED");
    if (slow) {
        const auto rate = static_cast<double>(slow->writeRate >> 20);
        const double share = MBPerSecond(source, plain.median) / rate;
        std::printf("(b) at %.2f of the card's own write rate of %.0f MB/s (goal >= 0.95: %s)\n",
                    share, rate, share >= 0.95 ? "ok" : "MISSED");
    }
    const std::uint64_t written = source.fileBytes * source.files.size();
    if (results.readCounted)
        std::printf("(d) read the card: %s (every run read at least the %llu MB written; %s)\n",
                    results.readTheCard ? "yes" : "MISSED",
                    static_cast<unsigned long long>(written >> 20),
                    devices.card ? "the bytes the card's file system served to reads"
                                 : "the disk's read sectors during the run");
    else
        std::printf("(d) read the card: not counted (no block device behind the card's folder)\n");
    std::printf("messages shown by the copy runs: %zu%s%s\n", results.messages,
                results.firstMessage.empty() ? "" : ", first: ", results.firstMessage.c_str());
    std::printf("every copied file there with the right size: %s\n",
                results.incomplete == 0 ? "yes, in every run" : "NO");
    return results.messages == 0 && results.incomplete == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // The window on the platform asked for (bench/run.sh: offscreen, then xcb), else offscreen.
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);  // NOLINT(concurrency-mt-unsafe)
    const std::optional<SlowDevices> slow = SlowDevicesOption(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: %s [--slow-devices=READ_MBPS:WRITE_MBPS] WORK_ROOT "
                     "[FILES [MB [RUNS]]]\n",
                     argv[0]);
        return 2;
    }
    const int fileCount = argc > 2 ? std::atoi(argv[2]) : 200;
    const int megabytes = argc > 3 ? std::atoi(argv[3]) : 5;
    const int runs = argc > 4 ? std::atoi(argv[4]) : 5;

    const bench::WorkDir work(argv[1], "copy");
    std::printf("== Copy ==\n");
    std::printf("work folder %s on %s (a disk file system, not tmpfs)\n", work.path().c_str(),
                work.fileSystem().c_str());
    Devices devices{"on the disk", work.path() / "source", work.path() / "source",
                    work.path(),   std::nullopt,           std::nullopt};
    if (slow) MountSlowDevices(devices, work.path(), *slow);
    std::printf("copying %s\n", devices.what.c_str());
    Source source;
    const double made = bench::SecondsOf([&] {
        source = MakeSource(devices.sourceData, devices.sourceFolder, fileCount, megabytes);
    });
    std::printf("made %d files of %d MB of random bytes and their playlist in %.2f s\n", fileCount,
                megabytes, made);

    if (slow) PrintCardRate(source, devices.destinationFolder, *slow);

    QApplication app(argc, argv);
    const fs::path destination = devices.destinationFolder / "destination";
    PrintWhatIsTimed();
    // Warm-up: the sources come into the page cache.
    CopyWithCp(source, destination);
    bench::Drop(destination, devices.destinationFolder);
    CopyCarefully(source, destination);
    bench::Drop(destination, devices.destinationFolder);
    CopyWithWindow(source, destination, false);
    bench::Drop(destination, devices.destinationFolder);
    CopyWithWindow(source, destination, true);
    bench::Drop(destination, devices.destinationFolder);

    const Results results = RunInTurns(source, destination, devices, runs, fileCount);
    return PrintSummary(results, source, devices, slow);
}
