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

}  // namespace
}  // namespace trekvoz::platform
