#include "core/playlists/PlaylistText.h"

#include <QString>
#include <QStringDecoder>
#include <algorithm>

#include "platform/text/Utf8.h"
#include "platform/text/Windows1251.h"

namespace trekvoz::playlists {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Stateless: a sequence cut off at the end (an odd last byte of UTF-16) becomes U+FFFD.
std::string Decode(QStringDecoder::Encoding encoding, std::string_view bytes) {
    QStringDecoder decoder(encoding, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
    return text.toStdString();
}

}  // namespace

DecodedText DecodePlaylistText(std::string_view bytes, bool utf8ByName) {
    if (bytes.starts_with(kUtf16LeBom))
        return {Decode(QStringDecoder::Utf16LE, bytes.substr(kUtf16LeBom.size())), {}};
    if (bytes.starts_with(kUtf16BeBom))
        return {Decode(QStringDecoder::Utf16BE, bytes.substr(kUtf16BeBom.size())), {}};
    const bool utf8Bom = bytes.starts_with(kUtf8Bom);
    if (utf8Bom) bytes.remove_prefix(kUtf8Bom.size());
    if (platform::IsValidUtf8(bytes)) return {std::string(bytes), {}};
    // A bad byte in a file marked as UTF-8 costs a U+FFFD, not the whole text: read as
    // Windows-1251, each Cyrillic letter would become two wrong characters.
    if (utf8Bom || utf8ByName) return {Decode(QStringDecoder::Utf8, bytes), {}};
    return {platform::DecodeWindows1251(bytes), platform::DecodeWindows1252(bytes)};
}

bool IsPlaylistText(std::string_view bytes) {
    if (bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom)) return true;
    if (bytes.find('\0') != std::string_view::npos) return false;
    const auto controls = std::count_if(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r') || byte == 0x7F;
    });
    return static_cast<std::size_t>(controls) <= bytes.size() / 2;
}

std::optional<std::string_view> LineReader::Next() {
    // "a\n\nb" gives "a", "" and "b": a blank line is an empty view, and only the end of the text
    // gives nullopt.
    if (rest_.empty()) return std::nullopt;
    // Not find_first_of: it searches the set once for every character.
    const auto stop =
        std::find_if(rest_.begin(), rest_.end(), [](char c) { return c == '\n' || c == '\r'; });
    const auto end = static_cast<std::size_t>(stop - rest_.begin());
    const std::string_view line = rest_.substr(0, end);
    if (stop == rest_.end()) {
        rest_ = {};
    } else {
        // A CR may be the last byte, so the bounds test precedes the look at the next one. Without
        // the pairing, each CR LF would add an empty line.
        const bool crLf = rest_[end] == '\r' && end + 1 < rest_.size() && rest_[end + 1] == '\n';
        rest_.remove_prefix(end + (crLf ? 2 : 1));
    }
    return line;
}

}  // namespace trekvoz::playlists
