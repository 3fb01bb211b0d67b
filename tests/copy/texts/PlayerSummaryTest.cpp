// The window's line that sums up the player's settings.
#include "copy/texts/PlayerSummary.h"

#include <gtest/gtest.h>

#include "copy/plan/PlayerSets.h"

namespace trekvoz {
namespace {

using Covers = PlayerSettings::Covers;
using PlaylistFormat = PlayerSettings::PlaylistFormat;
using PathStyle = PlayerSettings::PathStyle;

TEST(PlayerSummaryTest, TheLineNamesWhatDiffersFromAPlainCopyInAFewWords) {
    struct Row {
        const char* name;
        PlayerSettings settings;
        bool writesPlayerPlaylist;
        const char* line;
    };
    const Row rows[] = {
        {"the first start", {}, true, "Для плеера: всё как есть"},
        {"the car's set", PlayerSets()[1].settings, true,
         "Для плеера: теги ID3v2.3 и ID3v1, обложки до 300 точек, до 255 файлов в папке, имена "
         "до 64 знаков, плейлист M3U (Windows-1251) с путями через \\, всегда 44,1 кГц, "
         "выравнивание громкости"},
        {"the car's set without the player's playlist", PlayerSets()[1].settings, false,
         "Для плеера: теги ID3v2.3 и ID3v1, обложки до 300 точек, до 255 файлов в папке, имена "
         "до 64 знаков, всегда 44,1 кГц, выравнивание громкости"},
        {"the simple player's set", PlayerSets()[2].settings, true,
         "Для плеера: теги ID3v2.3 и ID3v1, обложки до 500 точек, всегда 44,1 кГц"},
        {"tags in translit, no covers, a cap",
         {.fixTags = true, .tagsInTranslit = true, .covers = Covers::Remove, .mp3CapKbps = 128},
         true,
         "Для плеера: теги ID3v2.3 транслитом, без обложек, MP3 не выше 128 кбит/с"},
        {"an M3U8 with paths from the card's root",
         {.pathStyle = PathStyle::FromRootBackslash},
         true,
         "Для плеера: плейлист M3U8 с путями от корня карты"},
        {"a PLS", {.playlistFormat = PlaylistFormat::Pls}, true, "Для плеера: плейлист PLS"},
        {"a WPL not written",
         {.playlistFormat = PlaylistFormat::Wpl},
         false,
         "Для плеера: всё как есть"},
        {"counts whose word takes its singular",
         {.covers = Covers::Shrink,
          .coverSide = 101,
          .limitFilesPerFolder = true,
          .filesPerFolder = 21,
          .nameLength = 31},
         true,
         "Для плеера: обложки до 101 точки, до 21 файла в папке, имена до 31 знака"},
        {"counts of 11 to 14 in their last two digits",
         {.limitFilesPerFolder = true, .filesPerFolder = 111, .nameLength = 212},
         true,
         "Для плеера: до 111 файлов в папке, имена до 212 знаков"},
        {"values nothing reads",
         {.addId3v1 = true, .tagsInTranslit = true, .coverSide = 300, .filesPerFolder = 99},
         true,
         "Для плеера: всё как есть"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PlayerSummary(row.settings, row.writesPlayerPlaylist), row.line);
    }
}

}  // namespace
}  // namespace trekvoz
