// Track-list load: the floor (read the playlist, one stat per entry) side by side with the
// playlist reader and with the whole load through the main window.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "core/PlaylistReader.h"
#include "core/TrackList.h"
#include "platform/gui/StringGrid.h"
#include "ui/TForm1.h"

extern char** environ;

namespace {

using namespace trekvoz;
using bench::Fail;
namespace fs = std::filesystem;

constexpr char kDecimalSeparator = '.';

struct Fixture {
    int count = 0;
    fs::path folder;
    std::string playlist;
};

// `count` empty files and an extended playlist that names each of them by file name.
Fixture MakeFixture(const fs::path& root, int count) {
    Fixture fixture{count, root / std::to_string(count), {}};
    fs::create_directory(fixture.folder);
    std::string text = "#EXTM3U\n";
    text.reserve(static_cast<std::size_t>(count) * 48);
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "t%06d.mp3", i);
        const int fd =
            open((fixture.folder / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) Fail(std::string("cannot create ") + name + ": " + std::strerror(errno));
        close(fd);
        // Appended piece by piece: GCC 12 warns falsely on "literal" + std::string.
        text.append("#EXTINF:180,Artist - Title ").append(std::to_string(i)).append("\n");
        text.append(name).append("\n");
    }
    fixture.playlist = (fixture.folder / "list.m3u").string();
    bench::WriteFile(fixture.playlist, text);
    return fixture;
}

std::string ReadWhole(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || fstat(fd, &info) != 0) Fail("cannot read " + path);
    std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t got = read(fd, bytes.data() + done, bytes.size() - done);
        if (got <= 0) Fail("cannot read " + path);
        done += static_cast<std::size_t>(got);
    }
    close(fd);
    return bytes;
}

// The least any load must do: read the playlist and stat the file of every entry line.
int FloorLoad(const Fixture& fixture) {
    const std::string text = ReadWhole(fixture.playlist);
    std::string path = fixture.folder.string() + '/';
    const std::size_t folderLength = path.size();
    int found = 0;
    std::size_t lineNumber = 0;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        ++lineNumber;
        // Line 1 is the header; after it, #EXTINF and file lines alternate.
        if (lineNumber >= 3 && lineNumber % 2 == 1) {
            std::string_view line(text.data() + start, end - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            path.resize(folderLength);
            path.append(line);
            struct stat info {};
            if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ++found;
        }
        start = end + 1;
    }
    return found;
}

double TimeFloor(const Fixture& fixture) {
    int found = 0;
    const double seconds = bench::SecondsOf([&] { found = FloorLoad(fixture); });
    if (found != fixture.count) Fail("floor found " + std::to_string(found) + " files");
    return seconds;
}

double TimeReader(const Fixture& fixture) {
    TrackList list;
    const double seconds =
        bench::SecondsOf([&] { ReadPlaylistEntries(list, fixture.playlist, kDecimalSeparator); });
    if (list.NameQueue.Count() != fixture.count || list.SizeQueue.Count() != fixture.count ||
        list.SourceQueue.Count() != fixture.count)
        Fail("the reader listed " + std::to_string(list.NameQueue.Count()) + " entries");
    return seconds;
}

// A fresh main window; the timed part is the click on "Открыть плейлист" and the events it
// leaves behind, until the grid is filled and painted.
double TimeWindow(const Fixture& fixture) {
    bench::BenchDialogs dialogs;
    dialogs.openFileAnswer = fixture.playlist;
    platform::FolderMemory keepsNothing({}, {});
    TForm1 form(dialogs, keepsNothing, kDecimalSeparator);
    form.show();
    QCoreApplication::processEvents();
    auto* const open = form.findChild<QPushButton*>(QStringLiteral("Button1"));
    auto* const grid = form.findChild<platform::StringGrid*>(QStringLiteral("StringGrid1"));
    if (open == nullptr || grid == nullptr) Fail("the window has no Button1 or StringGrid1");
    const double seconds = bench::SecondsOf([&] {
        open->click();
        QCoreApplication::processEvents();
    });
    if (grid->RowCount() != fixture.count + 1)
        Fail("the grid shows " + std::to_string(grid->RowCount() - 1) + " rows");
    if (!dialogs.messages.empty()) Fail("the load showed: " + dialogs.messages.front());
    return seconds;
}

// The memory figure: one window load in a process of its own.
int PeakMain(int argc, char** argv) {
    QApplication app(argc, argv);
    Fixture fixture;
    fixture.playlist = argv[2];
    fixture.folder = fs::path(fixture.playlist).parent_path();
    fixture.count = std::atoi(argv[3]);
    const double seconds = TimeWindow(fixture);
    std::printf("%.1f %.4f\n", bench::PeakRssMB(), seconds);
    return 0;
}

// Starts this program again with `args` and returns what it printed.
std::string RunSelf(const std::vector<std::string>& args) {
    std::vector<char*> argv;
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
    if (spawned != 0) Fail("cannot start the memory run");
    std::string output;
    char buffer[256];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        Fail("the memory run failed");
    return output;
}

struct Figures {
    bench::Summary floor, reader, window;
};

Figures Measure(const Fixture& fixture, int repeats) {
    // One warm-up of each, so that every figure is taken with the page cache warm.
    TimeFloor(fixture);
    TimeReader(fixture);
    TimeWindow(fixture);
    std::vector<double> floor, reader, window;
    // Interleaved, so that any drift of the machine touches all three alike.
    for (int i = 0; i < repeats; ++i) {
        floor.push_back(TimeFloor(fixture));
        reader.push_back(TimeReader(fixture));
        window.push_back(TimeWindow(fixture));
    }
    return {bench::Summarize(floor), bench::Summarize(reader), bench::Summarize(window)};
}

const char* Verdict(bool met) {
    return met ? "ok" : "MISSED";
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/1);
    if (argc == 4 && std::strcmp(argv[1], "--peak") == 0) return PeakMain(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_ROOT [ENTRIES ...]\n", argv[0]);
        return 2;
    }
    std::vector<int> counts = {10000, 100000};
    if (argc > 2) {
        counts.clear();
        for (int i = 2; i < argc; ++i) counts.push_back(std::atoi(argv[i]));
    }

    const bench::WorkDir work(argv[1], "load");
    std::printf("== Track-list load ==\n");
    std::printf("work folder %s on %s (a disk file system, not tmpfs)\n", work.path().c_str(),
                work.fileSystem().c_str());

    std::vector<Fixture> fixtures;
    for (const int count : counts) {
        const double seconds =
            bench::SecondsOf([&] { fixtures.push_back(MakeFixture(work.path(), count)); });
        std::printf("made %d empty files and their playlist in %.2f s\n", count, seconds);
    }

    // Before this process grows: a child's peak starts from its parent's size at the spawn.
    const Fixture& largest = fixtures.back();
    const double parentMB = bench::PeakRssMB();
    double peakMB = 0, peakSeconds = 0;
    const std::string peak =
        RunSelf({argv[0], "--peak", largest.playlist, std::to_string(largest.count)});
    if (std::sscanf(peak.c_str(), "%lf %lf", &peakMB, &peakSeconds) != 2)
        Fail("the memory run printed: " + peak);

    QApplication app(argc, argv);
    std::printf(
        "\n(a) floor: read the playlist, one stat per entry\n"
        "(b) ReadPlaylistEntries into a TrackList\n"
        "(c) main window (offscreen): click \"Открыть плейлист\", grid filled and painted\n"
        "median of repeated runs after one warm-up, best in brackets\n\n");
    std::printf("%8s %5s %18s %18s %18s %8s %8s\n", "entries", "runs", "(a) floor ms",
                "(b) reader ms", "(c) window ms", "(b)/(a)", "(c)/(a)");

    std::vector<Figures> all;
    for (const Fixture& fixture : fixtures) {
        const int repeats = fixture.count <= 20000 ? 11 : 5;
        const Figures f = Measure(fixture, repeats);
        all.push_back(f);
        std::printf("%8d %5d %9.2f [%6.2f] %9.2f [%6.2f] %9.2f [%6.2f] %8.2f %8.2f\n",
                    fixture.count, repeats, f.floor.median * 1e3, f.floor.best * 1e3,
                    f.reader.median * 1e3, f.reader.best * 1e3, f.window.median * 1e3,
                    f.window.best * 1e3, f.reader.median / f.floor.median,
                    f.window.median / f.floor.median);
    }

    std::printf("\n");
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const double readerRatio = all[i].reader.median / all[i].floor.median;
        const double windowRatio = all[i].window.median / all[i].floor.median;
        std::printf(
            "%d entries: (b)/(a) = %.2fx (goal <= 2x: %s), (c)/(a) = %.2fx (goal <= 4x: %s)\n",
            fixtures[i].count, readerRatio, Verdict(readerRatio <= 2.0), windowRatio,
            Verdict(windowRatio <= 4.0));
    }
    if (fixtures.size() >= 2) {
        const std::size_t last = fixtures.size() - 1;
        const double scale = static_cast<double>(fixtures[last].count) / fixtures[0].count;
        const auto growth = [&](auto member) {
            return (all[last].*member).median / (all[0].*member).median / scale;
        };
        const double floorGrowth = growth(&Figures::floor);
        const double readerGrowth = growth(&Figures::reader);
        const double windowGrowth = growth(&Figures::window);
        std::printf(
            "time per entry, %d vs %d entries: (a) %.2fx, (b) %.2fx, (c) %.2fx "
            "(1.00 = linear; goal: roughly constant, here <= 1.5x: %s)\n",
            fixtures[last].count, fixtures[0].count, floorGrowth, readerGrowth, windowGrowth,
            Verdict(readerGrowth <= 1.5 && windowGrowth <= 1.5));
        std::printf("per entry at %d: (a) %.2f us, (b) %.2f us, (c) %.2f us\n",
                    fixtures[last].count, all[last].floor.median / fixtures[last].count * 1e6,
                    all[last].reader.median / fixtures[last].count * 1e6,
                    all[last].window.median / fixtures[last].count * 1e6);
    }
    std::printf(
        "peak memory (ru_maxrss) of the %d-entry load with the grid, own process: %.1f MB "
        "(goal <= 150 MB: %s; its one cold load took %.1f ms; parent was %.1f MB at spawn)\n",
        largest.count, peakMB, Verdict(peakMB <= 150.0), peakSeconds * 1e3, parentMB);
    return 0;
}
