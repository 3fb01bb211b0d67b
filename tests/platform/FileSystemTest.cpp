#include "platform/system/FileSystem.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <filesystem>

#include "platform/system/MountInfo.h"
#include "tests/support/TempDir.h"

namespace trekvoz::platform {
namespace {

using testing::TempDir;

TEST(ProbePathTest, FoldsDotStepsBeforeLookingUp) {
    TempDir dir;
    dir.write("a.mp3", "12345");
    dir.mkdir("sub");
    const std::string root = dir.path().string();
    struct Case {
        const char* name;
        std::string path;
        EntryKind kind;
    };
    // The kernel would refuse the first path, because it has to enter "missing" before stepping
    // back. Folding the text first turns "/missing/../a.mp3" into "/a.mp3", which exists. A
    // trailing slash or dot still counts after folding: it asks for a folder, so a file there is
    // reported as missing.
    const Case cases[] = {
        {"step out of a missing folder", root + "/missing/../a.mp3", EntryKind::File},
        {"dots and doubled slashes", root + "/./sub/.//../a.mp3", EntryKind::File},
        {"above the root stays at the root", "/../.." + root + "/a.mp3", EntryKind::File},
        {"a trailing slash asks for a folder", root + "/a.mp3/", EntryKind::Missing},
        {"a trailing dot asks for a folder", root + "/a.mp3/.", EntryKind::Missing},
        {"folder by its dot step", root + "/sub/.", EntryKind::Directory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathStatus status = ProbePath(c.path);
        EXPECT_EQ(status.kind, c.kind);
        if (c.kind == EntryKind::File) {
            // The size of "12345", which shows that the status describes the file that was meant.
            EXPECT_EQ(status.size, 5u);
            EXPECT_EQ(status.diskPath, root + "/a.mp3");
        }
    }
}

// A resolver holds the folder of look-ups in a row open; what it finds there is what a single
// look-up finds.
TEST(PathResolverTest, LooksUpInARowWhatSingleLookUpsFind) {
    TempDir dir;
    dir.write("a.mp3", "1");
    dir.write("Б.mp3", "22");
    dir.write("sub/c.mp3", "333");
    dir.mkdir("Folder");
    const std::string root = dir.path().string() + "/";
    PathResolver resolver;
    // The order matters: a name repeated, misses between hits, a change of folder, the same folder
    // in another case, and a return to the first one. A held folder that wasn't exchanged in time
    // would give an answer different from the single look-up.
    for (const std::string name : {"a.mp3", "a.mp3", "б.MP3", "gone.mp3", "Folder", "a.mp3/",
                                   "sub/c.mp3", "SUB/c.mp3", "sub/gone.mp3", "a.mp3"}) {
        SCOPED_TRACE(name);
        const PathStatus inARow = resolver.Probe(root + name);
        const PathStatus single = ProbePath(root + name);
        EXPECT_EQ(inARow.kind, single.kind);
        EXPECT_EQ(inARow.size, single.size);
        EXPECT_EQ(inARow.diskPath, single.diskPath);
    }
    // The loop would also pass if both ways were wrong alike, so one answer is checked against the
    // known name.
    EXPECT_EQ(resolver.Probe(root + "б.MP3").diskPath, root + "Б.mp3");
}

TEST(ProbePathTest, MatchesLetterCaseLikeWindows) {
    TempDir dir;
    dir.write("песня.mp3", "1");
    dir.write("Song.MP3", "22");
    dir.write("Альбом/Трек.mp3", "333");
    dir.write("straße.mp3", "4");
    dir.write("Both.mp3", "55555");
    dir.write("both.mp3", "666666");
    // Created in an order that isn't byte order, so taking the first name made would give "aB.ogg"
    // and fail. In bytes "Ab.ogg" comes first, as a capital A (0x41) sorts before a small one
    // (0x61).
    dir.write("aB.ogg", "7");
    dir.write("Ab.ogg", "8");
    dir.write("ab.ogg", "9");
    const std::string root = dir.path().string() + "/";
    struct Case {
        const char* name;
        const char* asked;
        const char* onDisk;  // nullptr: not found
    };
    // Names are compared letter by letter: "ß" doesn't match "SS", so "STRASSE.MP3" finds nothing.
    // An exact spelling goes before a match in another case, and among several such matches the
    // lowest in byte order is taken.
    const Case cases[] = {
        {.name = "Cyrillic", .asked = "ПЕСНЯ.MP3", .onDisk = "песня.mp3"},
        {.name = "Latin", .asked = "song.mp3", .onDisk = "Song.MP3"},
        {.name = "every component", .asked = "альбом/ТРЕК.MP3", .onDisk = "Альбом/Трек.mp3"},
        {.name = "no full folding", .asked = "STRASSE.MP3", .onDisk = nullptr},
        {.name = "exact spelling wins", .asked = "both.mp3", .onDisk = "both.mp3"},
        {.name = "exact spelling wins, capital", .asked = "Both.mp3", .onDisk = "Both.mp3"},
        {.name = "else first in byte order", .asked = "AB.OGG", .onDisk = "Ab.ogg"},
        {.name = "other letters stay different", .asked = "song.mp4", .onDisk = nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PathStatus status = ProbePath(root + c.asked);
        if (c.onDisk == nullptr) {
            EXPECT_EQ(status.kind, EntryKind::Missing);
            continue;
        }
        EXPECT_EQ(status.kind, EntryKind::File);
        EXPECT_EQ(status.diskPath, root + c.onDisk);
        // The sizes differ, so this also tells "Both.mp3" (5 bytes) from "both.mp3" (6 bytes).
        EXPECT_EQ(status.size, std::filesystem::file_size(root + c.onDisk));
    }
}

TEST(ProbePathTest, NamesThatAreNotUtf8MatchByteForByte) {
    TempDir dir;
    // The bytes FF and FE can't occur in UTF-8. For such a name even the plain Latin extension
    // isn't matched in another case.
    const std::string file = dir.write("\xFF\xFE.mp3", "12");
    EXPECT_EQ(ProbePath(file).kind, EntryKind::File);
    EXPECT_EQ(ProbePath(dir.at("\xFF\xFE.MP3")).kind, EntryKind::Missing);
}

TEST(ProbePathTest, PathWithNulNamesNothing) {
    TempDir dir;
    const std::string file = dir.write("a.mp3", "1");
    // The length 5 is given because the literal starts with a NUL. Cut off at that NUL, the path
    // would name the existing "a.mp3", so the look-up must refuse it whole.
    EXPECT_EQ(ProbePath(file + std::string("\0.txt", 5)).kind, EntryKind::Missing);
    EXPECT_EQ(ProbePath("").kind, EntryKind::Missing);
}

TEST(ProbePathTest, TellsFilesFromFolders) {
    TempDir dir;
    const std::string file = dir.write("Track.mp3", "");
    const std::string folder = dir.mkdir("Folder.mp3");
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(dir.at("TRACK.MP3")));
    EXPECT_FALSE(FileExists(folder));
    EXPECT_TRUE(DirectoryExists(dir.at("folder.MP3")));
    EXPECT_FALSE(DirectoryExists(file));
    EXPECT_FALSE(FileExists(dir.at("missing.mp3")));
    // A character device is neither a file nor a folder.
    EXPECT_EQ(ProbePath("/dev/null").kind, EntryKind::Other);
}

TEST(ResolveTargetPathTest, KeepsTheSpellingOnDiskOrTheNewName) {
    TempDir dir;
    dir.write("Music/Song.mp3", "1");
    // The link points to nothing. A look-up that followed it would see no entry and return the
    // name as asked, "LINK.mp3".
    ASSERT_EQ(symlink("nowhere", dir.at("Music/link.mp3").c_str()), 0);
    const std::string music = dir.at("Music/");
    struct Case {
        const char* name;
        const char* asked;
        std::optional<std::string> resolved;
    };
    // An existing last name comes back as spelt on disk and a new one as written, while the
    // folders before it must exist and take their disk spelling. With no folder to hold the name,
    // or no name after the slash, there is no result.
    const Case cases[] = {
        {.name = "existing in other case",
         .asked = "music/SONG.mp3",
         .resolved = music + "Song.mp3"},
        {.name = "new name as written",
         .asked = "MUSIC/New Name.mp3",
         .resolved = music + "New Name.mp3"},
        {.name = "dangling link is there",
         .asked = "music/LINK.mp3",
         .resolved = music + "link.mp3"},
        {.name = "missing folder", .asked = "other/a.mp3", .resolved = std::nullopt},
        {.name = "folder that is a file",
         .asked = "Music/Song.mp3/a.mp3",
         .resolved = std::nullopt},
        {.name = "no name", .asked = "Music/", .resolved = std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ResolveTargetPath(dir.at(c.asked)), c.resolved);
    }
}

TEST(MountInfoTest, ReadsEscapedMountPoints) {
    // The third field is the device as major:minor and the fifth the mount point, with a space
    // written as \040 and a backslash as \134 in octal. Optional fields such as shared:1 may stand
    // before the lone dash, so what follows can't be found by a fixed position. The empty and the
    // truncated line are skipped.
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "35 22 8:17 / /media/my\\040card rw - vfat /dev/sdb1 rw\n"
        "36 22 0:5 /sub /mnt/back\\134slash rw - ext4 /dev/sdc1 rw\n"
        "\n"
        "truncated line\n";
    const std::vector<std::string> points = ParseMountPoints(text);
    EXPECT_EQ(points, (std::vector<std::string>{"/", "/media/my card", "/mnt/back\\slash"}));
    EXPECT_EQ(ParseMountDevices(text),
              (std::vector<std::uint64_t>{makedev(8, 1), makedev(8, 17), makedev(0, 5)}));
}

TEST(MountInfoTest, TellsTheTypeOfTheMountThatHoldsAFolder) {
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "35 22 8:17 / /media/my\\040card rw shared:5 master:2 - fuseblk /dev/sdb1 rw\n"
        "36 35 0:5 / /media/my\\040card/inner rw - vfat /dev/sdc1 rw\n"
        "37 22 0:6 / /media/my rw - tmpfs tmpfs rw\n";
    EXPECT_EQ(ParseFileSystemType(text, "/home/user"), "ext4");
    EXPECT_EQ(ParseFileSystemType(text, "/media/my card/Music"), "fuseblk");
    EXPECT_EQ(ParseFileSystemType(text, "/media/my card/inner"), "vfat");
    EXPECT_EQ(ParseFileSystemType(text, "/media/my"), "tmpfs");
    EXPECT_EQ(ParseFileSystemType("", "/"), "");
}

TEST(MountInfoTest, ReadsWholeMountsAndFindsTheOneHoldingAFolder) {
    const std::string text =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "35 22 0:44 / /media/user/Моя\\040карта rw,nosuid shared:5 master:1 - fuseblk "
        "/dev/sdb1 rw\n"
        "36 35 8:18 / /media/user/Моя\\040карта/inner rw - vfat /dev/disk\\040x rw\n"
        "37 22 0:45 / /media/user/Моя\\040карта rw - fuseblk /dev/sdc1 rw\n"
        "38 22 0:46 / /mnt/odd rw - tmpfs\n"  // the source cut off
        "no fields\n";
    const std::vector<Mount> mounts = ParseMounts(text);
    // Six lines give five mounts: the one with its source cut off is kept with an empty source,
    // and "no fields" is dropped.
    ASSERT_EQ(mounts.size(), 5u);
    EXPECT_EQ(mounts[1], (Mount{"/media/user/Моя карта", makedev(0, 44), "/dev/sdb1", "fuseblk"}));
    EXPECT_EQ(mounts[2].source, "/dev/disk x");
    EXPECT_EQ(mounts[4].source, "");
    EXPECT_EQ(mounts[4].type, "tmpfs");
    struct Case {
        const char* folder;
        const char* source;  // of the mount holding it
    };
    // Two mounts share one mount point, and the later line hides the earlier, so sdc1 is found and
    // not sdb1. "/media/user/Моя" is only part of a folder's name and falls to the root mount.
    const Case cases[] = {
        {.folder = "/media/user/Моя карта/Music", .source = "/dev/sdc1"},  // the mount on top
        {.folder = "/media/user/Моя карта", .source = "/dev/sdc1"},
        {.folder = "/media/user/Моя карта/inner/a", .source = "/dev/disk x"},
        {.folder = "/media/user/Моя", .source = "/dev/sda1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const std::optional<Mount> mount = MountHolding(mounts, c.folder);
        ASSERT_TRUE(mount.has_value());
        EXPECT_EQ(mount->source, c.source);
    }
    EXPECT_EQ(MountHolding({}, "/home"), std::nullopt);
}

TEST(MountInfoTest, ReadsTheMountHoldingAFolderThroughALink) {
    TempDir dir;
    dir.mkdir("real/deep");
    std::filesystem::create_directory_symlink(dir.at("real/deep"), dir.at("link"));
    struct stat folder {};
    ASSERT_EQ(stat(dir.at("real/deep").c_str(), &folder), 0);
    const std::optional<Mount> mount = ReadMountHolding(dir.at("link"));
    ASSERT_TRUE(mount.has_value());
    // The link is resolved first, since mount points are listed by their real paths.
    EXPECT_TRUE(std::filesystem::canonical(dir.at("real")).string().starts_with(mount->point));
    EXPECT_EQ(ReadMountHolding(dir.at("missing")), std::nullopt);
}

TEST(MountInfoTest, KnowsWhetherADeviceIsStillMounted) {
    struct stat root {};
    ASSERT_EQ(stat("/", &root), 0);
    EXPECT_TRUE(IsDeviceMounted(root.st_dev));
    // The largest major and minor numbers a Linux device number holds, 2^12 - 1 and 2^20 - 1,
    // which no real mount is expected to have.
    EXPECT_FALSE(IsDeviceMounted(makedev(4095, 1048575)));
}

TEST(MountInfoTest, PicksTheLongestMountAtWholeComponents) {
    const std::vector<std::string> points = {"/", "/mnt", "/mnt/card", "/mnt/card/deep"};
    struct Case {
        const char* folder;
        const char* root;
    };
    // "cardigan" begins with "card" and "deeper" with "deep", but a mount matches only at a slash
    // or at the end of the path.
    const Case cases[] = {
        {.folder = "/mnt/card/Music", .root = "/mnt/card"},
        {.folder = "/mnt/card", .root = "/mnt/card"},
        {.folder = "/mnt/cardigan", .root = "/mnt"},
        {.folder = "/mnt/card/deeper", .root = "/mnt/card"},
        {.folder = "/home", .root = "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(LongestMountPrefix(points, c.folder), c.root);
    }
    // With no mounts this gives "/", where MountHolding gives no value.
    EXPECT_EQ(LongestMountPrefix({}, "/home"), "/");
}

TEST(VolumeRootTest, IsTheMountHoldingThePlaylistsFolder) {
    TempDir dir;
    const std::string playlist = dir.write("List.m3u", "");
    const std::string root = VolumeRoot(dir.at("LIST.M3U"));
    const std::string canonical = std::filesystem::canonical(dir.path()).string();
    // rfind from position 0 returns 0 only if the path begins with root.
    EXPECT_EQ(canonical.rfind(root, 0), 0u) << root << " does not hold " << canonical;
    struct stat rootInfo {
    }, folderInfo{};
    ASSERT_EQ(stat(root.c_str(), &rootInfo), 0);
    ASSERT_EQ(stat(canonical.c_str(), &folderInfo), 0);
    EXPECT_EQ(rootInfo.st_dev, folderInfo.st_dev);
    const std::vector<std::string> points = ReadMountPoints();
    // Being on the same device isn't enough: the result must itself be a listed mount point.
    EXPECT_NE(std::find(points.begin(), points.end(), root), points.end());
    // If the playlist's folder doesn't exist, the answer is "/".
    EXPECT_EQ(VolumeRoot(dir.at("missing/List.m3u")), "/");
}

}  // namespace
}  // namespace trekvoz::platform
