// A whole library on one card, through the window: N songs of 4 KB in N/12 album folders, one
// M3U8 listing them all, onto a card in memory (tmpfs) and onto a real exFAT image. Timed: the
// list opened and planned, the first run, a second run that copies nothing beside a stat of
// every target, and a tenth of the playlist cut and deleted from the card beside rm + sync of
// as many files of the same size; counted: how often the window heard of the run and how late
// its event loop ran; and the program's peak memory. Each figure beside its floor or goal, and
// its growth from one N to the next (1.00: linear in N).
// Usage: trekvoz_bench_scale WORK_ROOT [N …]
//        trekvoz_bench_scale --one N tmpfs|exfat WORK_ROOT [SHOTS]  (one library, in a process of
//        its own; the window's pictures into the folder SHOTS)
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/SystemNumberFormat.h"
#include "bench/BenchSupport.h"
#include "bench/WindowCopy.h"
#include "platform/system/FolderMemory.h"
#include "tests/support/ExfatCard.h"
#include "tests/support/TmpfsMount.h"
#include "ui/PlayerDialog.h"
#include "ui/TForm1.h"

namespace {

using namespace trekvoz;
using bench::Fail;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Figures = std::map<std::string, double>;

constexpr std::size_t kSongBytes = 4096;
constexpr int kSongsPerAlbum = 12;
constexpr int kCutEvery = 10;         // every tenth song leaves the playlist
constexpr double kSecondOnTmpfs = 5;  // × a stat of every target
constexpr double kSecondOnExfat = 2;  // the same, where the FUSE driver's stat dominates
constexpr double kDeleteGoal = 3;     // × rm + sync of the same files
constexpr double kPostsPerSecond = 20;
constexpr int kLagTickMs = 10;

template <typename Control>
Control& Find(const TForm1& form, const char* name) {
    auto* const found = form.findChild<Control*>(QString::fromLatin1(name));
    if (found == nullptr) Fail(std::string("the window has no ") + name);
    return *found;
}

struct Library {
    std::vector<std::string> entries;  // as the playlist lists them, below its folder
    fs::path folder;
};

// Appended piece by piece: GCC 12 warns falsely on "literal" + std::string.
Library MakeLibrary(const fs::path& folder, int songs) {
    Library library{{}, folder};
    std::string bytes(kSongBytes, 's');
    char name[64];
    for (int i = 0; i < songs; ++i) {
        std::snprintf(name, sizeof name, "Альбом %05d/%06d Песня.mp3", i / kSongsPerAlbum, i);
        library.entries.emplace_back(name);
        const fs::path path = folder / library.entries.back();
        if (i % kSongsPerAlbum == 0) fs::create_directories(path.parent_path());
        std::snprintf(bytes.data(), bytes.size(), "%d", i);  // no two alike
        bench::WriteFile(path, bytes);
    }
    return library;
}

// The playlist of every song, or of all but every `cutEvery`-th.
std::string WritePlaylist(const Library& library, int cutEvery) {
    std::string text = "#EXTM3U\n";
    for (std::size_t i = 0; i < library.entries.size(); ++i) {
        if (cutEvery > 0 && i % static_cast<std::size_t>(cutEvery) == 0) continue;
        text.append("#EXTINF:240,Исполнитель - Песня ").append(std::to_string(i)).append("\n");
        text.append(library.entries[i]).append("\n");
    }
    const fs::path playlist = library.folder / "Библиотека.m3u8";
    bench::WriteFile(playlist, text);
    return playlist.string();
}

// The songs on the card, anywhere below `card`.
std::vector<fs::path> SongsOn(const fs::path& card) {
    std::vector<fs::path> songs;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(card))
        if (entry.is_regular_file() && entry.path().extension() == ".mp3")
            songs.push_back(entry.path());
    return songs;
}

double StatEvery(const std::vector<fs::path>& files) {
    double best = 1e9;
    for (int round = 0; round < 3; ++round)
        best = std::min(best, bench::SecondsOf([&] {
                            struct stat info {};
                            for (const fs::path& file : files)
                                if (stat(file.c_str(), &info) != 0) Fail("no " + file.string());
                        }));
    return best;
}

// rm + sync of as many files as `files`, copies of them made beside for it.
double RemoveAndSync(const std::vector<fs::path>& files, const fs::path& card) {
    const fs::path aside = card / "floor";
    fs::create_directory(aside);
    std::vector<fs::path> copies;
    for (const fs::path& file : files) {
        copies.push_back(aside / std::to_string(copies.size()));
        fs::copy_file(file, copies.back());
    }
    bench::SyncFileSystem(card);
    const double seconds = bench::SecondsOf([&] {
        for (const fs::path& copy : copies)
            if (unlink(copy.c_str()) != 0) Fail("cannot remove " + copy.string());
        bench::SyncFileSystem(card);
    });
    fs::remove(aside);
    return seconds;
}

// How often the window hears of the run, and how late its event loop gets to a timer.
class Watch final {
  public:
    explicit Watch(TForm1& form) {
        form.SetCopyHook([this](const std::string&) { ++posts_; });
        timer_.setInterval(kLagTickMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const Clock::time_point now = Clock::now();
            lag_ = std::max(lag_, std::chrono::duration<double>(now - last_).count());
            last_ = now;
        });
    }
    void Begin() {
        posts_ = 0;
        lag_ = 0;
        last_ = Clock::now();
        timer_.start();
    }
    void End() { timer_.stop(); }
    int posts() const { return posts_; }
    // The longest the window's thread was away, beyond the timer's own interval, in ms.
    double lagMs() const { return std::max(0.0, lag_ * 1000 - kLagTickMs); }

  private:
    QTimer timer_;
    Clock::time_point last_;
    double lag_ = 0;
    int posts_ = 0;
};

// What the process holds in memory now (VmRSS), in MB, freed memory given back first: the
// heap's own figures (mallinfo2) leave out the arenas of the run's threads.
double ResidentMB() {
    malloc_trim(0);
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmRSS:")) return std::stod(line.substr(6)) / 1024.0;  // in kB
    Fail("no VmRSS in /proc/self/status");
}

// The high-water mark started afresh at what the process holds now.
void MemoryFromNow() {
    malloc_trim(0);
    bench::ResetMemoryHighWater();
}

// `listed`, when given, learns what the process holds once the list is open, before the folder
// is chosen.
void Open(TForm1& form, bench::BenchDialogs& dialogs, const std::string& playlist,
          double* listed = nullptr) {
    dialogs.openFileAnswer = playlist;
    Find<QPushButton>(form, "Button1").click();
    if (listed != nullptr) *listed = ResidentMB();
    Find<QPushButton>(form, "Button5").click();
    bench::WaitForThePlan(form);
}

double Copy(TForm1& form) {
    return bench::SecondsOf([&] {
        Find<QPushButton>(form, "Button6").click();
        while (form.CopyRunning()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    });
}

// With `shots`, the window as it looks a second into each step and after it, saved there.
Figures RunOne(int songs, bool exfat, const fs::path& root, const std::optional<fs::path>& shots) {
    const bench::WorkDir work(root, "scale");
    const Library library = MakeLibrary(work.path() / "music", songs);
    const std::string whole = WritePlaylist(library, 0);
    std::optional<testing::TmpfsMount> memory;
    std::optional<testing::ExfatCard> image;
    fs::path card;
    if (exfat) {
        // mkfs.exfat gives an image of this size 32 KB clusters: a song takes one.
        fs::create_directory(work.path() / "exfat");
        image.emplace((work.path() / "exfat").string(),
                      static_cast<std::uint64_t>(songs) * 48 * 1024 + (256u << 20));
        if (!image->mounted()) Fail(image->error());
        card = image->path();
    } else {
        card = work.path() / "card";
        fs::create_directory(card);
        const std::string size = std::to_string(songs * 12 / 1024 + 64) + "m";
        memory.emplace(card.string(), size);
        if (!memory->mounted()) Fail(memory->error());
    }

    bench::BenchDialogs dialogs;
    dialogs.directoryAnswer = card.string();
    platform::FolderMemory keepsNothing({}, {});
    ModalPlayerDialog playerDialog;  // never opened
    TForm1 form(dialogs, playerDialog, keepsNothing, SystemNumberFormat());
    form.show();
    QCoreApplication::processEvents();
    Watch watch(form);
    Figures figures;
    figures["baseHeld"] = ResidentMB();
    const auto shoot = [&](const std::string& name) {
        if (shots) form.grab().save(QString::fromStdString((*shots / (name + ".png")).string()));
    };
    const auto phase = [&](const std::string& name, const std::function<double()>& timed) {
        MemoryFromNow();
        watch.Begin();
        QTimer during;
        during.setSingleShot(true);
        QObject::connect(&during, &QTimer::timeout, [&] { shoot(name + "-during"); });
        if (shots) during.start(1000);
        figures[name] = timed();
        watch.End();
        shoot(name + "-after");
        figures[name + "Peak"] = bench::MemoryHighWaterMB();
        figures[name + "Held"] = ResidentMB();  // what stays held after it
        figures[name + "Lag"] = watch.lagMs();
        figures[name + "Posts"] = watch.posts() / std::max(figures[name], 1e-3);
    };

    phase("open", [&] {
        return bench::SecondsOf([&] { Open(form, dialogs, whole, &figures["listHeld"]); });
    });
    phase("first", [&] { return Copy(form); });
    const std::vector<fs::path> targets = SongsOn(card);
    if (targets.size() != static_cast<std::size_t>(songs))
        Fail("the card holds " + std::to_string(targets.size()) + " songs");

    Open(form, dialogs, whole);
    phase("second", [&] { return Copy(form); });
    figures["statFloor"] = StatEvery(targets);

    std::vector<fs::path> cut;
    for (std::size_t i = 0; i < targets.size(); i += kCutEvery) cut.push_back(targets[i]);
    figures["rmFloor"] = RemoveAndSync(cut, card);
    Open(form, dialogs, WritePlaylist(library, kCutEvery));
    Find<QCheckBox>(form, "DeleteRemovedBox").click();
    bench::WaitForThePlan(form);
    dialogs.confirmAnswer = true;
    phase("delete", [&] { return Copy(form); });
    const std::size_t left = SongsOn(card).size();
    const std::size_t kept = static_cast<std::size_t>(songs - (songs + kCutEvery - 1) / kCutEvery);
    if (left != kept)
        Fail("after the deletion the card holds " + std::to_string(left) + " songs, not " +
             std::to_string(kept));
    // The deletion's question, and nothing else.
    if (dialogs.messages.size() != 1) Fail("the runs said: " + dialogs.messages.back());
    return figures;
}

std::string Format(const Figures& figures) {
    std::ostringstream out;
    for (const auto& [name, value] : figures) out << name << '=' << value << '\n';
    return out.str();
}

Figures Parse(const std::string& text) {
    Figures figures;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (const std::size_t at = line.find('='); at != std::string::npos)
            figures[line.substr(0, at)] = std::stod(line.substr(at + 1));
    return figures;
}

struct Measured {
    int songs;
    std::string card;
    Figures figures;
};

void PrintTable(const std::vector<Measured>& rows) {
    std::printf(
        "%-6s %7s | %7s %7s %8s %8s %6s | %7s %7s %6s | %7s %7s %6s | %7s %7s | %7s %7s %7s "
        "%7s | %8s\n",
        "card", "N", "open s", "first s", "files/s", "posts/s", "lag ms", "second", "stat", "x",
        "delete", "rm+sync", "x", "peak MB", "goal", "KB/song", "list", "planned", "ran", "growth");
    const Measured* before = nullptr;
    for (const Measured& row : rows) {
        const Figures& f = row.figures;
        const double second = f.at("second") / f.at("statFloor");
        const double deletion = f.at("delete") / f.at("rmFloor");
        const double peak =
            std::max({f.at("openPeak"), f.at("firstPeak"), f.at("secondPeak"), f.at("deletePeak")});
        const double peakGoal = row.songs >= 100000 ? 400 : row.songs >= 30000 ? 200 : 0;
        const double secondGoal = row.card == "exfat" ? kSecondOnExfat : kSecondOnTmpfs;
        const double lag =
            std::max({f.at("openLag"), f.at("firstLag"), f.at("secondLag"), f.at("deleteLag")});
        std::string peakText = "-";
        if (peakGoal > 0)
            peakText.assign(peak < peakGoal ? "<" : "!").append(std::to_string(int(peakGoal)));
        std::string growth = "-";
        if (before != nullptr && before->card == row.card) {
            // Each timed step's growth beside N's: the worst of them.
            const double n = static_cast<double>(row.songs) / before->songs;
            double worst = 0;
            for (const char* step : {"open", "first", "second", "delete"})
                worst = std::max(worst, f.at(step) / before->figures.at(step) / n);
            char text[16];
            std::snprintf(text, sizeof text, "%.2f", worst);
            growth = text;
        }
        std::printf(
            "%-6s %7d | %7.2f %7.2f %8.0f %8.1f %6.0f | %7.3f %7.3f %5.1f%s | %7.3f %7.3f "
            "%5.1f%s | %7.0f %7s | %7.2f %7.2f %7.2f %7.2f | %8s\n",
            row.card.c_str(), row.songs, f.at("open"), f.at("first"), row.songs / f.at("first"),
            f.at("firstPosts"), lag, f.at("second"), f.at("statFloor"), second,
            second <= secondGoal ? " " : "!", f.at("delete"), f.at("rmFloor"), deletion,
            deletion <= kDeleteGoal ? " " : "!", peak, peakText.c_str(), peak * 1024 / row.songs,
            (f.at("listHeld") - f.at("baseHeld")) * 1024 / row.songs,
            (f.at("openHeld") - f.at("baseHeld")) * 1024 / row.songs,
            (f.at("secondHeld") - f.at("baseHeld")) * 1024 / row.songs, growth.c_str());
        before = &row;
    }
    std::printf(
        "Goals: the second run ≤ %.0f× a stat of every target on tmpfs, ≤ %.0f× on exFAT; the "
        "deletion ≤ %.0f× rm + sync (its record's write included here); at most %.0f posts a "
        "second; the peak under 200 MB at 30,000 and 400 MB at 100,000; growth (the worst "
        "step's time per N against the N before) near 1.00. \"!\" marks a missed goal. "
        "KB/song: the peak per song; list, planned, ran: the memory held per song beyond the "
        "empty window's with the list open, then planned for the chosen card, and after the "
        "second run.\n",
        kSecondOnTmpfs, kSecondOnExfat, kDeleteGoal, kPostsPerSecond);
}

}  // namespace

int main(int argc, char** argv) {
    if ((argc == 5 || argc == 6) && std::string(argv[1]) == "--one") {
        QApplication app(argc, argv);
        const std::string card = argv[3];
        if (card != "tmpfs" && card != "exfat") Fail("a card is tmpfs or exfat");
        std::optional<fs::path> shots;
        if (argc == 6) shots = argv[5];
        std::fputs(Format(RunOne(std::stoi(argv[2]), card == "exfat", argv[4], shots)).c_str(),
                   stdout);
        return 0;
    }
    if (argc < 2) Fail("usage: trekvoz_bench_scale WORK_ROOT [N …]");
    if (geteuid() != 0) {
        std::puts("== Scale: SKIPPED: needs root (a tmpfs mount, an exFAT image) ==");
        return 0;
    }
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) sizes.push_back(std::stoi(argv[i]));
    if (sizes.empty()) sizes = {2000, 10000, 30000, 100000};
    std::vector<Measured> rows;
    const auto measure = [&](int songs, const char* card) {
        std::fprintf(stderr, "%s, %d songs…\n", card, songs);
        rows.push_back({songs, card,
                        Parse(bench::RunThisProgram(
                            {argv[0], "--one", std::to_string(songs), card, argv[1]}))});
    };
    for (const int songs : sizes) measure(songs, "tmpfs");
    measure(std::min(10000, sizes.back()), "exfat");
    std::printf("== Scale: a library of 4 KB songs through the window, one process per row ==\n");
    PrintTable(rows);
    return 0;
}
