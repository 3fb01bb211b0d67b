// A whole run through the real window onto a real exFAT card: the exFAT driver over FUSE on a
// loop device, the card file system this kernel can mount.
#include <fcntl.h>
#include <sys/stat.h>

#include <QPlainTextEdit>
#include <cmath>
#include <filesystem>

#include "platform/text/Windows1251.h"
#include "tests/support/ExfatCard.h"
#include "tests/support/ExfatDirectory.h"
#include "tests/ui/WindowFixture.h"

namespace trekvoz::testing {
namespace {

using Lines = std::vector<std::string>;

std::string Repeat(std::string_view piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

double Seconds(const timespec& time) {
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

class ExfatCardWindowTest : public WindowFixture {};

// The songs among a folder's entries, in their order.
Lines SongsOf(const std::optional<Lines>& entries) {
    Lines songs;
    for (const std::string& name : entries.value_or(Lines{}))
        if (name.ends_with(".mp3")) songs.push_back(name);
    return songs;
}

TEST_F(ExfatCardWindowTest, AWholeRunKeepsNamesTheCardAcceptsAndTheTimes) {
    ExfatCard card(temp.mkdir("exfat"), 16 * 1024 * 1024);
    if (!card.mounted()) GTEST_SKIP() << card.error();

    struct Song {
        std::string source;  // below the music folder
        std::string onCard;
    };
    // The prefix makes this one longer than a card's 255 bytes: it is cut before ".mp3".
    const std::string longer = Repeat("Очень длинное название ", 5);  // 215 bytes
    const std::string prefix = "Хиты_ лучшее__";
    const std::vector<Song> songs = {
        {.source = "Что? Где? Когда?.mp3", .onCard = prefix + "Что_ Где_ Когда_.mp3"},
        {.source = "a/Song.mp3", .onCard = prefix + "Song.mp3"},
        {.source = "b/SONG.mp3",
         .onCard = prefix + "SONG (2).mp3"},  // exFAT takes the two names for one
        {.source = longer + "Дополнение.mp3", .onCard = prefix + longer + "Дополн.mp3"},
        {.source = "Таб\tназвание.mp3", .onCard = prefix + "Таб_название.mp3"},
        {.source = "Точка.", .onCard = prefix + "Точка"},
    };
    std::string playlist = "#EXTM3U\r\n";
    std::vector<std::string> sources;
    for (std::size_t i = 0; i < songs.size(); ++i) {
        sources.push_back(
            temp.write("music/" + songs[i].source, std::string(100000 + i, static_cast<char>(i))));
        // Times long past, with a fraction of a second: a copy that kept neither shows now.
        const timespec times[2] = {{1500000000 + static_cast<time_t>(i) * 86400, 250000000},
                                   {1600000000 + static_cast<time_t>(i) * 3600, 500000000}};
        ASSERT_EQ(utimensat(AT_FDCWD, sources.back().c_str(), times, 0), 0);
        playlist += "#EXTINF:1,x\r\n" + songs[i].source + "\r\n";
    }
    dialogs.AnswerOpenFile(temp.write("music/Хиты: лучшее?.m3u", playlist));
    Click("Button1");
    dialogs.AnswerSelectDirectory(card.path());
    Click("Button5");
    Toggle("CheckBox3");     // every file, not only .mp3
    Toggle("CheckBox4");     // no transliteration: the card gets the Cyrillic names
    Toggle("CheckBox2");     // into a sub-folder named after the playlist
    Toggle("WriteM3u8Box");  // and a playlist for players beside the .mpl
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    // The exFAT driver over FUSE reads the card through a cache of its own.
    const auto report = [this] {
        return Find<QPlainTextEdit>("Report").toPlainText().toStdString();
    };
    EXPECT_NE(report().find("\nПроверено: файлы прочитаны и совпадают, но драйвер карты мог отдать "
                            "их из памяти компьютера.\n"),
              std::string::npos)
        << report();

    const std::string folder = card.path() + "/Хиты_ лучшее_";
    Lines expected = {".trekvoz.json", "Хиты_ лучшее_.mpl", "Хиты_ лучшее_.m3u8"};
    std::string mpl;
    std::string m3u8 = "#EXTM3U\n";
    for (const Song& song : songs) {
        expected.push_back(song.onCard);
        mpl += song.onCard + "\r\n";
        m3u8 += "#EXTINF:1,x\n" + song.onCard + "\n";
    }
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(TempDir::Names(folder), expected);
    EXPECT_EQ(TempDir::read(folder + "/Хиты_ лучшее_.mpl"), platform::EncodeWindows1251(mpl));
    EXPECT_EQ(TempDir::read(folder + "/Хиты_ лучшее_.m3u8"), m3u8);

    for (std::size_t i = 0; i < songs.size(); ++i) {
        SCOPED_TRACE(songs[i].onCard);
        const std::string copy = folder + "/" + songs[i].onCard;
        struct stat original {};
        struct stat copied {};
        ASSERT_EQ(stat(sources[i].c_str(), &original), 0);
        ASSERT_EQ(stat(copy.c_str(), &copied), 0);
        // exFAT keeps the modification time to 10 ms, its driver here to the second.
        EXPECT_LT(std::fabs(Seconds(copied.st_mtim) - Seconds(original.st_mtim)), 2.0);
        EXPECT_TRUE(TempDir::read(copy) == TempDir::read(sources[i]));
    }

    // The same playlist again, straight into the sub-folder it made: nothing is copied, the
    // times being kept to the second.
    Toggle("CheckBox2");
    dialogs.AnswerOpenFile(temp.at("music/Хиты: лучшее?.m3u"));
    Click("Button1");
    dialogs.AnswerSelectDirectory(folder);
    Click("Button5");
    PressCopy();
    EXPECT_TRUE(dialogs.TakeMessages().empty());
    EXPECT_EQ(report(),
              "Скопировано файлов: 0\nПропущено файлов: 6 — уже на карте\n"
              "Все файлы записаны на карту — её можно извлечь.");
}

// A player that walks a folder in its stored order plays the playlist's order: in the card's
// root, among files of its own and past a hole a deleted one left, and in a sub-folder; the
// files of all sizes, so that their flushes end in another order than they began in. So it
// does after a second run that adds two songs, one between the others and one at the end.
TEST_F(ExfatCardWindowTest, TheCardsFoldersStoreTheSongsInPlaylistOrder) {
    ExfatCard card(temp.mkdir("exfat"), 32 * 1024 * 1024);
    if (!card.mounted()) GTEST_SKIP() << card.error();
    temp.write("exfat/card/Фото.jpg", "photo");
    temp.write("exfat/card/Старая песня.mp3", "old song");
    temp.write("exfat/card/readme.txt", "text");
    ASSERT_EQ(std::remove(temp.at("exfat/card/Старая песня.mp3").c_str()), 0);

    const Lines titles = {"Первая",
                          "b",
                          "Третья песня с длинным названием",
                          "04",
                          "Пятая",
                          "шестая",
                          "Seventh",
                          "Восьмая",
                          "Девятая песня",
                          "10",
                          "Одиннадцатая",
                          "Последняя"};
    Lines songs;
    for (std::size_t i = 0; i < titles.size(); ++i) {
        songs.push_back(titles[i] + ".mp3");
        // Large ones and small ones by turns: a small file's flush ends before a large one's.
        const std::size_t size = i % 2 == 0 ? 600000 + i * 1000 : 2000 + i;
        temp.write("music/" + songs.back(), std::string(size, static_cast<char>('a' + i)));
    }
    const auto playlistOf = [&](const Lines& listed) {
        std::string playlist;
        for (const std::string& song : listed) playlist += song + "\r\n";
        return temp.write("music/Плейлист.m3u", playlist);
    };
    const auto run = [&](const std::string& destination, bool intoSubfolder) {
        dialogs.AnswerOpenFile(temp.at("music/Плейлист.m3u"));
        Click("Button1");
        dialogs.AnswerSelectDirectory(destination);
        Click("Button5");
        if (CheckBox("CheckBox2").isChecked() != intoSubfolder) Toggle("CheckBox2");
        PressCopy();
        EXPECT_TRUE(dialogs.TakeMessages().empty());
    };
    const auto expectInOrder = [&](const Lines& listed) {
        ASSERT_TRUE(card.Unmount());
        const std::optional<Lines> root = ExfatFolderEntries(card.image(), "");
        ASSERT_TRUE(root);
        EXPECT_EQ(SongsOf(root), listed);
        for (const std::string_view name : {"Фото.jpg", "readme.txt", "Плейлист.mpl", "Плейлист"})
            EXPECT_NE(std::ranges::find(*root, name), root->end()) << name;
        for (const std::string& name : *root)
            EXPECT_FALSE(name.starts_with(".trekvoz-")) << "left on the card: " << name;
        EXPECT_EQ(SongsOf(ExfatFolderEntries(card.image(), "Плейлист")), listed);
        ASSERT_TRUE(card.Mount());
    };
    Toggle("CheckBox4");  // the songs' own names
    Toggle("CheckBox5");

    Lines first = songs;
    first.erase(first.begin() + 11);
    first.erase(first.begin() + 2);
    playlistOf(first);
    run(card.path(), false);
    run(card.path(), true);
    expectInOrder(first);

    // The whole playlist: the sub-folder kept in step by choosing it as the destination.
    playlistOf(songs);
    run(card.path(), false);
    run(card.path() + "/Плейлист", false);
    expectInOrder(songs);

    // One song taken out of the playlist and deleted from the card, one new one added.
    Lines third = songs;
    const std::string gone = third[5];
    third.erase(third.begin() + 5);
    third.push_back("Новая.mp3");
    temp.write("music/Новая.mp3", std::string(300000, 'n'));
    playlistOf(third);
    for (const std::string& destination : {card.path(), card.path() + "/Плейлист"}) {
        dialogs.AnswerOpenFile(temp.at("music/Плейлист.m3u"));
        Click("Button1");
        dialogs.AnswerSelectDirectory(destination);
        Click("Button5");
        if (!CheckBox("DeleteRemovedBox").isChecked()) Toggle("DeleteRemovedBox");
        dialogs.AnswerQuestion(true);
        PressCopy();
        EXPECT_EQ(dialogs.TakeMessages(),
                  (std::vector<ScriptedDialogs::Message>{
                      {ScriptedDialogs::MessageKind::Question,
                       "Удалить с карты 1 песню, которой больше нет в плейлисте? [Удалить | Не "
                       "удалять]",
                       gone}}));
    }
    expectInOrder(third);
}

}  // namespace
}  // namespace trekvoz::testing
