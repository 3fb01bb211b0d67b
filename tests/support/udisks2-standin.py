#!/usr/bin/python3
"""A stand-in for the desktop's disk service (UDisks2) on a bus of the tests' own.

It shows the given loop devices as the partitions of one drive, records every call it gets
(one line each in the log) and really unmounts a partition when asked, unless told to answer
otherwise. It prints "ready" once it owns its name.
"""
import argparse
import os
import subprocess
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

SERVICE = "org.freedesktop.UDisks2"
ROOT = "/org/freedesktop/UDisks2"
DRIVE = ROOT + "/drives/Card_Reader_0001"
ERROR = "org.freedesktop.UDisks2.Error."

# Drive kinds: (Removable, MediaRemovable, Ejectable, CanPowerOff).
DRIVES = {
    "reader": (True, True, True, True),  # a card in a USB card reader
    "stick": (True, False, False, True),
    "fixed": (False, False, False, False),
}


def byte_string(text):
    return dbus.ByteArray(text.encode() + b"\0")


def byte_strings(texts):
    return dbus.Array([byte_string(t) for t in texts], signature="ay")


class Log:
    def __init__(self, path):
        self.path = path

    def write(self, line):
        with open(self.path, "a", encoding="utf-8") as log:
            log.write(line + "\n")


class Partition(dbus.service.Object):
    def __init__(self, bus, path, device, mount_point, options):
        super().__init__(bus, path)
        self.path = path
        self.device = device
        self.mount_point = mount_point
        self.options = options

    def mounted(self):
        with open("/proc/self/mountinfo", encoding="utf-8", errors="surrogateescape") as table:
            points = [line.split()[4] for line in table if len(line.split()) > 4]
        escaped = self.mount_point.replace("\\", "\\134").replace(" ", "\\040")
        return escaped in points

    def interfaces(self):
        number = os.stat(self.device).st_rdev
        drive = DRIVE if self.options.drive != "none" else "/"
        return {
            "org.freedesktop.UDisks2.Block": {
                "Device": byte_string(self.device),
                "PreferredDevice": byte_string(self.device),
                "Symlinks": byte_strings(["/dev/disk/by-id/usb-Card_Reader-" +
                                          os.path.basename(self.device)]),
                "DeviceNumber": dbus.UInt64(number),
                "Drive": dbus.ObjectPath(drive),
                "HintSystem": dbus.Boolean(self.options.system),
                "Size": dbus.UInt64(0),
            },
            "org.freedesktop.UDisks2.Filesystem": {
                "MountPoints": byte_strings([self.mount_point] if self.mounted() and
                                            not self.options.no_mount_points else []),
            },
        }

    @dbus.service.method("org.freedesktop.UDisks2.Filesystem", in_signature="a{sv}",
                         out_signature="", async_callbacks=("reply", "error"))
    def Unmount(self, options, reply, error):
        log.write("Unmount %s %d" % (self.path, len(options)))
        answer = self.options.answer
        if answer == "vanish":
            os._exit(0)  # no reply: the bus tells the caller
        refusals = {"busy": "DeviceBusy", "notauthorized": "NotAuthorized",
                    "dismissed": "NotAuthorizedDismissed"}

        def answer_now():
            if answer in refusals:
                error(dbus.DBusException("refused", name=ERROR + refusals[answer]))
            elif not self.mounted():
                error(dbus.DBusException("not mounted", name=ERROR + "NotMounted"))
            else:
                done = subprocess.run(["umount", self.mount_point], capture_output=True,
                                      text=True, check=False)
                if done.returncode == 0:
                    reply()
                else:
                    error(dbus.DBusException(done.stderr.strip(), name=ERROR + "DeviceBusy"))
            return False

        GLib.timeout_add(int(self.options.delay * 1000), answer_now)


class Drive(dbus.service.Object):
    def __init__(self, bus, kind):
        super().__init__(bus, DRIVE)
        self.kind = kind

    def interfaces(self):
        removable, media_removable, ejectable, can_power_off = DRIVES[self.kind]
        return {
            "org.freedesktop.UDisks2.Drive": {
                "Vendor": "Generic",
                "Model": "Card Reader",
                "Removable": dbus.Boolean(removable),
                "MediaRemovable": dbus.Boolean(media_removable),
                "Ejectable": dbus.Boolean(ejectable),
                "CanPowerOff": dbus.Boolean(can_power_off),
            },
        }

    @dbus.service.method("org.freedesktop.UDisks2.Drive", in_signature="a{sv}", out_signature="")
    def Eject(self, options):
        log.write("Eject %s %d" % (DRIVE, len(options)))

    @dbus.service.method("org.freedesktop.UDisks2.Drive", in_signature="a{sv}", out_signature="")
    def PowerOff(self, options):
        log.write("PowerOff %s %d" % (DRIVE, len(options)))


class Manager(dbus.service.Object):
    def __init__(self, bus, objects, delay):
        super().__init__(bus, ROOT)
        self.objects = objects
        self.delay = delay

    @dbus.service.method("org.freedesktop.DBus.ObjectManager", in_signature="",
                         out_signature="a{oa{sa{sv}}}", async_callbacks=("reply", "error"))
    def GetManagedObjects(self, reply, error):
        log.write("GetManagedObjects")

        def answer_now():
            reply({o.path if isinstance(o, Partition) else DRIVE: o.interfaces()
                   for o in self.objects})
            return False

        GLib.timeout_add(int(self.delay * 1000), answer_now)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--address", required=True)
    parser.add_argument("--log", required=True)
    # DEVICE=MOUNT_POINT, one per partition of the drive.
    parser.add_argument("--partition", action="append", required=True)
    parser.add_argument("--drive", choices=list(DRIVES) + ["none"], default="reader")
    parser.add_argument("--answer", default="ok",
                        choices=["ok", "busy", "notauthorized", "dismissed", "vanish"])
    # A partition of the system's own.
    parser.add_argument("--system", action="store_true")
    # As the real service shows a FUSE mount: not at all.
    parser.add_argument("--no-mount-points", action="store_true")
    parser.add_argument("--delay", type=float, default=0, help="seconds before each answer")
    options = parser.parse_args()

    global log
    log = Log(options.log)
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(options.address)
    objects = []
    for number, partition in enumerate(options.partition, start=1):
        device, mount_point = partition.split("=", 1)
        path = ROOT + "/block_devices/" + os.path.basename(device) + "p%d" % number
        objects.append(Partition(bus, path, device, mount_point, options))
    if options.drive != "none":
        objects.append(Drive(bus, options.drive))
    manager = Manager(bus, objects, options.delay)
    name = dbus.service.BusName(SERVICE, bus)
    print("ready", flush=True)
    GLib.MainLoop().run()
    del manager, name


if __name__ == "__main__":
    sys.exit(main())
