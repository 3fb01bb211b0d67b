#include "platform/gui/QtDialogs.h"

#include <gtest/gtest.h>

namespace trekvoz::platform {
namespace {

TEST(QtDialogsTest, FiltersKeepTheirTextAndListBothLetterCases) {
    EXPECT_EQ(ToQtNameFilter("WINAMP playlist *.m3u|*.m3u").toStdString(),
              "WINAMP playlist *.m3u (*.m3u *.M3U)");
    EXPECT_EQ(
        ToQtNameFilter("Music (*.mp3, *.wav, *.wma, *.ogg)|*.wav;*.mp3;*.wma;*.ogg").toStdString(),
        "Music (*.mp3, *.wav, *.wma, *.ogg) (*.wav *.WAV *.mp3 *.MP3 *.wma *.WMA *.ogg *.OGG)");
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
