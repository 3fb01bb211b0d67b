// Covers: one shrunk to 300 px from a 1500 × 1500 progressive JPEG, as a run with «Уменьшить»
// shrinks each distinct picture (decoded, scaled, encoded), with the decode's share of it; the
// same picture asked for again by another song of its album; and the peak memory of one
// 3000 × 3000 progressive JPEG shrunk, in a process of its own.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/BenchSupport.h"
#include "media/cover/FolderPictures.h"
#include "media/cover/PictureDecoder.h"
#include "media/cover/ShrinkCover.h"
#include "media/cover/ShrunkCovers.h"

namespace {

using namespace trekvoz;
using bench::Fail;
namespace fs = std::filesystem;

constexpr int kSide = 300;
constexpr int kRuns = 30;

// A pattern with a photograph's entropy: soft colour fields, grain, and a few hard edges.
std::string PhotoLikePpm(int side) {
    std::string ppm = "P6\n" + std::to_string(side) + " " + std::to_string(side) + "\n255\n";
    std::uint32_t noise = 2463534242U;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            const int grain = static_cast<int>(noise % 25) - 12;
            const bool inDisc = (x - side / 3) * (x - side / 3) + (y - side / 2) * (y - side / 2) <
                                side * side / 16;
            const int fields[3] = {(x * 255) / side, (y * 255) / side, ((x + y) * 127) / side};
            for (int c = 0; c < 3; ++c) {
                const int value = (inDisc ? 255 - fields[c] : fields[c]) + grain;
                ppm.push_back(static_cast<char>(std::clamp(value, 0, 255)));
            }
        }
    return ppm;
}

// The pattern as a progressive JPEG written by libjpeg-turbo's cjpeg (FFmpeg writes none).
fs::path MakeProgressiveJpeg(const fs::path& folder, int side) {
    const fs::path ppm = folder / ("photo-" + std::to_string(side) + ".ppm");
    fs::path jpeg = folder / ("photo-" + std::to_string(side) + ".jpg");
    bench::WriteFile(ppm, PhotoLikePpm(side));
    bench::RunProgram(
        {"cjpeg", "-progressive", "-quality", "90", "-outfile", jpeg.string(), ppm.string()});
    return jpeg;
}

std::string ReadPicture(const std::string& path) {
    media::CoverExpected<std::string> bytes = media::ReadPictureFile(path);
    if (!bytes.ok()) Fail("cannot read " + path);
    return std::move(*bytes);
}

double MedianMs(const std::function<void()>& work, int runs) {
    std::vector<double> seconds;
    seconds.reserve(static_cast<std::size_t>(runs));
    for (int run = 0; run < runs; ++run) seconds.push_back(bench::SecondsOf(work));
    return bench::Summarize(seconds).median * 1000;
}

// In a process of its own, whose high-water mark starts at its exec: how far one shrink of the
// picture raises it.
int PeakRun(const char* path) {
    const std::string picture = ReadPicture(path);
    const double before = bench::MemoryHighWaterMB();
    if (!media::ShrinkCover(picture, kSide).ok()) Fail("the picture was not shrunk");
    std::printf("%.1f\n", bench::MemoryHighWaterMB() - before);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "--peak-run") return PeakRun(argv[2]);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s WORK_ROOT\n", argv[0]);
        return 2;
    }
    const bench::WorkDir work(argv[1], "cover");
    std::printf("== Covers ==\n");
    const std::string picture = ReadPicture(MakeProgressiveJpeg(work.path(), 1500).string());
    std::printf("picture: 1500 x 1500 progressive JPEG of %.0f KB (cjpeg -quality 90)\n",
                static_cast<double>(picture.size()) / 1024);

    std::size_t shrunkBytes = 0;
    const double shrink = MedianMs(
        [&] {
            const auto cover = media::ShrinkCover(picture, kSide);
            if (!cover.ok()) Fail("the picture was not shrunk");
            shrunkBytes = cover->size();
        },
        kRuns);
    const double decode = MedianMs(
        [&] {
            if (!media::DecodePicture(picture)) Fail("the picture was not decoded");
        },
        kRuns);
    std::printf(
        "shrunk to %d px: %.1f ms per cover (median of %d), of which the decode %.1f ms; "
        "%.0f KB out\n",
        kSide, shrink, kRuns, decode, static_cast<double>(shrunkBytes) / 1024);

    media::ShrunkCovers covers(kSide);
    if (!covers.Shrink(picture).ok()) Fail("the picture was not shrunk");
    const double again = MedianMs(
        [&] {
            if (!covers.Shrink(picture).ok()) Fail("the cover was not kept");
        },
        kRuns);
    std::printf("the same picture for another song of the album: %.2f ms (its hash)\n", again);

    const fs::path large = MakeProgressiveJpeg(work.path(), 3000);
    const std::string peak = bench::RunThisProgram({argv[0], "--peak-run", large.string()});
    std::printf("a 3000 x 3000 progressive JPEG shrunk: the peak memory rises by %s MB\n",
                peak.substr(0, peak.find('\n')).c_str());
    return 0;
}
