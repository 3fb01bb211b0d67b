#include "media/shape/SongShaper.h"

#include <sys/stat.h>

#include <utility>
#include <vector>

#include "media/convert/Mp3Size.h"
#include "media/mp3/Mp3Stream.h"
#include "media/shape/ShapeFingerprint.h"
#include "media/tags/FieldTags.h"
#include "media/tags/PlayerTag.h"
#include "media/tags/ReadTags.h"

namespace trekvoz::media {
namespace {

constexpr int kPlayerRate = 44100;

std::uint64_t SizeOf(int fd) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? static_cast<std::uint64_t>(status.st_size) : 0;
}

ShapeDecision AsItIs(int fd) {
    return {.bytes = SizeOf(fd)};
}

// The six tags the converter reads through FFmpeg, as the one tag writer takes them.
TagValues SixTags(const convert::SongTags& six) {
    std::vector<std::pair<std::string, std::string>> fields;
    const std::pair<const char*, const std::optional<std::string>*> keyed[] = {
        {"TITLE", &six.title},       {"ARTIST", &six.artist}, {"ALBUM", &six.album},
        {"TRACKNUMBER", &six.track}, {"DATE", &six.year},     {"GENRE", &six.genre},
    };
    for (const auto& [key, value] : keyed)
        if (*value) fields.emplace_back(key, **value);
    return TagValuesOfFields(fields);
}

// Whether the player's limits want the MP3 converted; `resampled` when for its rate.
bool BeyondThePlayer(int fd, const ShapeOptions& options, const std::stop_token& stop,
                     bool& resampled) {
    if (!options.always44100 && options.mp3CapKbps == 0) return false;
    const Mp3StreamExpected<Mp3Stream> stream = ReadMp3Stream(fd, stop);
    if (!stream.ok()) return false;  // its tags and frames decide, as for any other MP3
    resampled = options.always44100 && stream->rate != kPlayerRate;
    return resampled || (options.mp3CapKbps > 0 && stream->averageKbps > options.mp3CapKbps);
}

// A cover made for the player: a front cover in JPEG, without a description.
TagPicture MadeCover(std::string jpeg) {
    TagPicture cover;
    cover.bytes = std::move(jpeg);
    return cover;
}

}  // namespace

SongShaper::SongShaper(ShapeOptions options)
    : options_(std::move(options)),
      shrinker_(options_.playerTag && options_.covers == CoverShaping::Shrunk
                    ? std::make_unique<CoverShrinker>(options_.coverSide)
                    : nullptr) {}

TagValues SongShaper::Shaped(TagValues tags, const std::string& path, ShapeDecision& decision) {
    if (options_.levelled) tags.DropReplayGain();
    switch (options_.covers) {
        case CoverShaping::AsTheyAre:
            break;
        case CoverShaping::Removed:
            tags.pictures.clear();
            break;
        case CoverShaping::Shrunk: {
            const CoverExpected<ShrunkCovers::Cover> cover = shrinker_->CoverOf(tags.Cover(), path);
            tags.pictures.clear();
            if (!cover.ok())
                decision.coverFailed = cover.error();
            else if (*cover)
                tags.pictures.push_back(MadeCover(**cover));
            break;
        }
    }
    if (options_.transliterate) tags.MapTexts(options_.transliterate);
    return tags;
}

ShapeDecision SongShaper::DecideMp3(int fd, const std::string& path,
                                    const convert::AudioFacts& facts, const std::stop_token& stop) {
    bool resampled = false;
    if (BeyondThePlayer(fd, options_, stop, resampled))
        return Converted(fd, path, facts, options_.ConversionKbps(), resampled);
    if (!options_.playerTag && !options_.levelled) return AsItIs(fd);
    ShapeDecision decision{.making = SongMaking::Tagged, .levelled = options_.levelled};
    TagExpected<TaggedMp3> layout = LayOut(fd, path, decision);
    if (!layout.ok()) {
        ShapeDecision asItIs = AsItIs(fd);
        asItIs.tagsNotRead = layout.error();
        return asItIs;
    }
    // Levelling changes the audio, so a copy with the source's own tags is still made.
    if (layout->sameAsSource && !options_.levelled) return AsItIs(fd);
    decision.layout = std::move(*layout);
    decision.bytes = decision.layout.OutputSize();
    decision.fingerprint = ShapingFingerprint(options_, SongMaking::Tagged);
    return decision;
}

TagExpected<TaggedMp3> SongShaper::LayOut(int fd, const std::string& path,
                                          ShapeDecision& decision) {
    if (!options_.playerTag) return LayOutWithoutReplayGain(fd);
    const TagExpected<TagValues> tags = ReadSongTags(fd);
    if (!tags.ok()) return tags.error();
    const TagValues shaped = Shaped(*tags, path, decision);
    return LayOutTaggedMp3(fd, RenderPlayerTag(shaped),
                           options_.id3v1 ? RenderId3v1(shaped) : std::string());
}

ShapeDecision SongShaper::DecideConversion(int fd, const std::string& path,
                                           const convert::AudioFacts& facts, int kbps) {
    return Converted(fd, path, facts, kbps,
                     options_.always44100 && facts.sampleRate != kPlayerRate);
}

ShapeDecision SongShaper::Converted(int fd, const std::string& path,
                                    const convert::AudioFacts& facts, int kbps, bool resampled) {
    ShapeDecision decision{
        .making = SongMaking::Converted,
        .kbps = kbps,
        .resampled = resampled,
        .levelled = options_.levelled,
        .fingerprint = ShapingFingerprint(options_, SongMaking::Converted, resampled)};
    TagValues tags = SixTags(facts.tags);
    if (options_.playerTag) {
        TagExpected<TagValues> read = ReadSongTags(fd);
        // TagLib has no tags for raw ADTS AAC: FFmpeg's six are all it carries.
        if (!read.ok() && read.error().cause != TagCause::NoTagType)
            decision.tagsNotRead = read.error();
        tags = Shaped(read.ok() ? std::move(*read) : std::move(tags), path, decision);
    }
    decision.layout.head = RenderPlayerTag(tags);
    if (options_.playerTag && options_.id3v1) decision.layout.tail = RenderId3v1(tags);
    decision.layout.audioLength = static_cast<std::uint64_t>(
        convert::EstimateMp3AudioBytes(facts, kbps, options_.always44100));
    decision.bytes = decision.layout.OutputSize();
    return decision;
}

ShapeDecision SongShaper::Unlevelled(ShapeDecision decision, std::uint64_t sourceBytes) const {
    decision.levelled = false;
    if (decision.making == SongMaking::Tagged && !options_.playerTag) {
        decision.making = SongMaking::AsItIs;
        decision.layout = {};
        decision.bytes = sourceBytes;
    }
    return decision;
}

}  // namespace trekvoz::media
