#include "core/playlists/PlaylistFormat.h"

#include <optional>

#include "core/playlists/AsxParser.h"
#include "core/playlists/M3uParser.h"
#include "core/playlists/PlaylistText.h"
#include "core/playlists/PlsParser.h"
#include "core/playlists/WplParser.h"
#include "core/playlists/XmlRecords.h"
#include "core/playlists/XspfParser.h"
#include "platform/text/Ascii.h"

namespace trekvoz::playlists {

namespace {

// Enough of a file to find its first non-blank line behind a run of blank ones, and its
// root element behind a declaration, comments and a document type.
constexpr std::size_t kSniffedBytes = 8192;
constexpr std::size_t kRootBytes = 65536;

bool IsXml(PlaylistFormat format) {
    return format == PlaylistFormat::Xspf || format == PlaylistFormat::Wpl ||
           format == PlaylistFormat::Asx;
}

struct Content {
    bool xml = false;                      // the first non-blank character is "<"
    std::optional<PlaylistFormat> format;  // when the content says it
};

Content ReadContent(std::string_view bytes) {
    // The cut may split a UTF-8 sequence, and the head is then read as Windows-1251; the markers
    // looked for are ASCII and read the same either way.
    const DecodedText head = DecodePlaylistText(bytes.substr(0, kSniffedBytes), false);
    LineReader lines(head.text);
    std::string_view first;
    while (const std::optional<std::string_view> line = lines.Next())
        if (!(first = TrimBlanks(*line)).empty()) break;
    if (first.starts_with('<')) {
        const std::string root = XmlRootName(bytes.substr(0, kRootBytes));
        if (root == "playlist") return {true, PlaylistFormat::Xspf};
        if (root == "smil") return {true, PlaylistFormat::Wpl};
        if (platform::EqualsIgnoringAsciiCase(root, "asx")) return {true, PlaylistFormat::Asx};
        // XML with another root: the extension may still name the format, and the flag lets it
        // name an XML one.
        return {true, std::nullopt};
    }
    if (platform::EqualsIgnoringAsciiCase(first, "[playlist]")) return {false, PlaylistFormat::Pls};
    // A prefix test, as attributes may follow on the same line.
    if (first.starts_with("#EXTM3U")) return {false, PlaylistFormat::M3u};
    return {};
}

}  // namespace

std::optional<PlaylistFormat> FormatOfExtension(std::string_view extension) {
    for (const PlaylistKind& kind : kPlaylistKinds)
        if (platform::EqualsIgnoringAsciiCase(extension, kind.extension)) return kind.format;
    return std::nullopt;
}

std::optional<PlaylistFormat> ChoosePlaylistFormat(std::string_view bytes,
                                                   std::string_view extension) {
    const Content content = ReadContent(bytes);
    // The PLS and XML parsers take what they recognise from any bytes; lines must be text.
    if (content.format && *content.format != PlaylistFormat::M3u) return *content.format;
    if (!IsPlaylistText(bytes)) return std::nullopt;
    if (content.format) return *content.format;
    const std::optional<PlaylistFormat> named = FormatOfExtension(extension);
    // An XML extension on lines of text lies: they are read as lines.
    if (!named || (IsXml(*named) && !content.xml)) return PlaylistFormat::M3u;
    return *named;
}

LocationForm LocationFormOf(PlaylistFormat format) {
    switch (format) {
        case PlaylistFormat::M3u:
            return LocationForm::M3uLine;
        case PlaylistFormat::Xspf:
            return LocationForm::Uri;
        case PlaylistFormat::Pls:
        case PlaylistFormat::Wpl:
        case PlaylistFormat::Asx:
            break;
    }
    // Outside the switch rather than in a default, so that a compiler can warn when a new format
    // has no case.
    return LocationForm::PathOrUrl;
}

void ParsePlaylist(PlaylistFormat format, std::string_view bytes, std::string_view extension,
                   EntrySink& sink) {
    // Counts for both line formats: a PLS named .m3u8 is read as UTF-8 too. The XML parsers get
    // only the bytes.
    const bool utf8ByName = platform::EqualsIgnoringAsciiCase(extension, ".m3u8");
    switch (format) {
        case PlaylistFormat::M3u:
            return ParseM3u(bytes, utf8ByName, sink);
        case PlaylistFormat::Pls:
            return ParsePls(bytes, utf8ByName, sink);
        case PlaylistFormat::Xspf:
            return ParseXspf(bytes, sink);
        case PlaylistFormat::Wpl:
            return ParseWpl(bytes, sink);
        case PlaylistFormat::Asx:
            return ParseAsx(bytes, sink);
    }
}

}  // namespace trekvoz::playlists
