#include "platform/gui/QtDialogs.h"

#include <gtest/gtest.h>

namespace trekvoz::platform {
namespace {

TEST(QtDialogsTest, FiltersKeepTheirTextAndListBothLetterCases) {
    EXPECT_EQ(ToQtNameFilter("WINAMP playlist *.m3u|*.m3u").toStdString(),
              "WINAMP playlist *.m3u (*.m3u *.M3U)");
    EXPECT_EQ(ToQtNameFilter("Музыка (*.mp3, *.flac)|*.mp3;*.flac").toStdString(),
              "Музыка (*.mp3, *.flac) (*.mp3 *.MP3 *.flac *.FLAC)");
}

}  // namespace
}  // namespace trekvoz::platform
