#include "media/tags/Mp3Layout.h"

#include <taglib/apefooter.h>
#include <taglib/apetag.h>
#include <taglib/id3v2tag.h>
#include <taglib/mpegfile.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "media/tags/Id3v2Tags.h"
#include "media/tags/OnStream.h"
#include "media/tags/TagValues.h"

namespace trekvoz::media {
namespace {

using namespace TagLib;

constexpr std::uint64_t kId3v1Size = 128;

struct AudioRange {
    std::uint64_t offset = 0, end = 0;
};

// From the first MPEG frame to the APE and ID3v1 tags at the end; lastFrameOffset() would be
// the start of the last frame, not its end.
TagExpected<AudioRange> AudioRangeOf(MPEG::File& file) {
    if (!file.isValid()) return TagError{TagCause::DamagedFile};
    const auto length = static_cast<std::uint64_t>(file.length());
    const long first = file.firstFrameOffset();
    if (first < 0) return TagError{TagCause::NoMpegAudio};
    std::uint64_t end = length;
    if (file.hasID3v1Tag()) end -= std::min(end, kId3v1Size);
    if (file.hasAPETag())
        end -= std::min<std::uint64_t>(end, file.APETag()->footer()->completeTagSize());
    const auto offset = static_cast<std::uint64_t>(first);
    if (end <= offset) return TagError{TagCause::NoMpegAudio};
    return AudioRange{offset, end};
}

std::string ReadAt(File& file, std::uint64_t offset, std::uint64_t length) {
    file.seek(static_cast<long>(offset));
    const ByteVector bytes = file.readBlock(static_cast<unsigned long>(length));
    return std::string(bytes.data(), bytes.size());
}

std::string BytesOf(const ByteVector& bytes) {
    return std::string(bytes.data(), bytes.size());
}

TaggedMp3 LayOut(MPEG::File& file, const AudioRange& audio, std::string head, std::string tail) {
    TaggedMp3 layout{std::move(head), audio.offset, audio.end - audio.offset, std::move(tail)};
    const auto length = static_cast<std::uint64_t>(file.length());
    layout.sameAsSource = layout.head.size() == audio.offset &&
                          layout.tail.size() == length - audio.end &&
                          ReadAt(file, 0, audio.offset) == layout.head &&
                          ReadAt(file, audio.end, length - audio.end) == layout.tail;
    return layout;
}

// The source's ID3v2 tag without its ReplayGain frames; the bytes before the audio as they are
// when it has none.
std::string HeadWithoutReplayGain(MPEG::File& file, const AudioRange& audio) {
    ID3v2::Tag* tag = file.hasID3v2Tag() ? file.ID3v2Tag() : nullptr;
    std::vector<ID3v2::Frame*> drop;
    if (tag)
        for (ID3v2::Frame* frame : tag->frameList())
            if (IsReplayGainFrame(*frame)) drop.push_back(frame);
    if (drop.empty()) return ReadAt(file, 0, audio.offset);
    for (ID3v2::Frame* frame : drop) tag->removeFrame(frame);  // and deletes it
    if (tag->frameList().isEmpty()) return {};
    const bool v4 = tag->header()->majorVersion() >= 4;
    return BytesOf(tag->render(v4 ? ID3v2::v4 : ID3v2::v3));
}

// The source's APE tag without its ReplayGain items, then its ID3v1 tag; the bytes after the
// audio as they are when the APE tag has none.
std::string TailWithoutReplayGain(MPEG::File& file, const AudioRange& audio) {
    const auto length = static_cast<std::uint64_t>(file.length());
    APE::Tag* ape = file.hasAPETag() ? file.APETag() : nullptr;
    std::vector<String> drop;
    if (ape)
        for (const auto& [key, item] : ape->itemListMap())
            if (IsReplayGainName(key.to8Bit(true))) drop.push_back(key);
    if (drop.empty()) return ReadAt(file, audio.end, length - audio.end);
    for (const String& key : drop) ape->removeItem(key);
    std::string tail = ape->isEmpty() ? std::string() : BytesOf(ape->render());
    if (file.hasID3v1Tag()) tail += ReadAt(file, length - kId3v1Size, kId3v1Size);
    return tail;
}

// The layout `make` makes of the MP3 on `stream` and its audio range.
template <typename Make>
TagExpected<TaggedMp3> LayOutAudioOf(IOStream& stream, Make make) {
    PrepareTagLib();
    if (StartsWithCutId3v2(stream)) return TagError{TagCause::CutTag};
    MPEG::File file(&stream, ID3v2::FrameFactory::instance(), false);
    const TagExpected<AudioRange> audio = AudioRangeOf(file);
    if (!audio.ok()) return audio.error();
    return make(file, *audio);
}

}  // namespace

TagExpected<TaggedMp3> LayOutTaggedMp3(IOStream& stream, std::string head, std::string tail) {
    return LayOutAudioOf(stream, [&](MPEG::File& file, const AudioRange& audio) {
        return LayOut(file, audio, std::move(head), std::move(tail));
    });
}

TagExpected<TaggedMp3> LayOutWithoutReplayGain(IOStream& stream) {
    return LayOutAudioOf(stream, [](MPEG::File& file, const AudioRange& audio) {
        std::string head = HeadWithoutReplayGain(file, audio);
        std::string tail = TailWithoutReplayGain(file, audio);
        return LayOut(file, audio, std::move(head), std::move(tail));
    });
}

TagExpected<TaggedMp3> LayOutTaggedMp3(int fd, std::string head, std::string tail) {
    return OverDescriptor(fd, [&](IOStream& stream) {
        return LayOutTaggedMp3(stream, std::move(head), std::move(tail));
    });
}

TagExpected<TaggedMp3> LayOutWithoutReplayGain(int fd) {
    return OverDescriptor(fd, [](IOStream& stream) { return LayOutWithoutReplayGain(stream); });
}

TagExpected<std::uint64_t> StreamTaggedMp3(int fd, const TaggedMp3& layout, const ByteSink& sink) {
    const auto give = [&sink](std::string_view bytes) { return bytes.empty() || sink(bytes); };
    if (!give(layout.head)) return TagError{TagCause::Stopped};
    std::vector<char> piece(
        std::min<std::uint64_t>(kStreamPiece, std::max<std::uint64_t>(layout.audioLength, 1)));
    std::uint64_t done = 0;
    while (done < layout.audioLength) {
        const std::size_t want = std::min<std::uint64_t>(piece.size(), layout.audioLength - done);
        const ssize_t got =
            pread(fd, piece.data(), want, static_cast<off_t>(layout.audioOffset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return TagError{TagCause::Unreadable, errno};
        if (got == 0) return TagError{TagCause::SourceChanged};
        if (!sink(std::string_view(piece.data(), static_cast<std::size_t>(got))))
            return TagError{TagCause::Stopped};
        done += static_cast<std::uint64_t>(got);
    }
    if (!give(layout.tail)) return TagError{TagCause::Stopped};
    return layout.OutputSize();
}

}  // namespace trekvoz::media
