#include "copy/texts/PlayerSummary.h"

#include <vector>

#include "platform/text/Plural.h"

namespace trekvoz {

namespace {

using Settings = PlayerSettings;

// "до 300 точек", "до 21 точки": the count after «до» and its word in the genitive.
std::string UpTo(int count, const platform::PluralForms& forms) {
    return "до " + std::to_string(count) + " " +
           std::string(platform::Plural(static_cast<std::uint64_t>(count), forms));
}

std::string TagsPart(const Settings& settings) {
    std::string part = "теги ID3v2.3";
    if (settings.addId3v1) part += " и ID3v1";
    if (settings.tagsInTranslit) part += " транслитом";
    return part;
}

std::string FormatName(Settings::PlaylistFormat format) {
    switch (format) {
        case Settings::PlaylistFormat::M3u8:
            return "M3U8";
        case Settings::PlaylistFormat::M3u:
            return "M3U (Windows-1251)";
        case Settings::PlaylistFormat::Pls:
            return "PLS";
        case Settings::PlaylistFormat::Wpl:
            return "WPL";
    }
    return {};
}

std::string PathsPart(Settings::PathStyle style) {
    switch (style) {
        case Settings::PathStyle::FromPlaylist:
            return {};
        case Settings::PathStyle::FromPlaylistBackslash:
            return " с путями через \\";
        case Settings::PathStyle::FromRootBackslash:
            return " с путями от корня карты";
    }
    return {};
}

std::vector<std::string> Parts(const Settings& settings, bool writesPlayerPlaylist) {
    const Settings plain;
    std::vector<std::string> parts;
    if (settings.fixTags) parts.push_back(TagsPart(settings));
    if (settings.covers == Settings::Covers::Shrink)
        parts.push_back("обложки " + UpTo(settings.coverSide, {"точки", "точек", "точек"}));
    if (settings.covers == Settings::Covers::Remove) parts.emplace_back("без обложек");
    if (settings.limitFilesPerFolder)
        parts.push_back(UpTo(settings.filesPerFolder, {"файла", "файлов", "файлов"}) + " в папке");
    if (settings.nameLength != 0)
        parts.push_back("имена " + UpTo(settings.nameLength, {"знака", "знаков", "знаков"}));
    if (writesPlayerPlaylist &&
        (settings.playlistFormat != plain.playlistFormat || settings.pathStyle != plain.pathStyle))
        parts.push_back("плейлист " + FormatName(settings.playlistFormat) +
                        PathsPart(settings.pathStyle));
    if (settings.always44100) parts.emplace_back("всегда 44,1 кГц");
    if (settings.mp3CapKbps != 0)
        parts.push_back("MP3 не выше " + std::to_string(settings.mp3CapKbps) + " кбит/с");
    if (settings.levelLoudness) parts.emplace_back("выравнивание громкости");
    return parts;
}

}  // namespace

std::string PlayerSummary(const PlayerSettings& settings, bool writesPlayerPlaylist) {
    const std::vector<std::string> parts = Parts(settings, writesPlayerPlaylist);
    if (parts.empty()) return "Для плеера: всё как есть";
    std::string summary = "Для плеера: ";
    for (const std::string& part : parts) {
        if (&part != &parts.front()) summary += ", ";
        summary += part;
    }
    return summary;
}

}  // namespace trekvoz
