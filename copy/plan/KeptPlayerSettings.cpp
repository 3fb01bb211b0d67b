#include "copy/plan/KeptPlayerSettings.h"

#include <algorithm>
#include <charconv>
#include <span>
#include <string_view>
#include <utility>

namespace trekvoz {

namespace {

template <typename Choice>
using Words = std::span<const std::pair<Choice, std::string_view>>;

constexpr std::pair<PlayerSettings::Covers, std::string_view> kCoverWords[] = {
    {PlayerSettings::Covers::AsTheyAre, "as-they-are"},
    {PlayerSettings::Covers::Shrink, "shrink"},
    {PlayerSettings::Covers::Remove, "remove"},
};
constexpr std::pair<PlayerSettings::PlaylistFormat, std::string_view> kFormatWords[] = {
    {PlayerSettings::PlaylistFormat::M3u8, "m3u8"},
    {PlayerSettings::PlaylistFormat::M3u, "m3u"},
    {PlayerSettings::PlaylistFormat::Pls, "pls"},
    {PlayerSettings::PlaylistFormat::Wpl, "wpl"},
};
constexpr std::pair<PlayerSettings::PathStyle, std::string_view> kPathWords[] = {
    {PlayerSettings::PathStyle::FromPlaylist, "from-playlist"},
    {PlayerSettings::PathStyle::FromPlaylistBackslash, "from-playlist-backslash"},
    {PlayerSettings::PathStyle::FromRootBackslash, "from-root-backslash"},
};

bool IsCoverSide(int side) {
    return PlayerSettings::kCoverSides.Holds(side);
}
bool IsFilesPerFolder(int files) {
    return PlayerSettings::kFilesPerFolder.Holds(files);
}
bool IsNameLength(int length) {
    return length == 0 || PlayerSettings::kNameLengths.Holds(length);
}
bool IsMp3Cap(int kbps) {
    return std::ranges::find(PlayerSettings::kMp3Caps, kbps) != std::end(PlayerSettings::kMp3Caps);
}

// Every setting with its name, in the form it is kept in; `Settings` is const for writing.
template <typename Settings, typename Visit>
void ForEachSetting(Settings& settings, Visit&& visit) {
    visit("FixTags", settings.fixTags);
    visit("Id3v1", settings.addId3v1);
    visit("TagsInTranslit", settings.tagsInTranslit);
    visit("Covers", settings.covers, Words<PlayerSettings::Covers>(kCoverWords));
    visit("CoverSide", settings.coverSide, IsCoverSide);
    visit("LimitFilesPerFolder", settings.limitFilesPerFolder);
    visit("FilesPerFolder", settings.filesPerFolder, IsFilesPerFolder);
    visit("NameLength", settings.nameLength, IsNameLength);
    visit("PlaylistFormat", settings.playlistFormat,
          Words<PlayerSettings::PlaylistFormat>(kFormatWords));
    visit("PathStyle", settings.pathStyle, Words<PlayerSettings::PathStyle>(kPathWords));
    visit("Always44100", settings.always44100);
    visit("Mp3Cap", settings.mp3CapKbps, IsMp3Cap);
    visit("LevelLoudness", settings.levelLoudness);
}

class Writer {
  public:
    explicit Writer(KeptTexts& texts) : texts_(texts) {}

    void operator()(std::string_view name, bool on) { Put(name, on ? "true" : "false"); }
    void operator()(std::string_view name, int number, bool (*)(int)) {
        Put(name, std::to_string(number));
    }
    template <typename Choice>
    void operator()(std::string_view name, Choice choice, Words<Choice> words) {
        Put(name, std::string(
                      std::ranges::find(words, choice, &std::pair<Choice, std::string_view>::first)
                          ->second));
    }

  private:
    void Put(std::string_view name, std::string text) { texts_.emplace(name, std::move(text)); }

    KeptTexts& texts_;
};

// Leaves a setting as it is (the first start's) unless its text is one it can have.
class Reader {
  public:
    explicit Reader(const KeptTexts& texts) : texts_(texts) {}

    void operator()(std::string_view name, bool& on) const {
        const std::string_view text = Text(name);
        if (text == "true" || text == "false") on = text == "true";
    }
    void operator()(std::string_view name, int& number, bool (*holds)(int)) const {
        const std::string_view text = Text(name);
        int read = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), read);
        if (!text.empty() && error == std::errc() && end == text.data() + text.size() &&
            holds(read))
            number = read;
    }
    template <typename Choice>
    void operator()(std::string_view name, Choice& choice, Words<Choice> words) const {
        const auto found =
            std::ranges::find(words, Text(name), &std::pair<Choice, std::string_view>::second);
        if (found != words.end()) choice = found->first;
    }

  private:
    std::string_view Text(std::string_view name) const {
        const auto found = texts_.find(name);
        return found == texts_.end() ? std::string_view() : std::string_view(found->second);
    }

    const KeptTexts& texts_;
};

}  // namespace

KeptTexts KeptTextsOf(const PlayerSettings& settings) {
    KeptTexts texts;
    ForEachSetting(settings, Writer(texts));
    return texts;
}

PlayerSettings PlayerSettingsFrom(const KeptTexts& texts) {
    PlayerSettings settings;
    ForEachSetting(settings, Reader(texts));
    return settings;
}

}  // namespace trekvoz
