#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace trekvoz::playlists {

// A line playlist's text in UTF-8.
struct DecodedText {
    std::string text;
    // The same bytes read as Windows-1252, when `text` was read as Windows-1251; else empty.
    // Both readings give one code point per byte, so their lines pair up.
    std::string western;
};

// Decides once for the whole file: a UTF-16 byte-order mark (LE or BE) gives UTF-16; a UTF-8
// one, or `utf8ByName` (an .m3u8), gives UTF-8 with invalid bytes replaced; text that is
// valid UTF-8 is taken as it is; anything else is read as Windows-1251.
DecodedText DecodePlaylistText(std::string_view bytes, bool utf8ByName);

// Whether the bytes can be a text in a code page the reader knows: UTF-16 behind its
// byte-order mark, or bytes with no NUL of which at most half are control bytes other than
// tab, line feed and carriage return.
bool IsPlaylistText(std::string_view bytes);

// The lines of a text, in order. A line ends at CR LF, at LF or at a CR alone; a last line
// without a break is a line, and a break at the very end adds none.
class LineReader final {
  public:
    explicit LineReader(std::string_view text) : rest_(text) {}

    std::optional<std::string_view> Next();

  private:
    std::string_view rest_;
};

}  // namespace trekvoz::playlists
