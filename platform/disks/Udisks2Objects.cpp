/*
 * Turns the disk service's reply to GetManagedObjects into plain block and drive records, from
 * which a card's removal can be planned without D-Bus. The reply is read once from front to back:
 * each object's interfaces are gathered into a map, and records are made from the block and drive
 * ones. An error or a reply of another shape gives empty lists, so no card is found.
 */
#include "platform/disks/Udisks2Objects.h"

#include <QByteArrayList>
#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QVariantMap>

namespace trekvoz::platform {

namespace {

using Interfaces = QMap<QString, QVariantMap>;

// Takes off one ending NUL at most, as device names and mount points are later compared whole: the
// 10 bytes of "/dev/sdb1" with its NUL become 9.
std::string ByteString(QByteArray bytes) {
    if (bytes.endsWith('\0')) bytes.chop(1);
    return bytes.toStdString();
}

// An aay property arrives as an argument still to read.
std::vector<std::string> ByteStrings(const QVariant& value) {
    std::vector<std::string> strings;
    // A property the object lacks is an invalid variant and ends here as an empty list.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) return strings;
    const auto list = value.value<QDBusArgument>();
    if (list.currentSignature() != QLatin1String("aay")) return strings;
    list.beginArray();
    while (!list.atEnd()) {
        QByteArray bytes;
        list >> bytes;
        strings.push_back(ByteString(bytes));
    }
    list.endArray();
    return strings;
}

std::string ObjectPath(const QVariant& value) {
    return value.value<QDBusObjectPath>().path().toStdString();
}

// Reading moves the argument's own position on, so each entry must be read to its end; the caller
// goes on right after this map.
Interfaces ReadInterfaces(const QDBusArgument& argument) {
    Interfaces interfaces;
    argument.beginMap();
    while (!argument.atEnd()) {
        QString name;
        QVariantMap properties;
        argument.beginMapEntry();
        argument >> name >> properties;
        argument.endMapEntry();
        interfaces.insert(name, properties);
    }
    argument.endMap();
    return interfaces;
}

void AddObject(DiskObjects& objects, const QString& path, const Interfaces& interfaces) {
    const auto block = interfaces.find(QStringLiteral("org.freedesktop.UDisks2.Block"));
    if (block != interfaces.end()) {
        DiskBlock disk;
        disk.path = path.toStdString();
        disk.drive = ObjectPath(block->value(QStringLiteral("Drive")));
        disk.device = ByteString(block->value(QStringLiteral("Device")).toByteArray());
        disk.symlinks = ByteStrings(block->value(QStringLiteral("Symlinks")));
        disk.deviceNumber = block->value(QStringLiteral("DeviceNumber")).toULongLong();
        disk.hintSystem = block->value(QStringLiteral("HintSystem")).toBool();
        const auto filesystem =
            interfaces.find(QStringLiteral("org.freedesktop.UDisks2.Filesystem"));
        // Keeps a file system that is not mounted (true, no mount points) apart from a block
        // without one.
        if (filesystem != interfaces.end()) {
            disk.hasFilesystem = true;
            disk.mountPoints = ByteStrings(filesystem->value(QStringLiteral("MountPoints")));
        }
        objects.blocks.push_back(std::move(disk));
    }
    const auto drive = interfaces.find(QStringLiteral("org.freedesktop.UDisks2.Drive"));
    if (drive != interfaces.end()) {
        // The values go in the order of DiskDrive's fields; two flags swapped would still compile.
        objects.drives.push_back({path.toStdString(),
                                  drive->value(QStringLiteral("Removable")).toBool(),
                                  drive->value(QStringLiteral("MediaRemovable")).toBool(),
                                  drive->value(QStringLiteral("Ejectable")).toBool(),
                                  drive->value(QStringLiteral("CanPowerOff")).toBool()});
    }
}

}  // namespace

DiskObjects ReadDiskObjects(const QDBusMessage& reply) {
    DiskObjects objects;
    // value(0) gives an invalid variant when the reply has no arguments, and the type check below
    // turns it away.
    const QVariant answer = reply.arguments().value(0);
    if (reply.type() != QDBusMessage::ReplyMessage ||
        answer.metaType() != QMetaType::fromType<QDBusArgument>())
        return objects;
    const auto map = answer.value<QDBusArgument>();
    // Object path, then interface name, then property name to value: the reads below rely on
    // exactly this nesting.
    if (map.currentSignature() != QLatin1String("a{oa{sa{sv}}}")) return objects;
    map.beginMap();
    while (!map.atEnd()) {
        QDBusObjectPath path;
        map.beginMapEntry();
        map >> path;
        const Interfaces interfaces = ReadInterfaces(map);
        map.endMapEntry();
        AddObject(objects, path.path(), interfaces);
    }
    map.endMap();
    return objects;
}

}  // namespace trekvoz::platform
