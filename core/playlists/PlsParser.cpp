#include "core/playlists/PlsParser.h"

#include <map>

#include "core/playlists/PlaylistText.h"

namespace trekvoz::playlists {

namespace {

// Entry numbers as decimal digits without leading zeros, ordered by their value: any
// number of digits is ordered right, and nothing is sized by it.
struct ByValue {
    bool operator()(const std::string& a, const std::string& b) const {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    }
};

struct PlsItem {
    std::optional<PlaylistEntry> file;
    std::string title;
    std::optional<std::int64_t> lengthSeconds;
};

enum class Key { File, Title, Length };

struct NumberedKey {
    Key key;
    std::string number;
};

// "File12" -> {File, "12"}; nothing for any other key.
std::optional<NumberedKey> ParseKey(std::string_view key) {
    static constexpr std::pair<std::string_view, Key> kNames[] = {
        {"file", Key::File}, {"title", Key::Title}, {"length", Key::Length}};
    for (const auto& [name, kind] : kNames) {
        if (key.size() <= name.size() || !EqualsIgnoringAsciiCase(key.substr(0, name.size()), name))
            continue;
        std::string_view digits = key.substr(name.size());
        if (digits.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
        digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
        return NumberedKey{kind, std::string(digits)};
    }
    return std::nullopt;
}

}  // namespace

ParsedPlaylist ParsePls(std::string_view bytes, bool utf8ByName) {
    const DecodedText decoded = DecodePlaylistText(bytes, utf8ByName);
    LineReader lines(decoded.text);
    LineReader western(decoded.western);
    std::map<std::string, PlsItem, ByValue> items;
    bool inPlaylist = true;  // keys before any section header count
    while (const std::optional<std::string_view> line = lines.Next()) {
        const std::optional<std::string_view> westernLine = western.Next();
        const std::string_view content = TrimBlanks(*line);
        if (content.starts_with('[') && content.ends_with(']')) {
            inPlaylist = EqualsIgnoringAsciiCase(content, "[playlist]");
            continue;
        }
        const std::size_t equals = line->find('=');
        if (!inPlaylist || equals == std::string_view::npos) continue;
        const std::optional<NumberedKey> key = ParseKey(TrimBlanks(line->substr(0, equals)));
        if (!key) continue;
        // Blanks before the value go; trailing ones stay, as for an M3U line. The key is ASCII,
        // so "=" sits at the same offset in the Windows-1252 reading.
        const auto value = [equals](std::string_view text) {
            text.remove_prefix(equals + 1);
            return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
        };
        PlsItem& item = items[key->number];
        switch (key->key) {
            case Key::File:
                item.file = PlaylistEntry{std::string(value(*line)),
                                          westernLine ? std::string(value(*westernLine)) : "",
                                          {},
                                          {}};
                break;
            case Key::Title:
                item.title = TrimBlanks(value(*line));
                break;
            case Key::Length:
                item.lengthSeconds = ParseSeconds(value(*line));
                break;
        }
    }
    ParsedPlaylist parsed;
    for (auto& [number, item] : items) {
        if (!item.file) continue;
        item.file->title = std::move(item.title);
        item.file->lengthSeconds = item.lengthSeconds;
        KeepEntry(parsed.entries, std::move(*item.file));
    }
    return parsed;
}

}  // namespace trekvoz::playlists
