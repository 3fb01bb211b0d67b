/*
 * Drags files over the window and drops them, checking which drags are accepted and what the list
 * shows afterwards. A drag is judged as a whole, so one unsuitable item refuses all of it. An
 * accepted playlist is opened first and the music files are added behind it. The last two tests
 * check that the window takes nothing while the about box is up or files are being copied, and
 * takes drops again afterwards.
 */
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using Table = std::vector<std::vector<std::string>>;

class DropTest : public WindowFixture {
  protected:
    DropTest() {
        // The sizes are exact parts of a megabyte, 1, 0.125 and 0.875, so the rows and the total
        // can be compared as text. The extensions in capitals must be recognised like those in
        // small letters.
        one = temp.write("music/one.mp3", std::string(1048576, 'a'));
        flac = temp.write("music/Осень.flac", std::string(131072, 'b'));
        opus = temp.write("music/rain.OPUS", std::string(917504, 'c'));
        playlist = temp.write("music/Дорога.m3u", "#EXTM3U\r\n#EXTINF:1,x\r\none.mp3\r\n");
        other = temp.write("music/other.M3U8", "#EXTM3U\none.mp3\n");
        text = temp.write("music/notes.txt", "x");
    }

    std::string one, flac, opus, playlist, other, text;
};

TEST_F(DropTest, APlaylistAndMusicFilesAreTakenAnythingElseIsRefused) {
    struct Case {
        const char* name;
        std::unique_ptr<QMimeData> data;
        bool taken;
        // A usual drag offers both actions. The last case offers only a move and is refused,
        // although its playlist alone would be taken.
        Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    };
    Case cases[] = {
        {"a playlist", Files({playlist}), true},
        {"a playlist with music files", Files({flac, other, opus}), true},
        {"music files", Files({opus, one}), true},
        {"two playlists", Files({playlist, other}), false},
        {"a text file", Files({text}), false},
        {"a playlist and a text file", Files({playlist, text}), false},
        {"a folder", Files({temp.at("music")}), false},
        {"a folder named like a song", Files({temp.mkdir("music/Альбом.flac")}), false},
        {"a song that is gone", Files({temp.at("music/gone.mp3"), one}), false},
        {"a web address", std::make_unique<QMimeData>(), false},
        {"plain text", std::make_unique<QMimeData>(), false},
        {"a playlist that may only be moved", Files({playlist}), false, Qt::MoveAction},
    };
    // These two cases start with empty data and are filled by index, counted from 0, so a row
    // added above them shifts both numbers. The second carries a playlist's path as mere text,
    // which doesn't count as a file.
    cases[9].data->setUrls({QUrl(QStringLiteral("https://example.org/song.mp3"))});
    cases[10].data->setText(QString::fromStdString(playlist));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one window, so later drags meet a list that earlier accepted drops have
        // filled. The answer must not depend on that.
        const DragAnswer answer = Drag(*c.data, c.actions);
        EXPECT_EQ(answer.entered, c.taken);
        EXPECT_EQ(answer.moved, c.taken);
        EXPECT_EQ(answer.dropped, c.taken);
    }
}

TEST_F(DropTest, ADroppedPlaylistIsOpenedAndItsMusicFilesAddedAfterIt) {
    // The playlist is put between the songs on purpose: its own entry must still come first,
    // followed by the two songs in the order they were dropped.
    ASSERT_TRUE(Drag(*Files({flac, playlist, opus})).dropped);
    EXPECT_EQ(Label("Label1"), playlist);
    EXPECT_EQ(form.State().PlaylistFile, playlist);
    // Added files show although the mp3 filter would leave them out, as with the add button.
    EXPECT_EQ(
        Rows(),
        (Table{{"1", "one.mp3", "1"}, {"2", "Осень.flac", "0.12"}, {"3", "rain.OPUS", "0.88"}}));
    // 1 + 0.125 + 0.875 megabytes make exactly 2.
    EXPECT_EQ(Label("Label2"), "Общий размер файлов: 2 МБайт");
}

TEST_F(DropTest, MusicFilesDroppedOnAFreshWindowCanBeRemovedAndAddedTo) {
    ASSERT_TRUE(Drag(*Files({opus})).dropped);
    EXPECT_EQ(Rows(), (Table{{"1", "rain.OPUS", "0.88"}}));
    EXPECT_EQ(Label("Label1"), "Плейлист не выбран.");
    // The list can be edited although no playlist was ever opened.
    EXPECT_TRUE(Button("Button3").isEnabled());
    EXPECT_TRUE(Button("Button4").isEnabled());
}

TEST_F(DropTest, NothingIsTakenWhileTheAboutBoxIsUp) {
    Click("Button7");
    ASSERT_TRUE(about.isVisible());
    const DragAnswer answer = Drag(*Files({playlist}));
    EXPECT_FALSE(answer.entered);
    EXPECT_FALSE(answer.moved);
    EXPECT_EQ(Label("Label1"), "Плейлист не выбран.");

    // Closes the box through its button. The same drag is then taken, so it was the box that held
    // it off.
    QTest::mouseClick(about.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_TRUE(Drag(*Files({playlist})).dropped);
}

TEST_F(DropTest, NothingIsTakenDuringTheCopyPhase) {
    dialogs.AnswerOpenFile(playlist);
    Click("Button1");
    dialogs.AnswerSelectDirectory(temp.mkdir("card"));
    Click("Button5");
    ASSERT_TRUE(Button("Button6").isEnabled());

    // The window stays enabled while files are copied, so that «Остановить» takes a click:
    // the copy phase itself refuses drags.
    std::vector<DragAnswer> during;
    // The drag is made from inside the hook, while PressCopy is still running; before or after the
    // run it would be accepted.
    form.SetCopyHook([&](const std::string&) {
        EXPECT_TRUE(form.isEnabled());
        during.push_back(Drag(*Files({other, flac})));
    });
    PressCopy();
    // The playlist has one song, so the hook runs once. Without this check an empty vector would
    // let the loop below pass with nothing tested.
    ASSERT_EQ(during.size(), 1u);
    for (const DragAnswer& answer : during) {
        EXPECT_FALSE(answer.entered);
        EXPECT_FALSE(answer.moved);
    }
    EXPECT_EQ(Rows(), (Table{{"", "", ""}}));  // the run cleared the list; nothing came in

    EXPECT_TRUE(Drag(*Files({other})).dropped);  // afterwards, drops are taken again
}

}  // namespace
}  // namespace trekvoz::testing
