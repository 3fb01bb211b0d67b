#include "tests/media/tags/RawFrames.h"

#include <gtest/gtest.h>
#include <taglib/tstring.h>

#include "tests/media/tags/SourceSongs.h"

namespace trekvoz::testing {

std::vector<RawFrame> RawFramesOf(std::string_view tag) {
    std::vector<RawFrame> frames;
    std::size_t at = 10;
    while (at + 10 <= tag.size() && tag[at] != '\0') {
        std::size_t size = 0;
        for (std::size_t i = 4; i < 8; ++i)
            size = size << 8 | static_cast<unsigned char>(tag[at + i]);
        frames.push_back({std::string(tag.substr(at, 4)), std::string(tag.substr(at + 10, size))});
        at += 10 + size;
    }
    return frames;
}

namespace {

// UTF-16 text (after its byte-order marks) that holds a character beyond ASCII.
bool Utf16BeyondAscii(std::string_view bytes) {
    const std::size_t bom = bytes.find("\xFF\xFE");
    for (std::size_t i = bom == std::string_view::npos ? 0 : bom; i + 1 < bytes.size(); i += 2) {
        const auto low = static_cast<unsigned char>(bytes[i]);
        const auto high = static_cast<unsigned char>(bytes[i + 1]);
        const bool mark = low == 0xFF && high == 0xFE;
        if (!mark && (high != 0 || low >= 0x80)) return true;
    }
    return false;
}

}  // namespace

bool AllAscii(std::string_view bytes) {
    for (const char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

void ExpectPlayersEncoding(const RawFrame& frame) {
    SCOPED_TRACE(frame.id);
    ASSERT_FALSE(frame.data.empty());
    const std::string_view text = std::string_view(frame.data).substr(1);
    if (frame.id == "APIC") {
        EXPECT_EQ(frame.data[0], '\0') << "an empty description";
    } else if (frame.data[0] == '\0') {
        EXPECT_TRUE(AllAscii(text));
    } else {
        EXPECT_EQ(frame.data[0], '\x01');
        EXPECT_NE(text.find("\xFF\xFE"), std::string_view::npos);
        EXPECT_TRUE(Utf16BeyondAscii(text));
    }
}

std::string Utf16(const std::string& utf8) {
    const TagLib::ByteVector bytes =
        TagLib::String(utf8, TagLib::String::UTF8).data(TagLib::String::UTF16);
    return std::string(bytes.data(), bytes.size());
}

namespace {

std::string Id3v1Field(const std::string& utf8) {
    std::string bytes = Cp1251(utf8).substr(0, 30);
    bytes.resize(30, '\0');
    return bytes;
}

}  // namespace

std::string ExpectedId3v1(const media::TagValues& tags, const std::string& title) {
    std::string year = tags.date.year ? std::to_string(tags.date.year) : std::string();
    year.resize(4, '\0');
    return "TAG" + (title.empty() ? Id3v1Field(tags.title) : Id3v1Field(title)) +
           Id3v1Field(tags.artist) + Id3v1Field(tags.album) + year + std::string(29, '\0') +
           static_cast<char>(tags.track.number) + (tags.genre == "Rock" ? '\x11' : '\xFF');
}

const std::set<std::string>& PlayersFrames() {
    static const std::set<std::string> frames = {"TIT2", "TPE1", "TPE2", "TALB", "TRCK", "TPOS",
                                                 "TYER", "TDAT", "TORY", "TCON", "TCOM", "IPLS",
                                                 "COMM", "USLT", "TXXX", "APIC"};
    return frames;
}

}  // namespace trekvoz::testing
