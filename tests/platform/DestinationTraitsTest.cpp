#include "platform/system/DestinationTraits.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

// The default traits, expected for plain disks as well as for network shares and unknown folders.
// A changed default in DestinationTraits changes these expectations with it.
DestinationTraits Card() {
    return {};
}

// The limits expected of both phones and cameras that gvfs mounts; only the kind differs between
// them.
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

// Shares the missing rename, times and modes and the uncertain size with gvfs, and differs in two
// traits.
DestinationTraits KioFusePhone() {
    DestinationTraits traits = Gvfs(DestinationKind::Phone);
    traits.frontToBackOnly = false;  // it uploads whole files on close
    // A file kept whole until close can be read from this computer, so reading it back doesn't
    // prove what reached the phone.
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
        {"a phone in gvfs", "/run/user/1000/gvfs/mtp:host=SAMSUNG_Galaxy_A52_R58R/Phone/Music",
         Gvfs(DestinationKind::Phone)},
        {"the phone's own folder in gvfs", "/run/user/1000/gvfs/mtp:host=Xiaomi",
         Gvfs(DestinationKind::Phone)},
        {"a camera in gvfs", "/run/user/1000/gvfs/gphoto2:host=Canon/DCIM",
         Gvfs(DestinationKind::Camera)},
        {"a network share in gvfs", "/run/user/1000/gvfs/smb-share:server=nas,share=music", Card()},
        {"gvfs itself", "/run/user/1000/gvfs", Card()},
        {"a folder named like a phone deeper down", "/run/user/1000/gvfs/sftp:host=a/mtp:host=b",
         Card()},
        {"a phone in kio-fuse", "/run/user/1000/kio-fuse-AbC123/mtp/Pixel 7/Internal/Music",
         KioFusePhone()},
        {"a share in kio-fuse", "/run/user/1000/kio-fuse-AbC123/smb/nas/music", Card()},
        {"a vfat card", "/media/user/CARD/Music", Card()},
        {"an exFAT card", "/media/user/EXF", Card()},
        {"a card through fuseblk", "/media/user/FUSECARD/a/b", Card()},
        {"a card named with a blank and Cyrillic", "/media/user/Моя карта/Музыка", Card()},
        {"a tmpfs mounted inside a card", "/media/user/CARD/inner/x", Card()},
        {"a folder whose name only begins like a mount", "/run/user/1000/gvfsx/mtp:host=a", Card()},
        {"the home folder", "/home/user/Music", Card()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TraitsFromMountInfo(kMountInfo, c.folder), c.expected);
    }
}

// The second argument is the first folder below the mount, and its form depends on the type: gvfs
// writes mtp:host=..., kio-fuse just mtp. A phone's folder name on vfat, or in the other system's
// form, gives a card.
TEST(DestinationTraitsTest, MountTypesAlone) {
    EXPECT_EQ(TraitsOfMount("fuse.gvfsd-fuse", "mtp:host=a"), Gvfs(DestinationKind::Phone));
    EXPECT_EQ(TraitsOfMount("fuse.kio-fuse", "mtp"), KioFusePhone());
    EXPECT_EQ(TraitsOfMount("fuse.kio-fuse", "mtp:host=a"), Card());
    EXPECT_EQ(TraitsOfMount("vfat", "mtp:host=a"), Card());
    EXPECT_EQ(TraitsOfMount("", ""), Card());
}

// Uses the real mount table, so it needs a temporary folder that isn't itself on a gvfs or
// kio-fuse phone. A link gives the same answer as its folder, and a path that doesn't exist gives
// the defaults instead of an error.
TEST(DestinationTraitsTest, AFolderOfThisMachineIsACard) {
    testing::TempDir dir;
    const std::string folder = dir.mkdir("Музыка");
    std::filesystem::create_directory_symlink(folder, dir.at("link"));
    EXPECT_EQ(DestinationTraitsOf(folder), Card());
    EXPECT_EQ(DestinationTraitsOf(dir.at("link")), Card());
    EXPECT_EQ(DestinationTraitsOf(dir.at("no/such/folder")), Card());
}

}  // namespace
}  // namespace trekvoz::platform
