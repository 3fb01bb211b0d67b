#include "core/playlists/PlsParser.h"

#include <algorithm>
#include <vector>

#include "core/playlists/PlaylistText.h"
#include "platform/text/Ascii.h"

namespace trekvoz::playlists {

namespace {

enum class Key { File, Title, Length };

struct NumberedKey {
    Key key;
    std::string_view number;
};

// One "FileN=", "TitleN=" or "LengthN=" line. The number is kept as its decimal digits
// without leading zeros: any number of digits is ordered right, and nothing is sized by it.
// The views point into the decoded text.
struct Field {
    Key key;
    std::string_view number;
    std::string_view value;
    std::string_view western;  // the value in the Windows-1252 reading, when there is one
};

bool ByNumber(const Field& a, const Field& b) {
    return a.number.size() != b.number.size() ? a.number.size() < b.number.size()
                                              : a.number < b.number;
}

// "File12" -> {File, "12"}; nothing for any other key.
std::optional<NumberedKey> ParseKey(std::string_view key) {
    static constexpr std::pair<std::string_view, Key> kNames[] = {
        {"file", Key::File}, {"title", Key::Title}, {"length", Key::Length}};
    for (const auto& [name, kind] : kNames) {
        if (key.size() <= name.size() ||
            !platform::EqualsIgnoringAsciiCase(key.substr(0, name.size()), name))
            continue;
        std::string_view digits = key.substr(name.size());
        // Not find_first_not_of with the ten digits: it searches them for every character.
        if (!std::all_of(digits.begin(), digits.end(), platform::IsAsciiDigit)) return std::nullopt;
        digits.remove_prefix(std::min(digits.find_first_not_of('0'), digits.size() - 1));
        return NumberedKey{kind, digits};
    }
    return std::nullopt;
}

}  // namespace

void ParsePls(std::string_view bytes, bool utf8ByName, EntrySink& sink) {
    const DecodedText decoded = DecodePlaylistText(bytes, utf8ByName);
    LineReader lines(decoded.text);
    LineReader western(decoded.western);
    std::vector<Field> fields;
    bool inPlaylist = true;  // keys before any section header count
    while (const std::optional<std::string_view> line = lines.Next()) {
        const std::optional<std::string_view> westernLine = western.Next();
        const std::string_view content = TrimBlanks(*line);
        if (content.starts_with('[') && content.ends_with(']')) {
            inPlaylist = platform::EqualsIgnoringAsciiCase(content, "[playlist]");
            continue;
        }
        const std::size_t equals = line->find('=');
        if (!inPlaylist || equals == std::string_view::npos) continue;
        std::optional<NumberedKey> key = ParseKey(TrimBlanks(line->substr(0, equals)));
        if (!key) continue;
        // Blanks before the value go; trailing ones stay, as for an M3U line. The key is ASCII,
        // so "=" sits at the same offset in the Windows-1252 reading.
        const auto value = [equals](std::string_view text) {
            text.remove_prefix(equals + 1);
            return text.substr(std::min(text.find_first_not_of(" \t"), text.size()));
        };
        fields.push_back({key->key, key->number, value(*line),
                          westernLine ? value(*westernLine) : std::string_view()});
    }
    // Players write the numbers in order, so this is mostly a check. Stable: of repeated
    // keys, the last one read wins.
    if (!std::is_sorted(fields.begin(), fields.end(), ByNumber))
        std::stable_sort(fields.begin(), fields.end(), ByNumber);
    for (auto group = fields.begin(); group != fields.end();) {
        const auto end = std::find_if(group, fields.end(),
                                      [&](const Field& f) { return f.number != group->number; });
        std::optional<PlaylistEntry> entry;
        std::string_view title;
        std::string_view westernTitle;
        std::optional<std::int64_t> seconds;
        for (auto field = group; field != end; ++field) {
            switch (field->key) {
                case Key::File:
                    entry = PlaylistEntry{
                        std::string(field->value), std::string(field->western), {}, {}, {}};
                    break;
                case Key::Title:
                    title = TrimBlanks(field->value);
                    westernTitle = TrimBlanks(field->western);
                    break;
                case Key::Length:
                    seconds = ParseSeconds(field->value);
                    break;
            }
        }
        if (entry) {
            entry->title = title;
            entry->westernTitle = westernTitle;
            entry->lengthSeconds = seconds;
            KeepEntry(sink, std::move(*entry));
        }
        group = end;
    }
}

}  // namespace trekvoz::playlists
