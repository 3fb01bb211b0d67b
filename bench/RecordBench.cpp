// The card's record at its file bound: written onto the disk and read back, its time and the
// memory it takes beside the goals (the two together under 1 s, under 100 MB beyond the record
// held), for songs named as a library names them and for names and source paths at their
// longest; and the record of an older version, indented, read once after an update.
#include <malloc.h>

#include <QByteArray>
#include <QJsonDocument>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/BenchSupport.h"
#include "copy/record/CardRecord.h"
#include "platform/write/CardWriter.h"

namespace {

using namespace trekvoz;
using bench::Fail;
namespace fs = std::filesystem;

constexpr double kMB = 1024.0 * 1024.0;
constexpr double kGoalSeconds = 1.0;
constexpr double kGoalMB = 100;

// The bytes the heap holds now.
double HeapMB() {
    return static_cast<double>(mallinfo2().uordblks) / kMB;
}

// Starts the high-water mark afresh at what the process holds now, freed memory given back.
double ResidentFromNow() {
    malloc_trim(0);
    bench::ResetMemoryHighWater();
    return bench::MemoryHighWaterMB();
}

struct Shape {
    const char* name;
    std::size_t nameBytes;  // 0: as a library names its songs
    std::size_t pathBytes;
};

// Appended piece by piece: GCC 12 warns falsely on "literal" + std::string.
RecordedFile SongOf(const Shape& shape, std::size_t index) {
    char number[16];
    std::snprintf(number, sizeof number, "%06zu", index);
    std::string name(number);
    if (shape.nameBytes > 0)
        name.append(shape.nameBytes - name.size() - 4, 'n').append(".mp3");
    else
        name.append(" Исполнитель - Название песни.mp3");
    std::string folder("/");
    if (shape.pathBytes > 0)
        folder.append(shape.pathBytes - name.size() - 10, 'p');
    else
        folder.append("home/user/Музыка/Исполнитель ");
    folder.append(std::to_string(index / 12)).append("/");
    return {name,
            4'000'000 + index,
            {1'766'000'000, static_cast<long>(index)},
            0x0123456789abcdefULL ^ index,
            {"Библиотека.m3u8"},
            {folder + name, 4'000'000 + index, {1'700'000'000, 0}},
            std::nullopt};
}

bool SameFiles(const CardRecord& a, const CardRecord& b) {
    const std::vector<const RecordedFile*> left = a.Files();
    const std::vector<const RecordedFile*> right = b.Files();
    if (left.size() != right.size()) return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        const RecordedFile& x = *left[i];
        const RecordedFile& y = *right[i];
        if (x.name != y.name || x.size != y.size || x.stored.tv_nsec != y.stored.tv_nsec ||
            x.hash != y.hash || x.playlists != y.playlists || x.source.path != y.source.path)
            return false;
    }
    return true;
}

void Measure(const fs::path& root, const Shape& shape, std::size_t files) {
    const bench::WorkDir work(root, "record");
    const std::string folder = work.path().string() + "/";
    std::printf("== The card's record of %zu files: %s, on %s ==\n", files, shape.name,
                work.fileSystem().c_str());

    const double heapBefore = HeapMB();
    CardRecord record;
    for (std::size_t i = 0; i < files; ++i) record.Add(SongOf(shape, i));
    const double held = HeapMB() - heapBefore;

    platform::CardWriter writer;
    double base = ResidentFromNow();
    RecordWritten written;
    const double writeSeconds =
        bench::SecondsOf([&] { written = WriteCardRecord(writer, folder, record); });
    const double writePeak = bench::MemoryHighWaterMB() - base;
    if (!written.result.ok() || written.cut != RecordCut::None) Fail("the record was not written");
    const auto bytes = static_cast<double>(fs::file_size(folder + ".trekvoz.json"));
    std::printf("written: %.3f s, %.1f MB (%.0f B a file), peak +%.0f MB beyond the record\n",
                writeSeconds, bytes / kMB, bytes / static_cast<double>(files), writePeak);

    base = ResidentFromNow();
    CardRecord read;
    const double readSeconds = bench::SecondsOf([&] { read = ReadCardRecord(folder); });
    const double readHeld = HeapMB() - heapBefore - held;
    const double readPeak = bench::MemoryHighWaterMB() - base - readHeld;
    if (!SameFiles(record, read)) Fail("the record read back is not the one written");
    std::printf("read back whole: %.3f s, peak +%.0f MB beyond the record read\n", readSeconds,
                readPeak);
    std::printf("held as read: %.1f MB, %.0f B a file\n", readHeld,
                readHeld * kMB / static_cast<double>(files));
    const double peak = std::max(writePeak, readPeak);
    std::printf(
        "read and write: %.3f s (goal: under %.0f s), peak +%.0f MB (goal: under %.0f MB)"
        "%s\n\n",
        readSeconds + writeSeconds, kGoalSeconds, peak, kGoalMB,
        readSeconds + writeSeconds < kGoalSeconds && peak < kGoalMB ? "" : "  MISSED");
}

// An older version's record of the same files: the same JSON, indented, read whole once.
void MeasureOlder(const fs::path& root, std::size_t files) {
    const bench::WorkDir work(root, "older-record");
    const std::string folder = work.path().string() + "/";
    const Shape library{"as a library names them", 0, 0};
    {
        CardRecord record;
        for (std::size_t i = 0; i < files; ++i) record.Add(SongOf(library, i));
        const QByteArray indented =
            QJsonDocument::fromJson(QByteArray::fromStdString(record.ToJson()))
                .toJson(QJsonDocument::Indented);
        bench::WriteFile(folder + ".trekvoz.json",
                         {indented.constData(), std::size_t(indented.size())});
    }
    const double bytes = static_cast<double>(fs::file_size(folder + ".trekvoz.json"));
    const double base = ResidentFromNow();
    const double heapBefore = HeapMB();
    CardRecord read;
    const double seconds = bench::SecondsOf([&] { read = ReadCardRecord(folder); });
    const double peak = bench::MemoryHighWaterMB() - base - (HeapMB() - heapBefore);
    if (read.size() != files) Fail("the older record was not read");
    std::printf("== An older version's record of %zu files, %.1f MB indented ==\n", files,
                bytes / kMB);
    std::printf("read once: %.3f s, peak +%.0f MB beyond the record read\n\n", seconds, peak);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) Fail("usage: trekvoz_bench_record WORK_ROOT [FILES]");
    const fs::path root = argv[1];
    const std::size_t files = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : CardRecord::kMaxFiles;
    Measure(root, {"named as a library names them", 0, 0}, files);
    Measure(root, {"names of 255 bytes, source paths of 4,096", 255, 4096}, files);
    MeasureOlder(root, files);
    return 0;
}
