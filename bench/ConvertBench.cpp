// Conversion: FLAC songs made into MP3 by the copy run behind "Копировать" with «Преобразовать в
// MP3 то, что плеер не играет» ticked, side by side with the ffmpeg command converting every song
// at once on every core (xargs -P): onto tmpfs, where nothing but the conversion costs, and onto
// a slow card of the tests' fault file system, beside cp and sync (and cmp) of the same MP3
// files; then the peak memory of a run with every encoder and with one.
#include <sched.h>

#include <QApplication>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/SlowCard.h"
#include "bench/WindowCopy.h"
#include "media/convert/EncoderPool.h"
#include "tests/media/convert/SongWriter.h"
#include "tests/support/TmpfsMount.h"

namespace {

using namespace trekvoz;
using bench::Fail;
namespace fs = std::filesystem;

constexpr int kKbps = 192;
constexpr double kSongSeconds = 60;
constexpr std::uint64_t kCardWriteRate = 10ULL << 20;
constexpr std::uint64_t kCardReadRate = 2 * kCardWriteRate;  // a card reads at about twice that
constexpr double kTimeGoal = 1.1;
constexpr double kMemoryGoalMB = 8;

struct Songs {
    std::string playlist;
    std::vector<fs::path> files;
    fs::path list;  // their paths, each ended by a NUL, for xargs -0
};

// `count` FLAC songs of noise, 44.1 kHz 16-bit stereo, no two alike, written on every core at
// once, and their playlist.
Songs MakeSongs(const fs::path& folder, int count) {
    fs::create_directories(folder);
    Songs songs;
    std::string playlist = "#EXTM3U\n";
    std::string list;
    char name[32];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "song_%03d.flac", i);
        songs.files.push_back(folder / name);
        list.append(songs.files.back().string()).push_back('\0');
        // Appended piece by piece: GCC 12 warns falsely on "literal" + std::string.
        playlist.append("#EXTINF:60,Artist - Song ").append(std::to_string(i)).append("\n");
        playlist.append(name).append("\n");
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    {
        std::vector<std::jthread> writers;
        for (unsigned i = 0; i < convert::UsableCores(); ++i)
            writers.emplace_back([&] {
                for (std::size_t song = next++; song < songs.files.size(); song = next++) {
                    testing::SongSpec spec;
                    spec.seconds = kSongSeconds;
                    spec.sampleBits = 16;
                    spec.seed = static_cast<std::uint32_t>(song + 1);
                    if (!testing::WriteSongFile(songs.files[song].string(), spec)) failed = true;
                }
            });
    }
    if (failed) Fail("FFmpeg could not write the FLAC songs");
    songs.playlist = (folder / "bench.m3u").string();
    bench::WriteFile(songs.playlist, playlist);
    songs.list = folder / "songs.list";
    bench::WriteFile(songs.list, list);
    bench::SyncFileSystem(folder);  // the sources' own write-back stays out of every figure
    return songs;
}

// An MP3 of the whole song at the rate: its frames and a tag, within 1 % of rate × length.
bool WholeMp3(const fs::path& file) {
    std::error_code error;
    const auto bytes = static_cast<double>(fs::file_size(file, error));
    const double expected = kKbps * 1000.0 / 8 * kSongSeconds;
    return !error && bytes > 0.99 * expected && bytes < 1.01 * expected;
}

void ExpectWholeMp3s(const std::vector<fs::path>& files, const std::string& who) {
    const auto whole = std::ranges::count_if(files, WholeMp3);
    if (whole != static_cast<std::ptrdiff_t>(files.size()))
        Fail(who + " left " + std::to_string(whole) + " of " + std::to_string(files.size()) +
             " whole MP3 files");
}

// ffmpeg -i SONG -b:a 192k OUT.mp3 for every song, as many at once as there are cores.
double ConvertWithFfmpeg(const Songs& songs, const fs::path& destination, unsigned cores) {
    fs::create_directory(destination);
    const double seconds = bench::SecondsOf([&] {
        bench::RunProgram({"xargs", "-0", "-a", songs.list.string(), "-n", "1", "-P",
                           std::to_string(cores), "sh", "-c",
                           "exec ffmpeg -nostdin -loglevel error -i \"$1\" -b:a " +
                               std::to_string(kKbps) + "k \"$0/$(basename \"$1\" .flac).mp3\"",
                           destination.string()});
    });
    std::vector<fs::path> outputs;
    for (const fs::path& song : songs.files)
        outputs.push_back(destination / fs::path(song.stem()).concat(".mp3"));
    ExpectWholeMp3s(outputs, "ffmpeg");
    return seconds;
}

// ffmpeg of the first song alone: how long the card must wait at least before any song is
// whole, when nothing else runs.
double ConvertOneSongAlone(const Songs& songs, const fs::path& destination) {
    fs::create_directory(destination);
    const fs::path mp3 = destination / "alone.mp3";
    const double seconds = bench::SecondsOf([&] {
        bench::RunProgram({"ffmpeg", "-nostdin", "-loglevel", "error", "-i",
                           songs.files.front().string(), "-b:a", std::to_string(kKbps) + "k",
                           mp3.string()});
    });
    ExpectWholeMp3s({mp3}, "ffmpeg");
    return seconds;
}

// The window's run, converting; it must leave every song whole and show no message.
double ConvertWithWindow(const Songs& songs, const fs::path& destination, bool readBack,
                         std::vector<fs::path>* written = nullptr) {
    const bench::WindowRun run = bench::CopyWithWindow(
        songs.playlist, songs.files, destination, {.readBack = readBack, .convertKbps = kKbps});
    if (!run.messages.empty()) Fail("the run showed: " + run.messages.front());
    ExpectWholeMp3s(run.expected, "the run");
    if (written != nullptr) *written = run.expected;
    return run.seconds;
}

// cp and sync of the MP3 files onto the card; `compare`: then, as a careful user checks a copy,
// every copy's and original's cached pages dropped and cmp of each.
double CopyMp3s(const std::vector<fs::path>& mp3s, const fs::path& destination, bool compare) {
    fs::create_directory(destination);
    return bench::SecondsOf([&] {
        if (compare)
            bench::CopyAndCompare(mp3s, destination);
        else
            bench::CopyAndSync(mp3s, destination);
    });
}

struct Figures {
    std::vector<double> ffmpeg, tmpfsOff, tmpfsOn;   // onto tmpfs
    std::vector<double> oneSong;                     // ffmpeg of one song alone, onto tmpfs
    std::vector<double> cp, cpCmp, cardOff, cardOn;  // onto the slow card
};

// The ways side by side, run after run, each onto a fresh destination; the order within each
// group rotates from run to run.
Figures RunInTurns(const Songs& songs, const std::vector<fs::path>& mp3s, const fs::path& tmpfs,
                   const fs::path& card, unsigned cores, int runs) {
    std::printf("%4s %10s %10s %10s %10s | %10s %10s %10s %10s\n", "run", "(h) 1 song",
                "(a) ffmpeg", "(b) off", "(c) on", "(d) cp", "(e) cp+cmp", "(f) off", "(g) on");
    Figures figures;
    const fs::path onTmpfs = tmpfs / "destination";
    const fs::path onCard = card / "destination";
    for (int i = 0; i < runs; ++i) {
        const double h = ConvertOneSongAlone(songs, onTmpfs);
        bench::Drop(onTmpfs, tmpfs);
        double a = 0, b = 0, c = 0;
        bench::InTurns(i,
                       {[&] { a = ConvertWithFfmpeg(songs, onTmpfs, cores); },
                        [&] { b = ConvertWithWindow(songs, onTmpfs, false); },
                        [&] { c = ConvertWithWindow(songs, onTmpfs, true); }},
                       [&] { bench::Drop(onTmpfs, tmpfs); });
        double d = 0, e = 0, f = 0, g = 0;
        bench::InTurns(
            i,
            {[&] { d = CopyMp3s(mp3s, onCard, false); }, [&] { e = CopyMp3s(mp3s, onCard, true); },
             [&] { f = ConvertWithWindow(songs, onCard, false); },
             [&] { g = ConvertWithWindow(songs, onCard, true); }},
            [&] { bench::Drop(onCard, card); });
        std::printf("%4d %10.3f %10.3f %10.3f %10.3f | %10.3f %10.3f %10.3f %10.3f\n", i + 1, h, a,
                    b, c, d, e, f, g);
        std::fflush(stdout);
        figures.oneSong.push_back(h);
        figures.ffmpeg.push_back(a);
        figures.tmpfsOff.push_back(b);
        figures.tmpfsOn.push_back(c);
        figures.cp.push_back(d);
        figures.cpCmp.push_back(e);
        figures.cardOff.push_back(f);
        figures.cardOn.push_back(g);
    }
    return figures;
}

// The machine's load averages (1, 5 and 15 minutes): the figures mean most on an idle machine.
std::string LoadAverages() {
    std::ifstream loadavg("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    loadavg >> one >> five >> fifteen;
    char text[64];
    std::snprintf(text, sizeof text, "%.1f %.1f %.1f", one, five, fifteen);
    return text;
}

double Median(const std::vector<double>& values) {
    return bench::Summarize(values).median;
}

// One line of the goals table; false when the goal is missed.
bool PrintGoal(const char* what, double seconds, const std::string& against, double baseline) {
    const double ratio = seconds / baseline;
    std::printf("%-44s %8.3f  %-28s %8.3f %6.2fx  <= %.2fx %s\n", what, seconds, against.c_str(),
                baseline, ratio, kTimeGoal, ratio <= kTimeGoal ? "ok" : "MISSED");
    return ratio <= kTimeGoal;
}

void PrintTimeGoals(const Figures& figures) {
    const double ffmpeg = Median(figures.ffmpeg);
    const double cp = Median(figures.cp);
    const double cpCmp = Median(figures.cpCmp);
    const std::string slower = ffmpeg >= cp ? "(a) ffmpeg" : "(d) cp+sync";
    const std::string slowerChecked = ffmpeg >= cpCmp ? "(a) ffmpeg" : "(e) cp+sync+cmp";
    std::printf("\nmedians of the runs, in seconds\n%-44s %8s  %-28s %8s %7s  %s\n", "", "run",
                "against the longer of", "that", "ratio", "goal");
    bool met = true;
    met &= PrintGoal("tmpfs (isolates the conversion), check off", Median(figures.tmpfsOff),
                     "(a) ffmpeg", ffmpeg);
    met &= PrintGoal("tmpfs (isolates the conversion), check on", Median(figures.tmpfsOn),
                     "(a) ffmpeg", ffmpeg);
    met &= PrintGoal("slow card at 10 MB/s, check off", Median(figures.cardOff), slower,
                     std::max(ffmpeg, cp));
    met &= PrintGoal("slow card at 10 MB/s, check on", Median(figures.cardOn), slowerChecked,
                     std::max(ffmpeg, cpCmp));
    std::printf("(d) cp+sync %.3f s, (e) cp+sync+cmp %.3f s; goals %s\n", cp, cpCmp,
                met ? "met" : "MISSED");
    // The card gets nothing until one song is whole: the mp3 muxer completes its first frame
    // at the song's end.
    const double alone = Median(figures.oneSong);
    std::printf(
        "a song goes to the card only once it is whole: (h) one song alone takes %.3f s, so a run\n"
        "that writes each song as it is ready ends at best after (h)+(d) = %.3f s (%.2fx of the\n"
        "longer of (a) and (d)), after (h)+(e) = %.3f s with the check (%.2fx of the longer of\n"
        "(a) and (e))\n",
        alone, alone + cp, (alone + cp) / std::max(ffmpeg, cp), alone + cpCmp,
        (alone + cpCmp) / std::max(ffmpeg, cpCmp));
}

// The peak memory of one converting run (check on) onto tmpfs in a process of its own, held to
// `cores` cores so that its pool has that many encoders.
double PeakOfRun(const char* self, const Songs& songs, const fs::path& destination,
                 unsigned cores) {
    const std::string printed = bench::RunThisProgram(
        {self, "--memory-run=" + std::to_string(cores), songs.playlist, destination.string()});
    return std::atof(printed.c_str());
}

void PrintMemoryGoal(const char* self, const Songs& songs, const fs::path& tmpfs, unsigned cores) {
    const fs::path destination = tmpfs / "destination";
    const double all = PeakOfRun(self, songs, destination, cores);
    bench::Drop(destination, tmpfs);
    const double one = PeakOfRun(self, songs, destination, 1);
    bench::Drop(destination, tmpfs);
    const double perEncoder = cores > 1 ? (all - one) / (cores - 1) : 0;
    std::printf(
        "\npeak memory of a converting run (VmHWM, a process of its own, check on): %.1f MB with "
        "%u encoders, %.1f MB with one\n%.2f MB more per encoder (goal < %.0f MB: %s)\n",
        all, cores, one, perEncoder, kMemoryGoalMB, perEncoder < kMemoryGoalMB ? "ok" : "MISSED");
}

void PrintWhatIsTimed(unsigned cores) {
    std::printf(
        "\nevery song to MP3 at %d kbit/s, CBR, joint stereo, LAME's default quality:\n"
        "(a) ffmpeg -i SONG -b:a %dk OUT.mp3, every song, %u at once (xargs -P %u), onto tmpfs\n"
        "(b) main window (%s): «Работать только с mp3» off, «Преобразовать в MP3 то, что плеер\n"
        "    не играет» on at %d кбит/с, its check of the files on the card off; \"Открыть\n"
        "    плейлист\", \"Выберите папку назначения\", the estimate, then the timed click on\n"
        "    \"Копировать\", onto tmpfs\n"
        "(c) as (b), every file read back (the check on, as the window starts), onto tmpfs\n"
        "(d) cp of the run's MP3 files onto the card, then sync -f\n"
        "(e) as (d), then each copy's and original's cached pages dropped and cmp of every file\n"
        "(f) as (b), onto the card; (g) as (c), onto the card\n"
        "(h) ffmpeg of the first song alone, onto tmpfs\n"
        "the card: the tests' fault file system, written at %llu MB/s and read at %llu MB/s\n"
        "a fresh destination each run, dropped and flushed after it; the songs in the page cache\n"
        "(one warm-up of each way onto tmpfs first); the order rotates from run to run\n\n",
        kKbps, kKbps, cores, cores, QGuiApplication::platformName().toStdString().c_str(), kKbps,
        static_cast<unsigned long long>(kCardWriteRate >> 20),
        static_cast<unsigned long long>(kCardReadRate >> 20));
}

// One warm-up of each way onto tmpfs, the songs coming into the page cache; leaves a copy of
// the run's own MP3 files in `mp3Folder` for cp to copy, and returns their paths.
std::vector<fs::path> WarmUp(const Songs& songs, const fs::path& tmpfs, const fs::path& mp3Folder,
                             unsigned cores) {
    const fs::path warm = tmpfs / "destination";
    ConvertWithFfmpeg(songs, warm, cores);
    bench::Drop(warm, tmpfs);
    ConvertWithWindow(songs, warm, true);
    bench::Drop(warm, tmpfs);
    std::vector<fs::path> written;
    ConvertWithWindow(songs, warm, false, &written);
    fs::create_directory(mp3Folder);
    std::vector<fs::path> mp3s;
    for (const fs::path& file : written) {
        mp3s.push_back(mp3Folder / file.filename());
        fs::copy_file(file, mp3s.back());
    }
    bench::Drop(warm, tmpfs);
    bench::SyncFileSystem(mp3Folder);
    return mp3s;
}

// --memory-run=CORES PLAYLIST DESTINATION: one run on the first CORES cores this process may
// use; prints its peak memory in MB.
int MemoryRun(int argc, char** argv) {
    const auto cores = static_cast<unsigned>(std::atoi(std::strchr(argv[1], '=') + 1));
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) Fail("sched_getaffinity failed");
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int core = 0, taken = 0; core < CPU_SETSIZE && taken < static_cast<int>(cores); ++core)
        if (CPU_ISSET(core, &allowed)) {
            CPU_SET(core, &chosen);
            ++taken;
        }
    // Before any thread starts: they all inherit it.
    if (sched_setaffinity(0, sizeof chosen, &chosen) != 0) Fail("sched_setaffinity failed");
    if (convert::UsableCores() != cores) Fail("the pool would not have the encoders asked for");
    QApplication app(argc, argv);
    Songs songs;
    songs.playlist = argv[2];
    const fs::path folder = fs::path(songs.playlist).parent_path();
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().extension() == ".flac") songs.files.push_back(entry.path());
    std::ranges::sort(songs.files);
    ConvertWithWindow(songs, argv[3], true);
    std::printf("%.1f\n", bench::MemoryHighWaterMB());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);  // NOLINT(concurrency-mt-unsafe)
    if (argc == 4 && std::string_view(argv[1]).starts_with("--memory-run="))
        return MemoryRun(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_ROOT [SONGS_PER_CORE [RUNS]]\n", argv[0]);
        return 2;
    }
    const int perCore = argc > 2 ? std::atoi(argv[2]) : 4;
    const int runs = argc > 3 ? std::atoi(argv[3]) : 3;

    const unsigned cores = convert::UsableCores();
    const int count = perCore * static_cast<int>(cores);
    const bench::WorkDir work(argv[1], "convert");
    std::printf(
        "== Conversion ==\ncores: %u (nproc; one encoder each in the run's pool); load average "
        "%s\n",
        cores, LoadAverages().c_str());
    std::printf("work folder %s on %s; the staging files in %s/cache, on the same disk\n",
                work.path().c_str(), work.fileSystem().c_str(), work.path().c_str());
    // The staging files go where the user's cache would be: on the disk.
    setenv("XDG_CACHE_HOME", (work.path() / "cache").c_str(), 1);  // NOLINT(concurrency-mt-unsafe)

    Songs songs;
    const double made = bench::SecondsOf([&] { songs = MakeSongs(work.path() / "songs", count); });
    std::printf("made %d FLAC songs of %.0f s (44.1 kHz, 16-bit stereo, noise) in %.1f s\n", count,
                kSongSeconds, made);

    const fs::path tmpfs = work.path() / "tmpfs";
    fs::create_directory(tmpfs);
    const testing::TmpfsMount tmpfsMount(tmpfs.string(), "2g");
    if (!tmpfsMount.mounted()) Fail("cannot mount tmpfs: " + tmpfsMount.error());
    std::optional<testing::FaultFileSystem> card;
    const fs::path cardFolder = work.path() / "card";
    bench::MountSlow(card, work.path() / "card-data", cardFolder, kCardReadRate, kCardWriteRate);

    QApplication app(argc, argv);
    PrintWhatIsTimed(cores);
    const std::vector<fs::path> mp3s = WarmUp(songs, tmpfs, work.path() / "mp3", cores);
    const Figures figures = RunInTurns(songs, mp3s, tmpfs, cardFolder, cores, runs);
    std::printf("load average after the runs: %s\n", LoadAverages().c_str());
    PrintTimeGoals(figures);
    PrintMemoryGoal(argv[0], songs, tmpfs, cores);
    return 0;  // a goal missed is said in the table; only a run that went wrong fails
}
