// Track-list load in each playlist format: the floor (read the playlist, one stat per entry)
// side by side with the playlist reader and with the whole load through the main window.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QPushButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "app/SystemNumberFormat.h"
#include "bench/BenchSupport.h"
#include "core/PlaylistReader.h"
#include "core/TrackList.h"
#include "platform/gui/StringGrid.h"
#include "ui/PlayerDialog.h"
#include "ui/TForm1.h"

namespace {

using namespace trekvoz;
using bench::Fail;
namespace fs = std::filesystem;

// `count` empty files in a folder of their own, shared by the playlists of every format.
struct Tracks {
    int count = 0;
    fs::path folder;
    std::vector<std::string> names;  // t000000.mp3, ...
    std::vector<std::string> paths;  // the same, in full
};

Tracks MakeTracks(const fs::path& root, int count) {
    Tracks tracks{count, root / std::to_string(count), {}, {}};
    fs::create_directory(tracks.folder);
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "t%06d.mp3", i);
        tracks.names.emplace_back(name);
        tracks.paths.push_back((tracks.folder / name).string());
        const int fd =
            open(tracks.paths.back().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            Fail(std::string("cannot create ") + name + ": " +
                 std::generic_category().message(errno));
        close(fd);
    }
    return tracks;
}

// The playlist text of each format, naming every track as its players write them. Appended
// piece by piece: GCC 12 warns falsely on "literal" + std::string.
std::string M3uText(const Tracks& tracks) {
    // Entries are bare names, which resolve because MakeFixture puts the playlist into the tracks'
    // own folder. M3U8 can use the same text, as it is all ASCII and so already valid UTF-8.
    std::string text = "#EXTM3U\n";
    for (int i = 0; i < tracks.count; ++i)
        text.append("#EXTINF:180,Artist - Title ")
            .append(std::to_string(i))
            .append("\n")
            .append(tracks.names[static_cast<std::size_t>(i)])
            .append("\n");
    return text;
}

std::string PlsText(const Tracks& tracks) {
    std::string text = "[playlist]\n";
    for (int i = 0; i < tracks.count; ++i) {
        const std::string n = std::to_string(i + 1);
        text.append("File").append(n).append("=").append(tracks.names[static_cast<std::size_t>(i)]);
        text.append("\nTitle").append(n).append("=Artist - Title ").append(n);
        text.append("\nLength").append(n).append("=180\n");
    }
    return text.append("NumberOfEntries=")
        .append(std::to_string(tracks.count))
        .append("\nVersion=2\n");
}

std::string XspfText(const Tracks& tracks) {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<playlist version=\"1\" "
        "xmlns=\"http://xspf.org/ns/0/\">\n\t<trackList>\n";
    for (int i = 0; i < tracks.count; ++i) {
        text.append("\t\t<track>\n\t\t\t<location>file://")
            .append(tracks.paths[static_cast<std::size_t>(i)])
            .append("</location>\n");
        text.append("\t\t\t<title>Title ").append(std::to_string(i)).append("</title>\n");
        text.append("\t\t\t<duration>180000</duration>\n\t\t</track>\n");
    }
    return text.append("\t</trackList>\n</playlist>\n");
}

std::string WplText(const Tracks& tracks) {
    // Each src goes up one folder and down again by the folder's name, which MakeTracks made from
    // the count: with 10000 tracks, track 0 is ..\10000\t000000.mp3. The two have to change
    // together.
    std::string text =
        "<?wpl version=\"1.0\"?>\r\n<smil>\r\n    <head>\r\n        <title>Bench</title>\r\n"
        "    </head>\r\n    <body>\r\n        <seq>\r\n";
    for (int i = 0; i < tracks.count; ++i)
        text.append("            <media src=\"..\\")
            .append(std::to_string(tracks.count))
            .append("\\")
            .append(tracks.names[static_cast<std::size_t>(i)])
            .append("\" tid=\"{5D3B1A2E-0C4F-4B8E-9C4B-2B6B2A1F0E11}\"/>\r\n");
    return text.append("        </seq>\r\n    </body>\r\n</smil>\r\n");
}

std::string AsxText(const Tracks& tracks) {
    std::string text = "<ASX VERSION=\"3.0\">\r\n  <TITLE>Bench</TITLE>\r\n";
    for (int i = 0; i < tracks.count; ++i)
        text.append("  <ENTRY>\r\n    <TITLE>Title ")
            .append(std::to_string(i))
            .append("</TITLE>\r\n    <REF HREF=\"")
            .append(tracks.names[static_cast<std::size_t>(i)])
            .append("\"/>\r\n  </ENTRY>\r\n");
    return text.append("</ASX>\r\n");
}

struct Format {
    const char* name;
    const char* file;
    std::string (*text)(const Tracks&);
};

// M3U has to stay first: main takes the first fixture of the last count for the memory run and
// prints it as M3U. The number of rows is also the stride through the fixtures in main and
// PrintGrowth.
const Format kFormats[] = {
    {"M3U", "list.m3u", M3uText},    {"M3U8", "list.m3u8", M3uText}, {"PLS", "list.pls", PlsText},
    {"XSPF", "list.xspf", XspfText}, {"WPL", "list.wpl", WplText},   {"ASX", "list.asx", AsxText},
};

// Points to its tracks and format without owning them, so both have to outlive it and stay at
// their address. The memory run leaves both null, which is why count is kept here as well.
struct Fixture {
    const Tracks* tracks = nullptr;
    const Format* format = nullptr;
    int count = 0;
    std::string playlist;
};

Fixture MakeFixture(const Tracks& tracks, const Format& format) {
    Fixture fixture{&tracks, &format, tracks.count, (tracks.folder / format.file).string()};
    bench::WriteFile(fixture.playlist, format.text(tracks));
    return fixture;
}

// Reads until the size told by fstat is in, since one read may return fewer bytes. An end of file
// before that point is a failure, not a shorter text.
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

// The least any load must do: read the playlist and stat the file of every entry.
int FloorLoad(const Fixture& fixture) {
    // The text is read but not parsed: the paths to stat come from the fixture's own list, so the
    // figure holds file system work and no format's parsing cost.
    const std::string text = ReadWhole(fixture.playlist);
    if (text.empty()) Fail("empty playlist");
    int found = 0;
    for (const std::string& path : fixture.tracks->paths) {
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode)) ++found;
    }
    return found;
}

double TimeFloor(const Fixture& fixture) {
    int found = 0;
    // The check against the expected count stays outside the timed lambda. It guards the figure
    // itself: a floor that missed files would make the ratios taken against it meaningless.
    const double seconds = bench::SecondsOf([&] { found = FloorLoad(fixture); });
    if (found != fixture.count) Fail("floor found " + std::to_string(found) + " files");
    return seconds;
}

double TimeReader(const Fixture& fixture) {
    TrackList list;
    const platform::NumberFormat numbers = SystemNumberFormat();
    const double seconds =
        bench::SecondsOf([&] { ReadPlaylistEntries(list, fixture.playlist, numbers); });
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
    ModalPlayerDialog playerDialog;  // never opened
    TForm1 form(dialogs, playerDialog, keepsNothing, SystemNumberFormat());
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
    // Only playlist and count are filled in, as TimeWindow reads nothing else of a fixture;
    // TimeFloor would dereference the null tracks.
    Fixture fixture;
    fixture.playlist = argv[2];
    fixture.count = std::atoi(argv[3]);
    const double seconds = TimeWindow(fixture);
    // The peak is a high-water mark, so it still covers the window that TimeWindow has already
    // destroyed. main parses this output as two numbers, so nothing may be printed ahead of them.
    std::printf("%.1f %.4f\n", bench::PeakRssMB(), seconds);
    return 0;
}

struct Figures {
    bench::Summary floor, reader, window;
    // Of the ratios each run took side by side: their spread, as the medians' ratio has none.
    bench::Summary readerRatio, windowRatio;
};

// Every fixture of one size, run after run: any drift of the machine touches every format
// and every figure alike. One warm-up of each first, so that every figure is taken with the
// page cache warm.
std::vector<Figures> Measure(const std::vector<const Fixture*>& fixtures, int repeats) {
    for (const Fixture* fixture : fixtures) {
        TimeFloor(*fixture);
        TimeReader(*fixture);
        TimeWindow(*fixture);
    }
    struct Runs {
        std::vector<double> floor, reader, window, readerRatio, windowRatio;
    };
    std::vector<Runs> runs(fixtures.size());
    for (int i = 0; i < repeats; ++i) {
        for (std::size_t f = 0; f < fixtures.size(); ++f) {
            Runs& r = runs[f];
            r.floor.push_back(TimeFloor(*fixtures[f]));
            r.reader.push_back(TimeReader(*fixtures[f]));
            r.window.push_back(TimeWindow(*fixtures[f]));
            // back() is what the three lines above have just added, so both ratios come from one
            // turn: a floor of 10 ms and a reader of 14 ms give 1.4.
            r.readerRatio.push_back(r.reader.back() / r.floor.back());
            r.windowRatio.push_back(r.window.back() / r.floor.back());
        }
    }
    std::vector<Figures> figures;
    figures.reserve(runs.size());
    for (const Runs& r : runs)
        figures.push_back({bench::Summarize(r.floor), bench::Summarize(r.reader),
                           bench::Summarize(r.window), bench::Summarize(r.readerRatio),
                           bench::Summarize(r.windowRatio)});
    return figures;
}

const char* Verdict(bool met) {
    return met ? "ok" : "MISSED";
}

// How the time per entry grows from the smallest count to the largest, format by format.
void PrintGrowth(const std::vector<Fixture>& fixtures, const std::vector<Figures>& all) {
    // Fixtures lie in blocks of one size. With six formats and two counts there are 12, so last is
    // 6 and format f is compared as all[6 + f] against all[f]. With three counts last is 12 and
    // the middle size is left out.
    const std::size_t formats = std::size(kFormats);
    const std::size_t last = fixtures.size() - formats;
    const double scale = static_cast<double>(fixtures[last].count) / fixtures[0].count;
    for (std::size_t f = 0; f < formats; ++f) {
        // Time growth divided by count growth: 2 ms against 30 ms over ten times the entries is 15
        // / 10 = 1.5, the highest value that still meets the goal. Taking a member pointer lets
        // one lambda serve all three figures.
        const auto growth = [&](auto member) {
            return (all[last + f].*member).median / (all[f].*member).median / scale;
        };
        const double floorGrowth = growth(&Figures::floor);
        const double readerGrowth = growth(&Figures::reader);
        const double windowGrowth = growth(&Figures::window);
        std::printf(
            "%-4s time per entry, %d vs %d entries: (a) %.2fx, (b) %.2fx, (c) %.2fx "
            "(1.00 = linear; goal: roughly constant, here <= 1.5x: %s); per entry at %d: "
            "(a) %.2f us, (b) %.2f us, (c) %.2f us\n",
            kFormats[f].name, fixtures[last].count, fixtures[0].count, floorGrowth, readerGrowth,
            windowGrowth, Verdict(readerGrowth <= 1.5 && windowGrowth <= 1.5), fixtures[last].count,
            all[last + f].floor.median / fixtures[last].count * 1e6,
            all[last + f].reader.median / fixtures[last].count * 1e6,
            all[last + f].window.median / fixtures[last].count * 1e6);
    }
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/1);  // NOLINT(concurrency-mt-unsafe)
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

    std::vector<Tracks> tracks;
    tracks.reserve(counts.size());
    std::vector<Fixture> fixtures;  // by count, then by format
    for (const int count : counts) {
        const double seconds = bench::SecondsOf([&] {
            tracks.push_back(MakeTracks(work.path(), count));
            for (const Format& format : kFormats)
                fixtures.push_back(MakeFixture(tracks.back(), format));
        });
        std::printf("made %d empty files and a playlist of each format in %.2f s\n", count,
                    seconds);
    }

    // Before this process grows: a child's peak starts from its parent's size at the spawn.
    const Fixture& largest = fixtures[fixtures.size() - std::size(kFormats)];
    const double parentMB = bench::PeakRssMB();
    double peakMB = 0, peakSeconds = 0;
    const std::string peak =
        bench::RunThisProgram({argv[0], "--peak", largest.playlist, std::to_string(largest.count)});
    if (std::sscanf(peak.c_str(), "%lf %lf", &peakMB, &peakSeconds) != 2)
        Fail("the memory run printed: " + peak);

    QApplication app(argc, argv);
    constexpr int kRepeats = 11;
    constexpr double kReaderGoal = 1.5;
    constexpr double kWindowGoal = 1.75;
    std::printf(
        "\n(a) floor: read the playlist, one stat per entry\n"
        "(b) ReadPlaylistEntries into a TrackList\n"
        "(c) main window (offscreen): click \"Открыть плейлист\", grid filled and painted\n"
        "median of %d runs after one warm-up, every format in turn in each run; +-: half the\n"
        "interquartile range, as a share of the median; a ratio is of the medians, its +- that\n"
        "of the ratios each run took\n\n",
        kRepeats);
    std::printf("%-6s %8s %16s %16s %16s %13s %13s\n", "format", "entries", "(a) floor ms",
                "(b) reader ms", "(c) window ms", "(b)/(a)", "(c)/(a)");

    std::vector<Figures> all;
    for (std::size_t first = 0; first < fixtures.size(); first += std::size(kFormats)) {
        std::vector<const Fixture*> ofOneSize;
        for (std::size_t f = first; f < first + std::size(kFormats); ++f)
            ofOneSize.push_back(&fixtures[f]);
        for (const Figures& f : Measure(ofOneSize, kRepeats)) all.push_back(f);
    }
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const Figures& f = all[i];
        std::printf(
            "%-6s %8d %8.2f +-%3.0f%% %8.2f +-%3.0f%% %8.2f +-%3.0f%% %6.2f +-%3.0f%% %6.2f "
            "+-%3.0f%%\n",
            fixtures[i].format->name, fixtures[i].count, f.floor.median * 1e3, f.floor.spread * 100,
            f.reader.median * 1e3, f.reader.spread * 100, f.window.median * 1e3,
            f.window.spread * 100, f.reader.median / f.floor.median, f.readerRatio.spread * 100,
            f.window.median / f.floor.median, f.windowRatio.spread * 100);
    }

    std::printf("\n");
    bool met = true;
    for (std::size_t i = 0; i < fixtures.size(); ++i) {
        const double readerRatio = all[i].reader.median / all[i].floor.median;
        const double windowRatio = all[i].window.median / all[i].floor.median;
        std::printf("%-4s %6d entries: (b)/(a) = %.2fx, (c)/(a) = %.2fx", fixtures[i].format->name,
                    fixtures[i].count, readerRatio, windowRatio);
        // The goals are set for large playlists; a small one takes a few milliseconds.
        if (fixtures[i].count >= 100000) {
            met = met && readerRatio <= kReaderGoal && windowRatio <= kWindowGoal;
            std::printf(" (goals <= %.2gx: %s, <= %.3gx: %s)", kReaderGoal,
                        Verdict(readerRatio <= kReaderGoal), kWindowGoal,
                        Verdict(windowRatio <= kWindowGoal));
        }
        std::printf("\n");
    }
    if (counts.size() >= 2) PrintGrowth(fixtures, all);
    std::printf(
        "peak memory (ru_maxrss) of the %d-entry M3U load with the grid, own process: %.1f MB "
        "(goal <= 150 MB: %s; its one cold load took %.1f ms; parent was %.1f MB at spawn)\n",
        largest.count, peakMB, Verdict(peakMB <= 150.0), peakSeconds * 1e3, parentMB);
    std::printf(
        "at 100000 entries or more, every format's reader within %.2gx of the floor and its "
        "window load within %.3gx: %s\n",
        kReaderGoal, kWindowGoal, Verdict(met));
    return 0;
}
