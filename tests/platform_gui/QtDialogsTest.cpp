/*
 * Checks how filters written as "text|patterns" pairs are turned into Qt's "text (patterns)" form,
 * with ";;" between filters. Patterns get an upper-case twin because matching can be
 * case-sensitive.
 */
#include "platform/gui/QtDialogs.h"

#include <gtest/gtest.h>

namespace trekvoz::platform {
namespace {

TEST(QtDialogsTest, FiltersKeepTheirTextAndListBothLetterCases) {
    EXPECT_EQ(ToQtNameFilter("WINAMP playlist *.m3u|*.m3u").toStdString(),
              "WINAMP playlist *.m3u (*.m3u *.M3U)");
    // The text has its own brackets and patterns, yet only the part after "|" is split at ";" and
    // doubled.
    EXPECT_EQ(ToQtNameFilter("Музыка (*.mp3, *.flac)|*.mp3;*.flac").toStdString(),
              "Музыка (*.mp3, *.flac) (*.mp3 *.MP3 *.flac *.FLAC)");
}

TEST(QtDialogsTest, SeveralChoicesBecomeSeveralFiltersInTheirOrder) {
    EXPECT_EQ(ToQtNameFilter("Все плейлисты (m3u, pls)|*.m3u;*.pls|WINAMP playlist *.m3u|*.m3u"
                             "|Плейлист M3U8 (UTF-8) *.m3u8|*.m3u8")
                  .toStdString(),
              "Все плейлисты (m3u, pls) (*.m3u *.M3U *.pls *.PLS);;"
              "WINAMP playlist *.m3u (*.m3u *.M3U);;"
              "Плейлист M3U8 (UTF-8) *.m3u8 (*.m3u8 *.M3U8)");
}

}  // namespace
}  // namespace trekvoz::platform
