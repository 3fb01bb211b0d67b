#include "media/convert/AudioProbe.h"

#include <cstring>
#include <vector>

#include "media/convert/FfmpegLog.h"
#include "media/convert/SourceReader.h"

namespace trekvoz::convert {
namespace {

void AddEntries(const AVDictionary* dictionary, std::vector<TagEntry>& entries) {
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)) != nullptr)
        entries.emplace_back(entry->key, entry->value);
}

}  // namespace

AudioFacts FactsOf(const SourceReader& reader) {
    const AVFormatContext& format = reader.format();
    const AVCodecParameters& audio = *reader.stream().codecpar;
    AudioFacts facts;
    facts.container = format.iformat->name;
    facts.codec = avcodec_get_name(audio.codec_id);
    facts.isMp3 =
        std::strcmp(format.iformat->name, "mp3") == 0 && audio.codec_id == AV_CODEC_ID_MP3;
    facts.sampleRate = audio.sample_rate;
    facts.channels = audio.ch_layout.nb_channels;
    facts.seconds = reader.HeaderSeconds();
    facts.lengthEstimated = reader.LengthEstimated();
    // The container's tags first; Ogg keeps them on the stream.
    std::vector<TagEntry> entries;
    AddEntries(format.metadata, entries);
    AddEntries(reader.stream().metadata, entries);
    facts.tags = TagsFrom(entries);
    return facts;
}

ConvertExpected<AudioFacts> ProbeSong(const std::string& path, std::stop_token stop) {
    LogCapture log;
    auto reader = SourceReader::OpenFile(path, std::move(stop));
    if (!reader.ok()) {
        ConvertError error = reader.error();
        error.log = log.text();
        return error;
    }
    AudioFacts facts = FactsOf(**reader);
    // No length in the headers and none FFmpeg can guess (a FLAC with 0 total samples): the
    // samples are counted.
    if (facts.seconds <= 0 && facts.sampleRate > 0) {
        auto tally = (*reader)->Decode([](const AVFrame&) { return true; });
        if (!tally.ok()) {
            ConvertError error = tally.error();
            error.log = log.text();
            return error;
        }
        facts.seconds = static_cast<double>(tally->samples) / facts.sampleRate;
    }
    return facts;
}

}  // namespace trekvoz::convert
