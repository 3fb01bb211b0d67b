// Copy: cp of the listed files followed by a sync, side by side with the copy run behind
// "Копировать" in the main window: on the disk, or (--slow-devices) from one slow device to
// another, both the tests' fault file system with its reads or writes delayed.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/SystemNumberFormat.h"
#include "bench/BenchSupport.h"
#include "copy/CardNames.h"
#include "copy/Naming.h"
#include "platform/system/FileCopy.h"
#include "tests/support/FaultFileSystem.h"
#include "ui/TForm1.h"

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

Run CopyWithCp(const Source& source, const fs::path& destination) {
    fs::create_directory(destination);
    std::vector<std::string> cp = {"cp", "--"};
    std::vector<fs::path> expected;
    for (const fs::path& file : source.files) {
        cp.push_back(file.string());
        expected.push_back(destination / file.filename());
    }
    cp.push_back(destination.string());
    Run run;
    run.seconds = bench::SecondsOf([&] {
        bench::RunProgram(cp);
        bench::RunProgram({"sync", "-f", destination.string()});
    });
    run.present = CountPresent(expected, source.fileBytes);
    return run;
}

// The file copy the run uses, file after file with no window: what the window adds shows
// as the difference to the run.
Run CopyDirect(const Source& source, const fs::path& destination) {
    fs::create_directory(destination);
    std::vector<fs::path> expected;
    for (const fs::path& file : source.files) expected.push_back(destination / file.filename());
    Run run;
    run.seconds = bench::SecondsOf([&] {
        for (std::size_t i = 0; i < expected.size(); ++i)
            if (!platform::CopyFileA(source.files[i].string(), expected[i].string()))
                Fail("CopyFileA failed for " + source.files[i].string());
    });
    run.present = CountPresent(expected, source.fileBytes);
    return run;
}

// Opens the playlist and chooses the folder through the window's own buttons; the timed
// part is the click on "Копировать" and the event loop until the run is over.
Run CopyWithWindow(const Source& source, const fs::path& destination) {
    fs::create_directory(destination);
    bench::BenchDialogs dialogs;
    dialogs.openFileAnswer = source.playlist;
    dialogs.directoryAnswer = destination.string();
    platform::FolderMemory keepsNothing({}, {});
    TForm1 form(dialogs, keepsNothing, SystemNumberFormat());
    form.show();
    QCoreApplication::processEvents();
    const auto button = [&](const char* name) {
        auto* const found = form.findChild<QPushButton*>(QString::fromLatin1(name));
        if (found == nullptr) Fail(std::string("the window has no ") + name);
        return found;
    };
    const auto checked = [&](const char* name) {
        auto* const box = form.findChild<QCheckBox*>(QString::fromLatin1(name));
        if (box == nullptr) Fail(std::string("the window has no ") + name);
        return box->isChecked();
    };
    button("Button1")->click();
    button("Button5")->click();
    if (!button("Button6")->isEnabled()) Fail("\"Копировать\" stays disabled");

    // Where the run should put each file, by the options the window starts with.
    const NamingOptions naming{.translit = checked("CheckBox4"), .prefixed = checked("CheckBox5")};
    const std::string baseName = PlaylistBaseName(source.playlist, naming.translit);
    const std::string prefix = NamePrefix(baseName);
    const fs::path folder = checked("CheckBox2") ? destination / baseName : destination;
    std::vector<fs::path> expected;
    for (const fs::path& file : source.files)
        expected.push_back(folder /
                           CardSafeName(TargetName(file.filename().string(), prefix, naming)));

    Run run;
    run.seconds = bench::SecondsOf([&] {
        button("Button6")->click();
        while (form.CopyRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
    run.present = CountPresent(expected, source.fileBytes);
    run.messages = dialogs.messages;
    return run;
}

// Drops a destination and flushes that away too, so no run pays for the one before.
void Drop(const fs::path& destination, const fs::path& root) {
    fs::remove_all(destination);
    bench::SyncFileSystem(root);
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

// The tests' fault file system over `backing`, mounted at `mountPoint` with its reads and
// writes delayed to the given rates (bytes per second; 0: no delay): a slow device.
void MountSlow(std::optional<trekvoz::testing::FaultFileSystem>& mount, const fs::path& backing,
               const fs::path& mountPoint, std::uint64_t readRate, std::uint64_t writeRate) {
    fs::create_directories(backing);
    fs::create_directories(mountPoint);
    mount.emplace(backing.string(), mountPoint.string());
    if (!mount->mounted()) Fail(mount->error());
    trekvoz::testing::Faults faults;
    faults.readRate = readRate;
    faults.writeRate = writeRate;
    mount->Set(faults);
}

void MountSlowDevices(Devices& devices, const fs::path& work, const SlowDevices& slow) {
    devices.what = "from a device read at " + std::to_string(slow.readRate >> 20) +
                   " MB/s to a card written at " + std::to_string(slow.writeRate >> 20) +
                   " MB/s (two fault file systems over " + work.string() + ")";
    devices.sourceData = work / "source-data";
    devices.sourceFolder = work / "source";
    devices.destinationFolder = work / "card";
    MountSlow(devices.source, devices.sourceData, devices.sourceFolder, slow.readRate, 0);
    MountSlow(devices.card, work / "card-data", devices.destinationFolder, 0, slow.writeRate);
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

    QApplication app(argc, argv);
    const fs::path destination = devices.destinationFolder / "destination";
    std::printf(
        "\n(a) cp of the files into a fresh folder, then sync -f of that folder\n"
        "(b) main window (%s): \"Открыть плейлист\", \"Выберите папку назначения\", then\n"
        "    the timed click on \"Копировать\" (the .mpl is written too)\n"
        "(c) for comparison: platform::CopyFileA file after file, no window\n"
        "a fresh destination each run, dropped and flushed after it; one warm-up of each\n"
        "first; the order of (a), (b), (c) rotates from run to run\n\n",
        QGuiApplication::platformName().toStdString().c_str());
    // Warm-up: the sources come into the page cache.
    CopyWithCp(source, destination);
    Drop(destination, devices.destinationFolder);
    CopyDirect(source, destination);
    Drop(destination, devices.destinationFolder);
    CopyWithWindow(source, destination);
    Drop(destination, devices.destinationFolder);

    std::printf("%4s %14s %14s %14s %8s %8s\n", "run", "(a) cp+sync s", "(b) window s",
                "(c) direct s", "(b)/(a)", "(c)/(a)");
    std::vector<double> cpSeconds, windowSeconds, directSeconds;
    std::size_t messages = 0;
    int incomplete = 0;
    std::string firstMessage;
    for (int i = 0; i < runs; ++i) {
        Run cp, window, direct;
        for (int step = 0; step < 3; ++step) {
            switch ((i + step) % 3) {
                case 0:
                    cp = CopyWithCp(source, destination);
                    break;
                case 1:
                    window = CopyWithWindow(source, destination);
                    break;
                default:
                    direct = CopyDirect(source, destination);
                    break;
            }
            Drop(destination, devices.destinationFolder);
        }
        if (cp.present != fileCount) Fail("cp left " + std::to_string(cp.present) + " files");
        if (direct.present != fileCount)
            Fail("CopyFileA left " + std::to_string(direct.present) + " files");
        if (window.present != fileCount) ++incomplete;
        messages += window.messages.size();
        if (firstMessage.empty() && !window.messages.empty()) firstMessage = window.messages[0];
        cpSeconds.push_back(cp.seconds);
        windowSeconds.push_back(window.seconds);
        directSeconds.push_back(direct.seconds);
        std::printf("%4d %14.3f %14.3f %14.3f %8.2f %8.2f   (copy run: %d of %d files right)\n",
                    i + 1, cp.seconds, window.seconds, direct.seconds, window.seconds / cp.seconds,
                    direct.seconds / cp.seconds, window.present, fileCount);
    }

    const bench::Summary cp = bench::Summarize(cpSeconds);
    const bench::Summary window = bench::Summarize(windowSeconds);
    const bench::Summary direct = bench::Summarize(directSeconds);
    const double ratio = window.median / cp.median;
    std::printf(
        "\nmedian: (a) %.3f s (%.0f MB/s), (b) %.3f s (%.0f MB/s), (c) %.3f s (%.0f MB/s)\n",
        cp.median, MBPerSecond(source, cp.median), window.median,
        MBPerSecond(source, window.median), direct.median, MBPerSecond(source, direct.median));
    std::printf("best:   (a) %.3f s, (b) %.3f s, (c) %.3f s; (b)/(a) = %.2fx\n", cp.best,
                window.best, direct.best, window.best / cp.best);
    std::printf("(b)/(a) = %.2fx of the medians (goal <= 1.05x: %s); (c)/(a) = %.2fx\n", ratio,
                ratio <= 1.05 ? "ok" : "MISSED", direct.median / cp.median);
    std::printf("messages shown by the copy runs: %zu%s%s\n", messages,
                firstMessage.empty() ? "" : ", first: ", firstMessage.c_str());
    std::printf("every copied file there with the right size: %s\n",
                incomplete == 0 ? "yes, in every run" : "NO");
    return messages == 0 && incomplete == 0 ? 0 : 1;
}
