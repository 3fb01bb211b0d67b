#include "platform/write/DestinationTraits.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

DestinationTraits Card() {
    return {};
}

DestinationTraits FuseCard() {
    DestinationTraits traits;
    traits.readsMayHitDriverCache = true;
    return traits;
}

// A card of FAT32, whose files hold at most 4 GiB less a byte; exFAT has no such limit.
DestinationTraits FatCard() {
    DestinationTraits traits;
    traits.largestFile = 0xFFFF'FFFFull;
    return traits;
}

DestinationTraits Gvfs(DestinationKind kind) {
    DestinationTraits traits;
    traits.kind = kind;
    traits.canRename = false;
    traits.keepsTimes = false;
    traits.keepsModes = false;
    traits.frontToBackOnly = true;
    traits.sizeMayBeUnknown = true;
    return traits;
}

DestinationTraits KioFusePhone() {
    DestinationTraits traits = Gvfs(DestinationKind::Phone);
    traits.frontToBackOnly = false;  // it uploads whole files on close
    traits.readsMayHitLocalCopy = true;
    return traits;
}

// A desktop's mount table: the root, a card, gvfs and kio-fuse in the user's runtime folder,
// a card whose label holds a blank and Cyrillic, and a mount with optional fields.
constexpr std::string_view kMountInfo =
    "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
    "40 22 8:17 / /media/user/CARD rw,nosuid shared:20 - vfat /dev/sdb1 rw,fmask=0022\n"
    "41 22 8:33 / /media/user/EXF rw,nosuid - exfat /dev/sdc1 rw\n"
    "42 22 8:49 / /media/user/FUSECARD rw - fuseblk /dev/sdd1 rw,user_id=0\n"
    "43 22 0:50 / /run/user/1000/gvfs rw,nosuid,nodev shared:30 master:2 - fuse.gvfsd-fuse "
    "gvfsd-fuse rw,user_id=1000\n"
    "44 22 0:51 / /run/user/1000/kio-fuse-AbC123 rw - fuse.kio-fuse kio-fuse rw\n"
    "45 22 8:65 / /media/user/\\320\\234\\320\\276\\321\\217\\040\\320\\272\\320\\260\\321\\200"
    "\\321\\202\\320\\260 rw - vfat /dev/sde1 rw\n"
    "46 40 0:60 / /media/user/CARD/inner rw - tmpfs tmpfs rw\n";

TEST(DestinationTraitsTest, ByMountTypeAndTheFirstFolderBelowIt) {
    struct Case {
        const char* name;
        const char* folder;  // canonical
        DestinationTraits expected;
    };
    const Case cases[] = {
        {.name = "a phone in gvfs",
         .folder = "/run/user/1000/gvfs/mtp:host=SAMSUNG_Galaxy_A52_R58R/Phone/Music",
         .expected = Gvfs(DestinationKind::Phone)},
        {.name = "the phone's own folder in gvfs",
         .folder = "/run/user/1000/gvfs/mtp:host=Xiaomi",
         .expected = Gvfs(DestinationKind::Phone)},
        {.name = "a camera in gvfs",
         .folder = "/run/user/1000/gvfs/gphoto2:host=Canon/DCIM",
         .expected = Gvfs(DestinationKind::Camera)},
        {.name = "a network share in gvfs",
         .folder = "/run/user/1000/gvfs/smb-share:server=nas,share=music",
         .expected = Card()},
        {.name = "gvfs itself", .folder = "/run/user/1000/gvfs", .expected = Card()},
        {.name = "a folder named like a phone deeper down",
         .folder = "/run/user/1000/gvfs/sftp:host=a/mtp:host=b",
         .expected = Card()},
        {.name = "a phone in kio-fuse",
         .folder = "/run/user/1000/kio-fuse-AbC123/mtp/Pixel 7/Internal/Music",
         .expected = KioFusePhone()},
        {.name = "a share in kio-fuse",
         .folder = "/run/user/1000/kio-fuse-AbC123/smb/nas/music",
         .expected = Card()},
        {.name = "a vfat card", .folder = "/media/user/CARD/Music", .expected = FatCard()},
        {.name = "an exFAT card", .folder = "/media/user/EXF", .expected = Card()},
        {.name = "a card through fuseblk",
         .folder = "/media/user/FUSECARD/a/b",
         .expected = FuseCard()},
        {.name = "a card named with a blank and Cyrillic",
         .folder = "/media/user/Моя карта/Музыка",
         .expected = FatCard()},
        {.name = "a tmpfs mounted inside a card",
         .folder = "/media/user/CARD/inner/x",
         .expected = Card()},
        {.name = "a folder whose name only begins like a mount",
         .folder = "/run/user/1000/gvfsx/mtp:host=a",
         .expected = Card()},
        {.name = "the home folder", .folder = "/home/user/Music", .expected = Card()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TraitsFromMountInfo(kMountInfo, c.folder), c.expected);
    }
}

TEST(DestinationTraitsTest, MountTypesAlone) {
    EXPECT_EQ(TraitsOfMount("fuse.gvfsd-fuse", "mtp:host=a"), Gvfs(DestinationKind::Phone));
    EXPECT_EQ(TraitsOfMount("fuse.kio-fuse", "mtp"), KioFusePhone());
    EXPECT_EQ(TraitsOfMount("fuse.kio-fuse", "mtp:host=a"), Card());
    EXPECT_EQ(TraitsOfMount("vfat", "mtp:host=a"), FatCard());
    EXPECT_EQ(TraitsOfMount("msdos", ""), FatCard());
    EXPECT_EQ(TraitsOfMount("exfat", ""), Card());
    EXPECT_EQ(TraitsOfMount("fuseblk", ""), FuseCard());
    EXPECT_EQ(TraitsOfMount("", ""), Card());
}

TEST(DestinationTraitsTest, AFolderOfThisMachineIsACard) {
    testing::TempDir dir;
    const std::string folder = dir.mkdir("Музыка");
    std::filesystem::create_directory_symlink(folder, dir.at("link"));
    EXPECT_EQ(DestinationTraitsOf(folder), Card());
    EXPECT_EQ(DestinationTraitsOf(dir.at("link")), Card());
    EXPECT_EQ(DestinationTraitsOf(dir.at("no/such/folder")), Card());
    EXPECT_FALSE(DestinationTraitsOf("/").readsMayHitDriverCache);
}

}  // namespace
}  // namespace trekvoz::platform
