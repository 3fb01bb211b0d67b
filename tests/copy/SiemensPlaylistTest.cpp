/*
 * Checks the text of a Siemens playlist and how it reaches the card: one file name per line,
 * closed by CR LF, in Windows-1251. The content test compares strings alone, while the fixture's
 * tests write real files into a temporary folder that stands for the card. Scripted dialogs
 * collect the error messages, so a failure is checked both by its text and by what is left in the
 * folder. Two tests mount a small tmpfs over that folder to get a medium that really runs full,
 * and are skipped where the mount is refused.
 */
#include "copy/SiemensPlaylist.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TempDir.h"
#include "tests/support/TmpfsMount.h"

namespace trekvoz {
namespace {

namespace fs = std::filesystem;
using testing::ScriptedDialogs;
using testing::TempDir;
using Message = ScriptedDialogs::Message;
using Kind = ScriptedDialogs::MessageKind;
using Names = std::vector<std::string>;

class SiemensPlaylistTest : public ::testing::Test {
  protected:
    // Takes a ready playlist and replaces just its path, so that the file lands wherever the test
    // wants it.
    CardPlaylist At(const std::string& path) {
        CardPlaylist playlist = SiemensPlaylist("unused");
        playlist.path = path;
        return playlist;
    }

    TempDir dir;
    // Needs dir, so it must stay declared after it: members are initialised in the order of their
    // declaration. The closing slash lets file names be appended directly.
    const std::string folder = dir.mkdir("card") + "/";
    platform::CardWriter writer;
    ScriptedDialogs dialogs;
};

TEST(SiemensPlaylistContentTest, OneLinePerNameInWindows1251) {
    EXPECT_EQ(SiemensPlaylist("Дорога").name, "Дорога.mpl");
    EXPECT_EQ(SiemensPlaylistContent({}), "");
    EXPECT_EQ(SiemensPlaylistContent({"Doroga_Letniy_dozhd'.mp3"}), "Doroga_Letniy_dozhd'.mp3\r\n");
    // "Дорога_Летний дождь.mp3" in Windows-1251; é is not in it.
    EXPECT_EQ(SiemensPlaylistContent({"Дорога_Летний дождь.mp3", "Café.mp3"}),
              "\xC4\xEE\xF0\xEE\xE3\xE0_\xCB\xE5\xF2\xED\xE8\xE9 \xE4\xEE\xE6\xE4\xFC.mp3\r\n"
              "Caf?.mp3\r\n");
}

TEST_F(SiemensPlaylistTest, ReplacesAnOldPlaylistAndAnEmptyListGivesAnEmptyFile) {
    dir.write("card/Mix.mpl", "old line\r\nold line\r\n");
    ASSERT_TRUE(WriteSiemensPlaylist(At(folder + "Mix.mpl"), {"a.mp3"}, writer, dialogs));
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"), "a.mp3\r\n");
    ASSERT_TRUE(WriteSiemensPlaylist(At(folder + "Mix.mpl"), {}, writer, dialogs));
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"), "");
}

TEST_F(SiemensPlaylistTest, FailuresShowTheMessageWithTheCauseAndLeaveNothing) {
    const std::string readOnly = dir.write("card/Locked.mpl", "kept");
    ASSERT_EQ(chmod(readOnly.c_str(), 0444), 0);
    dir.mkdir("card/Folder.mpl");
    struct Case {
        const char* name;
        std::string path;
        const char* cause;
    };
    const Case cases[] = {
        {"folder gone", dir.at("missing") + "/Mix.mpl", "карта извлечена или недоступна"},
        {"read-only playlist there", readOnly, "файл на карте только для чтения"},
        {"a folder of that name", folder + "Folder.mpl", "на карте папка с таким именем"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(WriteSiemensPlaylist(At(c.path), {"a.mp3"}, writer, dialogs));
        // The whole list is compared, so a second box fails the test as much as a missing one, and
        // nothing may be left over from the case before.
        EXPECT_EQ(dialogs.TakeMessages(),
                  (std::vector<Message>{{Kind::Box, "Ошибка. Неудаётся создать файл " + c.path +
                                                        ": " + c.cause + "."}}));
    }
    EXPECT_EQ(TempDir::read(readOnly), "kept");
    // The two entries are Locked.mpl and Folder.mpl. A partly written or temporary file left by a
    // failed write would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2);
}

TEST_F(SiemensPlaylistTest, FullMediumIsAFailureNotATruncatedFile) {
    const testing::TmpfsMount mount(folder, "16k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    Names names;
    // Each line takes 37 to 40 bytes with its CR LF, about 79,000 in all, far more than the 16,384
    // bytes of the medium.
    for (int i = 0; i < 2000; ++i)
        names.push_back("A rather long name of a track " + std::to_string(i) + ".mp3");
    EXPECT_FALSE(WriteSiemensPlaylist(At(folder + "Mix.mpl"), names, writer, dialogs));
    EXPECT_EQ(dialogs.TakeMessages(),
              (std::vector<Message>{{Kind::Box, "Ошибка. Неудаётся создать файл " + folder +
                                                    "Mix.mpl: нет места на карте."}}));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 0);
}

TEST_F(SiemensPlaylistTest, RewriteOnAFullCardOverwritesInPlace) {
    const testing::TmpfsMount mount(folder, "64k");
    if (!mount.mounted()) GTEST_SKIP() << mount.error();
    Names all;
    for (int i = 0; i < 500; ++i) all.push_back("Track number " + std::to_string(i) + ".mp3");
    ASSERT_TRUE(WriteSiemensPlaylist(At(folder + "Mix.mpl"), all, writer, dialogs));
    {
        // Fill the card to the brim.
        std::ofstream filler(folder + "filler", std::ios::binary);
        // The loop ends at the first write that fails. The stream must be closed before the
        // rewrite, hence the inner scope.
        const std::string block(4096, 'f');
        while (filler.write(block.data(), block.size())) {
        }
    }
    const Names onCard(all.begin(), all.begin() + 100);
    // Proves that the card has no room for a new file; otherwise the rewrite below could succeed
    // without reusing the old file's space. The new list of 2,090 bytes fits into the 10,890 the
    // old one holds.
    ASSERT_FALSE(writer.Write(folder + "probe", std::string(8192, 'p')).ok());
    ASSERT_TRUE(RewritePlaylist(At(folder + "Mix.mpl"), onCard, writer).ok());
    EXPECT_EQ(TempDir::read(folder + "Mix.mpl"), SiemensPlaylistContent(onCard));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2);  // the .mpl and the filler
}

}  // namespace
}  // namespace trekvoz
