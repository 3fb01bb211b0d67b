// Writing onto a phone reached through the desktop's MTP mount, stood in by the fault file
// system mounted as gvfs mounts: what the mount table tells, each file written once under its
// name, a rename that keeps the old name learned, and the device's refusals in causes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>

#include "platform/write/CardWriter.h"
#include "platform/write/DestinationTraits.h"
#include "tests/support/FaultFileSystem.h"
#include "tests/support/StandInPhone.h"
#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

namespace fs = std::filesystem;
using testing::FaultFileSystem;
using testing::Faults;
using testing::StandInPhone;
using testing::TempDir;

std::string Pattern(std::size_t size) {
    std::string data(size, '\0');
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 % 253);
    return data;
}

class PhoneWriteTest : public ::testing::Test {
  protected:
    TempDir dir;
    const std::string song = dir.write("music/song.mp3", Pattern(1536 * 1024));
};

TEST_F(PhoneWriteTest, TheMountTableTellsAPhoneAlsoThroughALinkOrASubfolder) {
    StandInPhone phone(dir, "Internal storage/Музыка");
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    fs::create_directory_symlink(phone.folder(), dir.at("phone-link"));
    for (const std::string& folder :
         {phone.folder(), dir.at("phone-link"), dir.at("gvfs/mtp:host=Stand-in")}) {
        SCOPED_TRACE(folder);
        const DestinationTraits traits = DestinationTraitsOf(folder);
        EXPECT_EQ(traits.kind, DestinationKind::Phone);
        EXPECT_FALSE(traits.canRename);
        EXPECT_TRUE(traits.frontToBackOnly);
    }
    // The mount itself is no phone.
    EXPECT_EQ(DestinationTraitsOf(dir.at("gvfs")), DestinationTraits());
}

TEST_F(PhoneWriteTest, KioFuseTellsAPhoneByItsMtpFolder) {
    dir.mkdir("kio-data/mtp/Pixel 7/Internal shared storage/Music");
    dir.mkdir("kio-data/smb/nas");
    FaultFileSystem kio(dir.at("kio-data"), dir.mkdir("kio-fuse-AbC123"), "kio-fuse");
    if (!kio.mounted()) GTEST_SKIP() << kio.error();
    const DestinationTraits phone =
        DestinationTraitsOf(dir.at("kio-fuse-AbC123/mtp/Pixel 7/Internal shared storage/Music"));
    EXPECT_EQ(phone.kind, DestinationKind::Phone);
    EXPECT_FALSE(phone.canRename);
    EXPECT_FALSE(phone.frontToBackOnly);  // it uploads the whole file on close
    EXPECT_TRUE(phone.readsMayHitLocalCopy);
    EXPECT_EQ(DestinationTraitsOf(dir.at("kio-fuse-AbC123/smb/nas")), DestinationTraits());
}

TEST_F(PhoneWriteTest, EachFileIsWrittenOnceUnderItsNameAndReplacesTheOldOne) {
    StandInPhone phone(dir, "Music");
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    dir.write("phone-data/mtp:host=Stand-in/Music/old.mp3", "old");
    CardWriter writer(DestinationTraitsOf(phone.folder()));

    ASSERT_TRUE(writer.Copy(song, phone.folder() + "/Летний дождь.mp3").ok());
    ASSERT_TRUE(writer.Copy(song, phone.folder() + "/old.mp3").ok());
    ASSERT_TRUE(writer.Write(phone.folder() + "/Дорога.mpl", "a\r\nb\r\n").ok());
    ASSERT_TRUE(writer.Write(phone.folder() + "/Дорога.mpl", "a\r\n").ok());

    EXPECT_EQ(TempDir::Names(phone.data()),
              (std::vector<std::string>{"old.mp3", "Дорога.mpl", "Летний дождь.mp3"}));
    EXPECT_TRUE(TempDir::read(phone.data() + "/Летний дождь.mp3") == TempDir::read(song));
    EXPECT_TRUE(TempDir::read(phone.data() + "/old.mp3") == TempDir::read(song));
    EXPECT_EQ(TempDir::read(phone.data() + "/Дорога.mpl"), "a\r\n");
    EXPECT_FALSE(phone.LoggedNameStartingWith(".trekvoz"));
    const std::vector<std::string> log = phone.Log();
    EXPECT_EQ(log.size(), 4U);
    EXPECT_TRUE(std::ranges::all_of(
        log, [](const std::string& line) { return line.starts_with("create\t"); }));
}

TEST_F(PhoneWriteTest, ARenameThatKeepsTheOldNameIsLearnedOnTheFirstFile) {
    const std::string data = dir.mkdir("card-data");
    FaultFileSystem card(data, dir.mkdir("card"));
    if (!card.mounted()) GTEST_SKIP() << card.error();
    Faults faults;
    faults.renameKeepsName = true;
    faults.nameLog = dir.at("card.names");
    card.Set(faults);
    dir.write("card-data/two.mp3", "old");

    CardWriter writer;  // a plain card, by its mount
    ASSERT_TRUE(writer.Copy(song, dir.at("card/one.mp3")).ok());
    EXPECT_FALSE(writer.destination().canRename);
    ASSERT_TRUE(writer.Copy(song, dir.at("card/two.mp3")).ok());
    ASSERT_TRUE(writer.Write(dir.at("card/list.mpl"), "one.mp3\r\ntwo.mp3\r\n").ok());

    EXPECT_EQ(TempDir::Names(data), (std::vector<std::string>{"list.mpl", "one.mp3", "two.mp3"}));
    EXPECT_TRUE(TempDir::read(data + "/one.mp3") == TempDir::read(song));
    EXPECT_TRUE(TempDir::read(data + "/two.mp3") == TempDir::read(song));
    // One temporary file, for the rename that taught it; none after.
    const std::string log = TempDir::read(dir.at("card.names"));
    EXPECT_EQ(log.find("create\t/.trekvoz-"), 0U) << log;
    EXPECT_EQ(log.find("create\t/.trekvoz-", 1), std::string::npos) << log;
}

TEST_F(PhoneWriteTest, ATimeThatIsNotKeptIsLearnedOnTheFirstFile) {
    const std::string data = dir.mkdir("card-data");
    FaultFileSystem card(data, dir.mkdir("card"));
    if (!card.mounted()) GTEST_SKIP() << card.error();
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    fs::last_write_time(song, old);

    CardWriter keeps;
    ASSERT_TRUE(keeps.Copy(song, dir.at("card/kept.mp3")).ok());
    EXPECT_TRUE(keeps.destination().keepsTimes);

    Faults faults;
    faults.timesIgnored = true;  // answered with success, "now" stored
    card.Set(faults);
    CardWriter learns;
    ASSERT_TRUE(learns.Copy(song, dir.at("card/now.mp3")).ok());
    EXPECT_FALSE(learns.destination().keepsTimes);
}

TEST_F(PhoneWriteTest, APhoneThatTakesNoFileSaysSo) {
    StandInPhone phone(dir, "Music");
    if (!phone.mounted()) GTEST_SKIP() << phone.error();
    Faults faults;
    faults.refuseWrites = true;
    phone.Set(faults);
    CardWriter writer(DestinationTraitsOf(phone.folder()));

    const CopyResult copied = writer.Copy(song, phone.folder() + "/song.mp3");
    ASSERT_FALSE(copied.ok());
    EXPECT_EQ(copied.error().cause, CopyCause::WritesRefused);
    EXPECT_EQ(copied.error().error, EOPNOTSUPP);
    const CopyResult written = writer.Write(phone.folder() + "/list.mpl", "x");
    ASSERT_FALSE(written.ok());
    EXPECT_EQ(written.error().cause, CopyCause::WritesRefused);
    EXPECT_TRUE(TempDir::Names(phone.data()).empty());
}

TEST_F(PhoneWriteTest, AnIoErrorIsToldApartAndLeavesNoPartialFile) {
    struct Case {
        const char* name;
        bool noSize;
        bool pull;
        CopyCause cause;
    };
    const Case cases[] = {
        {.name = "a phone that fills and gives no size",
         .noSize = true,
         .pull = false,
         .cause = CopyCause::NoSpace},
        {.name = "a phone with room that fails",
         .noSize = false,
         .pull = false,
         .cause = CopyCause::DeviceFails},
        {.name = "a phone pulled mid-file",
         .noSize = false,
         .pull = true,
         .cause = CopyCause::MediumGone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir place;
        StandInPhone phone(place, "Music");
        if (!phone.mounted()) GTEST_SKIP() << phone.error();
        Faults faults;
        faults.noSize = c.noSize;
        if (c.pull) {
            faults.pullAfter = 300000;
        } else {
            faults.writeErrno = EIO;
            faults.writeAfter = 300000;
        }
        phone.Set(faults);

        const CopyResult copied =
            CardWriter(DestinationTraitsOf(phone.folder())).Copy(song, phone.folder() + "/a.mp3");
        ASSERT_FALSE(copied.ok());
        EXPECT_EQ(copied.error().cause, c.cause);
        // A pulled phone can't be told to delete it: the next run replaces it.
        if (!c.pull) {
            EXPECT_TRUE(TempDir::Names(phone.data()).empty());
        }
    }
}

}  // namespace
}  // namespace trekvoz::platform
