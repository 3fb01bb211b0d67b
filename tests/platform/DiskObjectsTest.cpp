/*
 * Checks the planning of a card's removal and the reading of unmount errors without a disk service
 * or real hardware. Machine builds a picture of drives and their block devices, and
 * PlanCardRemoval turns it and a mount into the partitions to unmount, the drive and the way to
 * finish it. No plan comes back when the mount isn't on a removable card. OutcomeOfUnmountError
 * then sorts the error names that an unmount can return.
 */
#include <gtest/gtest.h>
#include <sys/sysmacros.h>

#include "platform/disks/CardEjector.h"
#include "platform/disks/DiskObjects.h"

namespace trekvoz::platform {
namespace {

// These paths are the keys that tie the picture together: a block device names its drive by the
// drive's path, so both sides have to use the same string.
const std::string kReader = "/org/freedesktop/UDisks2/drives/Reader";
const std::string kDisk = "/org/freedesktop/UDisks2/drives/Disk";
const std::string kCard1 = "/org/freedesktop/UDisks2/block_devices/sdb1";
const std::string kCard2 = "/org/freedesktop/UDisks2/block_devices/sdb2";
const std::string kSystem = "/org/freedesktop/UDisks2/block_devices/sda1";

// A card with two partitions in a USB card reader, a built-in disk, and a loop device.
DiskObjects Machine() {
    // Built anew on each call, so a test can change its drives or blocks without touching the
    // others. The whole disk sdb is on the reader too but has no mount point, and the loop device
    // has "/" for its drive, the D-Bus path for no object.
    DiskObjects objects;
    objects.drives = {{kReader, true, true, true, true}, {kDisk, false, false, false, false}};
    objects.blocks = {
        {kCard1,
         kReader,
         "/dev/sdb1",
         {"/dev/disk/by-label/CARD"},
         makedev(8, 17),
         false,
         true,
         {"/media/user/Моя карта"}},
        {kCard2, kReader, "/dev/sdb2", {}, makedev(8, 18), false, true, {"/media/user/second"}},
        {"/org/freedesktop/UDisks2/block_devices/sdb",
         kReader,
         "/dev/sdb",
         {},
         makedev(8, 16),
         false,
         false,
         {}},
        {kSystem, kDisk, "/dev/sda1", {}, makedev(8, 1), true, true, {"/"}},
        {"/org/freedesktop/UDisks2/block_devices/loop0",
         "/",
         "/dev/loop0",
         {},
         makedev(7, 0),
         false,
         true,
         {"/mnt/image"}},
    };
    return objects;
}

TEST(CardRemovalPlanTest, FindsTheCardByMountPointThenDeviceNumberThenSource) {
    // A plan covers both mounted partitions of the drive, because the card can't go while one is
    // in use. The partition that was asked about comes first: device number 8:18 is sdb2, so sdb2
    // is followed by sdb1.
    const CardRemovalPlan both{{kCard1, kCard2}, kReader, DriveFinish::Eject};
    const CardRemovalPlan secondFirst{{kCard2, kCard1}, kReader, DriveFinish::Eject};
    struct Case {
        const char* what;
        Mount mount;
        std::optional<CardRemovalPlan> plan;
    };
    // In the first four rows just one clue fits and the other two match no block device, so each
    // way of finding the card is tested by itself. The row for "/" does find sda1, but its drive
    // is fixed and gives no plan.
    const Case cases[] = {
        {"by mount point", {"/media/user/Моя карта", makedev(0, 40), "/dev/fuse"}, both},
        {"by device number", {"/elsewhere", makedev(8, 18), "x"}, secondFirst},
        {"by device", {"/mnt/fuse", makedev(0, 41), "/dev/sdb2"}, secondFirst},
        {"by symbolic link", {"/mnt/fuse", makedev(0, 41), "/dev/disk/by-label/CARD"}, both},
        {"unknown", {"/mnt/net", makedev(0, 42), "server:/share"}, std::nullopt},
        {"no source", {"/mnt/net", makedev(0, 42), ""}, std::nullopt},
        {"a fixed disk", {"/", makedev(8, 1), "/dev/sda1"}, std::nullopt},
        {"a loop device without a drive",
         {"/mnt/image", makedev(7, 0), "/dev/loop0"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PlanCardRemoval(Machine(), c.mount), c.plan);
    }
}

TEST(CardRemovalPlanTest, FinishesTheDriveAsItCanBeFinished) {
    struct Case {
        DiskDrive drive;
        std::optional<DriveFinish> finish;
    };
    // Ejecting comes first, then power off, then nothing. In the rows with a removable drive, the
    // third flag set gives Eject; without it the last flag chooses between PowerOff and Nothing.
    // The second flag differs between the two PowerOff rows and changes nothing.
    const Case cases[] = {
        {{kReader, true, true, true, true}, DriveFinish::Eject},       // a card in a reader
        {{kReader, true, false, false, true}, DriveFinish::PowerOff},  // a USB stick
        {{kReader, true, true, false, true}, DriveFinish::PowerOff},
        {{kReader, true, true, false, false}, DriveFinish::Nothing},  // a built-in slot
        {{kReader, false, true, true, true}, std::nullopt},           // not removable
    };
    for (const Case& c : cases) {
        DiskObjects objects = Machine();
        // The replaced drive has to keep the path kReader, or the card's partitions would point to
        // a drive that isn't in the list.
        objects.drives[0] = c.drive;
        const std::optional<CardRemovalPlan> plan =
            PlanCardRemoval(objects, {"/media/user/second", makedev(8, 18), "/dev/sdb2"});
        // An assertion, so that the finish is read below only when both sides hold one.
        ASSERT_EQ(plan.has_value(), c.finish.has_value());
        if (plan) {
            EXPECT_EQ(plan->finish, *c.finish);
        }
    }
}

// The drive can still be ejected and the mount point still matches; the system hint on the
// partition alone rules the plan out.
TEST(CardRemovalPlanTest, ASystemPartitionOnARemovableDriveIsNoCard) {
    DiskObjects objects = Machine();
    objects.blocks[0].hintSystem = true;
    EXPECT_EQ(PlanCardRemoval(objects, {"/media/user/Моя карта", 0, "/dev/sdb1"}), std::nullopt);
}

// NotMounted counts as Done, since the partition is already in the wanted state. A missing
// service, a missing object and a missing reply all mean Gone. A general failure and an empty name
// both end as Failed.
TEST(UnmountErrorTest, SaysWhatEachRefusalMeans) {
    const std::pair<const char*, EjectOutcome> cases[] = {
        {"org.freedesktop.UDisks2.Error.NotMounted", EjectOutcome::Done},
        {"org.freedesktop.UDisks2.Error.DeviceBusy", EjectOutcome::Busy},
        {"org.freedesktop.UDisks2.Error.NotAuthorized", EjectOutcome::NotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", EjectOutcome::NotAuthorized},
        {"org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", EjectOutcome::NotAuthorized},
        {"org.freedesktop.DBus.Error.ServiceUnknown", EjectOutcome::Gone},
        {"org.freedesktop.DBus.Error.UnknownObject", EjectOutcome::Gone},
        {"org.freedesktop.DBus.Error.NoReply", EjectOutcome::Gone},
        {"org.freedesktop.UDisks2.Error.Failed", EjectOutcome::Failed},
        {"", EjectOutcome::Failed},
    };
    for (const auto& [name, outcome] : cases)
        EXPECT_EQ(OutcomeOfUnmountError(name), outcome) << name;
}

}  // namespace
}  // namespace trekvoz::platform
