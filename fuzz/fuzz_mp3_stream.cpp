// An MP3's rate and average bit rate on any bytes, read through a descriptor as from a file:
// it never crashes, and what it tells is what a Layer III stream can be.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "fuzz/Check.h"
#include "media/mp3/Mp3Stream.h"
#include "platform/system/UniqueFd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace trekvoz::media;
    using trekvoz::fuzz::Check;
    const trekvoz::platform::UniqueFd fd(memfd_create("mp3", MFD_CLOEXEC));
    Check(fd.valid() && write(fd.get(), data, size) == static_cast<ssize_t>(size));
    const Mp3StreamExpected<Mp3Stream> stream = ReadMp3Stream(fd.get());
    if (!stream.ok()) {
        Check(stream.error().cause == Mp3StreamCause::NotMp3);
        return 0;
    }
    constexpr int kRates[] = {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000};
    Check(std::ranges::find(kRates, stream->rate) != std::end(kRates));
    const int highest = stream->version == MpegVersion::One ? 320 : 160;
    Check(stream->averageKbps >= 0 && stream->averageKbps <= highest);
    return 0;
}
