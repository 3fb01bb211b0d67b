#pragma once

#include <QDBusMessage>

#include "platform/disks/DiskObjects.h"

namespace trekvoz::platform {

// The blocks and drives of UDisks2's answer to GetManagedObjects (a{oa{sa{sv}}}); nothing of
// an answer of another shape.
DiskObjects ReadDiskObjects(const QDBusMessage& reply);

}  // namespace trekvoz::platform
