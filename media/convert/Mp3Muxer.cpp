#include "media/convert/Mp3Muxer.h"

#include <utility>

namespace trekvoz::convert {
namespace {

// A write-only memory output that can't seek, so the muxer writes the tag alone.
class DynamicBuffer final {
  public:
    DynamicBuffer() {
        if (avio_open_dyn_buf(&io_) >= 0) io_->seekable = 0;
    }
    DynamicBuffer(const DynamicBuffer&) = delete;
    DynamicBuffer& operator=(const DynamicBuffer&) = delete;
    ~DynamicBuffer() {
        if (io_) Close();
    }

    AVIOContext* get() const { return io_; }
    // Ends the buffer; the bytes written.
    std::int64_t Close() {
        std::uint8_t* bytes = nullptr;
        const int size = avio_close_dyn_buf(std::exchange(io_, nullptr), &bytes);
        av_free(bytes);
        return size;
    }

  private:
    AVIOContext* io_ = nullptr;
};

}  // namespace

ff::Output MakeMp3Muxer(const std::optional<SongTags>& tags, AVIOContext* io) {
    AVFormatContext* raw = nullptr;
    if (avformat_alloc_output_context2(&raw, nullptr, "mp3", nullptr) < 0) return nullptr;
    ff::Output muxer(raw);
    muxer->pb = io;
    muxer->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (tags) {
        const std::pair<const char*, const std::optional<std::string>*> frames[] = {
            {"TIT2", &tags->title}, {"TPE1", &tags->artist}, {"TALB", &tags->album},
            {"TRCK", &tags->track}, {"TYER", &tags->year},   {"TCON", &tags->genre},
        };
        for (const auto& [frame, value] : frames)
            if (*value) av_dict_set(&muxer->metadata, frame, (*value)->c_str(), 0);
    }
    if (avformat_new_stream(muxer.get(), nullptr) == nullptr) return nullptr;
    return muxer;
}

int WriteMp3Header(AVFormatContext& muxer, bool withTag) {
    ff::Options options;
    // Version 0 writes no ID3v2 tag.
    options.Set("id3v2_version", withTag ? "3" : "0")
        .Set("write_id3v1", "0")
        .Set("write_xing", "1");
    return avformat_write_header(&muxer, options.get());
}

std::int64_t Id3TagBytes(const SongTags& tags, int rate, int channels, int kbps) {
    DynamicBuffer buffer;
    if (buffer.get() == nullptr) return 0;
    ff::Output muxer = MakeMp3Muxer(tags, buffer.get());
    if (!muxer) return 0;
    AVCodecParameters& audio = *muxer->streams[0]->codecpar;
    audio.codec_type = AVMEDIA_TYPE_AUDIO;
    audio.codec_id = AV_CODEC_ID_MP3;
    audio.sample_rate = rate;
    audio.bit_rate = kbps * 1000;
    av_channel_layout_default(&audio.ch_layout, channels);
    if (WriteMp3Header(*muxer, true) < 0) return 0;
    avio_flush(buffer.get());
    return buffer.Close();
}

}  // namespace trekvoz::convert
