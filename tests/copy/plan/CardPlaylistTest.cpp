#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "copy/plan/M3u8Playlist.h"
#include "copy/plan/SiemensPlaylist.h"
#include "copy/run/PlanPlaylists.h"
#include "copy/texts/CopyMessages.h"
#include "platform/text/Windows1251.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using Files = std::vector<ListedFile>;

Files Named(const std::vector<std::string>& names) {
    Files files;
    for (const std::string& name : names) files.push_back({name, {}, {}});
    return files;
}

TEST(SiemensPlaylistContentTest, OneLinePerNameInWindows1251) {
    EXPECT_EQ(SiemensPlaylist("Дорога").name, "Дорога.mpl");
    EXPECT_EQ(SiemensPlaylistContent({}), "");
    // Titles and lengths are no part of it.
    EXPECT_EQ(SiemensPlaylistContent({{"Doroga_Letniy_dozhd'.mp3", "Летний дождь", 215}}),
              "Doroga_Letniy_dozhd'.mp3\r\n");
    // "Дорога_Летний дождь.mp3" in Windows-1251; é is not in it.
    EXPECT_EQ(SiemensPlaylistContent(Named({"Дорога_Летний дождь.mp3", "Café.mp3"})),
              "\xC4\xEE\xF0\xEE\xE3\xE0_\xCB\xE5\xF2\xED\xE8\xE9 \xE4\xEE\xE6\xE4\xFC.mp3\r\n"
              "Caf?.mp3\r\n");
}

TEST(M3u8PlaylistContentTest, ExtendedM3uInUtf8WithLfLineEnds) {
    EXPECT_EQ(M3u8Playlist("Дорога").name, "Дорога.m3u8");
    struct Case {
        const char* name;
        Files files;
        std::string bytes;
    };
    const Case cases[] = {
        {"no file: the header alone", {}, "#EXTM3U\n"},
        {"title and length from the source playlist",
         {{"Doroga_Letniy_dozhd'.mp3", "ДДТ - Летний дождь", 215}},
         "#EXTM3U\n#EXTINF:215,ДДТ - Летний дождь\nDoroga_Letniy_dozhd'.mp3\n"},
        {"neither: -1 and the name without its extension",
         {{"Дорога_Летний дождь.mp3", {}, {}}, {"Точка", {}, {}}, {"a.b.flac", {}, {}}},
         "#EXTM3U\n#EXTINF:-1,Дорога_Летний дождь\nДорога_Летний дождь.mp3\n"
         "#EXTINF:-1,Точка\nТочка\n#EXTINF:-1,a.b\na.b.flac\n"},
        {"a length without a title, a title without a length, a length of 0",
         {{"a.mp3", {}, 61}, {"b.mp3", "Бэ", {}}, {"c.mp3", "Цэ", 0}},
         "#EXTM3U\n#EXTINF:61,a\na.mp3\n#EXTINF:-1,Бэ\nb.mp3\n#EXTINF:0,Цэ\nc.mp3\n"},
        {"line breaks in a title become blanks; commas stay",
         {{"a.mp3", "Первая\r\nвторая\rтретья\nчетвёртая, пятая", 3}},
         "#EXTM3U\n#EXTINF:3,Первая  вторая третья четвёртая, пятая\na.mp3\n"},
        {"letters Windows-1251 lacks stay as they are",
         {{"Café ♫ Ґ.mp3", "Beyoncé", 1}},
         "#EXTM3U\n#EXTINF:1,Beyoncé\nCafé ♫ Ґ.mp3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(M3u8PlaylistContent(c.files), c.bytes);
    }
}

// A card folder and a plan that copies into it.
class PlanPlaylistsTest : public ::testing::Test {
  protected:
    // A plan for files of these names, to be copied into the card, with its playlists placed
    // at the paths given.
    CopyPlan Plan(const std::vector<std::string>& names, std::vector<CardPlaylist> playlists) {
        CopyPlan plan;
        plan.folder = folder;
        for (const std::string& name : names) {
            PlanItem item;
            item.targetName = name;
            item.targetPath = folder + name;
            item.title = "Title of " + name;
            plan.items.push_back(std::move(item));
        }
        plan.playlists = std::move(playlists);
        return plan;
    }

    static CardPlaylist At(CardPlaylist playlist, const std::string& path) {
        playlist.path = path;
        return playlist;
    }
    CardPlaylist Mpl(const std::string& name = "Mix.mpl") {
        return At(SiemensPlaylist("unused"), folder + name);
    }
    CardPlaylist M3u8(const std::string& name = "Mix.m3u8") {
        return At(M3u8Playlist("unused"), folder + name);
    }

    // What writing the plan's playlists tells the user: nothing, or the message.
    std::optional<std::string> Write(const CopyPlan& plan) {
        const std::optional<PlaylistRefused> refused = WritePlanPlaylists(plan, writer);
        if (!refused) return std::nullopt;
        return PlaylistRefusedMessage(*refused, writer.destination().kind);
    }

    TempDir dir;
    const std::string folder = dir.mkdir("card") + "/";
    platform::CardWriter writer;
};

TEST_F(PlanPlaylistsTest, EachPlaylistReplacesAnOldOneAndAnEmptyPlanGivesAnEmptyList) {
    dir.write("card/Mix.mpl", "old line\r\nold line\r\n");
    dir.write("card/Mix.m3u8", "#EXTM3U\nold.mp3\nold.mp3\n");
    ASSERT_EQ(Write(Plan({"a.mp3"}, {Mpl(), M3u8()})), std::nullopt);
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"), "a.mp3\r\n");
    EXPECT_EQ(TempDir::read(folder + "Mix.m3u8"), "#EXTM3U\n#EXTINF:-1,Title of a.mp3\na.mp3\n");
    ASSERT_EQ(Write(Plan({}, {Mpl(), M3u8()})), std::nullopt);
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"), "");
    EXPECT_EQ(TempDir::read(folder + "Mix.m3u8"), "#EXTM3U\n");
}

TEST_F(PlanPlaylistsTest, FailuresGiveTheMessageWithTheCauseAndLeaveNothing) {
    const std::string readOnly = dir.write("card/Locked.m3u8", "kept");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    dir.mkdir("card/Folder.mpl");
    struct Case {
        const char* name;
        CardPlaylist playlist;
        const char* cause;
    };
    const Case cases[] = {
        {.name = "folder gone",
         .playlist = At(Mpl(), dir.at("missing") + "/Mix.mpl"),
         .cause = "карта извлечена или недоступна"},
        {.name = "read-only playlist there",
         .playlist = M3u8("Locked.m3u8"),
         .cause = "файл на карте только для чтения"},
        {.name = "a folder of that name",
         .playlist = Mpl("Folder.mpl"),
         .cause = "на карте папка с таким именем"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Write(Plan({"a.mp3"}, {c.playlist})),
                  "Ошибка. Неудаётся создать файл " + c.playlist.path + ": " + c.cause + ".");
    }
    EXPECT_EQ(TempDir::read(readOnly), "kept");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2);
}

// Nothing is copied after a playlist the card refused: one written before it must not list
// files that are not there.
TEST_F(PlanPlaylistsTest, APlaylistRefusedAfterAnotherBringsThatOneBackInLineWithTheCard) {
    dir.write("card/b.mp3", "on the card before the run");
    const std::string locked = dir.write("card/Mix.m3u8", "kept");
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);
    EXPECT_EQ(
        Write(Plan({"a.mp3", "b.mp3", "c.mp3"}, {Mpl(), M3u8()})),
        "Ошибка. Неудаётся создать файл " + folder + "Mix.m3u8: файл на карте только для чтения.");
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"), "b.mp3\r\n");
    EXPECT_EQ(TempDir::read(locked), "kept");
}

TEST_F(PlanPlaylistsTest, FullMediumIsAFailureNotATruncatedFile) {
    const testing::TmpfsMount mount(folder, "16k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    std::vector<std::string> names;
    names.reserve(2000);
    for (int i = 0; i < 2000; ++i)
        names.push_back("A rather long name of a track " + std::to_string(i) + ".mp3");
    EXPECT_EQ(Write(Plan(names, {Mpl()})),
              "Ошибка. Неудаётся создать файл " + folder + "Mix.mpl: нет места на карте.");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 0);
}

TEST_F(PlanPlaylistsTest, AtTheEndOnAFullCardEachPlaylistIsOverwrittenInPlace) {
    const testing::TmpfsMount mount(folder, "64k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    std::vector<std::string> names;
    names.reserve(300);
    for (int i = 0; i < 300; ++i) names.push_back("Track number " + std::to_string(i) + ".mp3");
    const CopyPlan plan = Plan(names, {Mpl(), M3u8()});
    ASSERT_EQ(Write(plan), std::nullopt);
    // The first 100 are on the card; then it is full to the brim.
    for (int i = 0; i < 100; ++i) dir.write("card/" + names[i], "");
    {
        std::ofstream filler(folder + "filler", std::ios::binary);
        const std::string block(4096, 'f');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size()))) {
        }
    }
    ASSERT_FALSE(writer.Write(folder + "probe", std::string(8192, 'p')).ok());
    std::vector<ItemOutcome> outcomes(names.size(), ItemOutcome::NotReached);
    std::fill_n(outcomes.begin(), 100, ItemOutcome::Copied);

    EXPECT_FALSE(BringPlaylistsInLine(plan, outcomes, writer).has_value());
    Files onCard = PlannedFiles(plan);
    onCard.resize(100);
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"), SiemensPlaylistContent(onCard));
    EXPECT_EQ(TempDir::read(folder + "Mix.m3u8"), M3u8PlaylistContent(onCard));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 103);  // no temporary file
}

TEST(NotUpdatedTextTest, NamesEachPlaylistNotUpdated) {
    EXPECT_EQ(NotUpdatedText({"Doroga.mpl"}), "Плейлист Doroga.mpl не обновлён");
    EXPECT_EQ(NotUpdatedText({"Doroga.mpl", "Doroga.m3u8"}),
              "Плейлисты Doroga.mpl и Doroga.m3u8 не обновлены");
}

}  // namespace
}  // namespace trekvoz
