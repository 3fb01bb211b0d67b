#include "ui/TaskbarProgress.h"

#include <QDBusMessage>
#include <QVariantMap>
#include <cmath>

namespace trekvoz {

namespace {

const QString kConnection = QStringLiteral("trekvoz-taskbar");

// The session bus the environment names now. Asked for by address where it names one: libdbus
// reads a bus type's address once, at the first connection by type, and keeps it.
QDBusConnection ConnectToSessionBus() {
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty())
        return QDBusConnection::connectToBus(QDBusConnection::SessionBus, kConnection);
    return QDBusConnection::connectToBus(QString::fromLocal8Bit(address), kConnection);
}

}  // namespace

TaskbarProgress::~TaskbarProgress() {
    if (bus_) QDBusConnection::disconnectFromBus(kConnection);
}

void TaskbarProgress::Show(double fraction) {
    // Compared in thousandths: 0.5004 after 0.5 is 500 again, so nothing is sent.
    const int permille = static_cast<int>(std::lround(fraction * 1000));
    if (shownPermille_ == permille) return;
    shownPermille_ = permille;
    Send(fraction, true);
}

void TaskbarProgress::Hide() {
    // Empty means nothing is shown, so hiding never opens a connection by itself.
    if (!shownPermille_) return;
    shownPermille_.reset();
    Send(0, false);
}

void TaskbarProgress::Send(double fraction, bool visible) {
    if (!bus_) bus_ = ConnectToSessionBus();
    if (!bus_->isConnected()) return;
    QDBusMessage update = QDBusMessage::createSignal(
        QStringLiteral("/org/example/trekvoz"), QStringLiteral("com.canonical.Unity.LauncherEntry"),
        QStringLiteral("Update"));
    // The desktop entry the task bar shows us by.
    update << QStringLiteral("application://org.example.trekvoz.desktop")
           << QVariantMap{{QStringLiteral("progress"), fraction},
                          {QStringLiteral("progress-visible"), visible}};
    bus_->send(update);
}

}  // namespace trekvoz
