#include "platform/disks/Udisks2Ejector.h"

#include <QDBusPendingCall>
#include <QVariantMap>

#include "platform/disks/Udisks2Objects.h"

namespace trekvoz::platform {

namespace {

const QString kService = QStringLiteral("org.freedesktop.UDisks2");
// The desktop may ask for a password meanwhile, and a card reader may take its time to write
// back what the kernel still holds.
constexpr int kTakeOutTimeoutMs = 10 * 60 * 1000;
constexpr int kLookUpTimeoutMs = 25 * 1000;

// Where the system bus is, as libdbus finds it. Asked for by address, not by bus type: libdbus
// reads the addresses of all bus types once, at the first connection by type, so that a bus
// type asked for here would fix the session bus's too.
QString SystemBusAddress() {
    const QByteArray address = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    return address.isEmpty() ? QStringLiteral("unix:path=/var/run/dbus/system_bus_socket")
                             : QString::fromLocal8Bit(address);
}

}  // namespace

Udisks2Ejector::~Udisks2Ejector() {
    pending_.reset();
    if (bus_) QDBusConnection::disconnectFromBus(bus_->name());
}

QDBusConnection& Udisks2Ejector::Bus() {
    if (!bus_)
        bus_ = QDBusConnection::connectToBus(
            SystemBusAddress(),
            QStringLiteral("trekvoz-disks-%1").arg(reinterpret_cast<quintptr>(this)));
    return *bus_;
}

void Udisks2Ejector::FindCard(const std::string& folder, std::function<void()> found) {
    Forget();
    const std::optional<Mount> mount = ReadMountHolding(folder);
    if (!mount) return;
    Call(QStringLiteral("/org/freedesktop/UDisks2"),
         QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"),
         {}, kLookUpTimeoutMs, [this, mount = *mount, found](const QDBusMessage& reply) {
             card_ = PlanCardRemoval(ReadDiskObjects(reply), mount);
             if (card_) found();
         });
}

void Udisks2Ejector::Eject(std::function<void(EjectResult)> done) {
    pending_.reset();
    done_ = std::move(done);
    if (!card_) {
        Conclude({EjectOutcome::Gone, {}});
        return;
    }
    UnmountFrom(0);
}

void Udisks2Ejector::Forget() {
    pending_.reset();
    card_.reset();
    done_ = nullptr;
}

void Udisks2Ejector::Call(const QString& path, const QString& interface, const QString& method,
                          const QVariantList& arguments, int timeoutMs, Answer answer) {
    QDBusMessage message = QDBusMessage::createMethodCall(kService, path, interface, method);
    message.setArguments(arguments);
    // Without a system bus the call fails at once, and its answer comes like any other.
    pending_ = std::make_unique<QDBusPendingCallWatcher>(Bus().asyncCall(message, timeoutMs));
    connect(pending_.get(), &QDBusPendingCallWatcher::finished, this,
            [this, answer = std::move(answer)](QDBusPendingCallWatcher* watcher) {
                // Not deleted while it is telling us: this object owns it until it goes.
                watcher->setParent(this);
                watcher->deleteLater();
                (void)pending_.release();
                answer(watcher->reply());
            });
}

void Udisks2Ejector::UnmountFrom(std::size_t index) {
    if (index == card_->filesystems.size()) {
        FinishDrive();
        return;
    }
    Call(QString::fromStdString(card_->filesystems[index]),
         QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QStringLiteral("Unmount"),
         {QVariantMap()}, kTakeOutTimeoutMs, [this, index](const QDBusMessage& reply) {
             if (reply.type() == QDBusMessage::ErrorMessage) {
                 const EjectOutcome outcome =
                     OutcomeOfUnmountError(reply.errorName().toStdString());
                 if (outcome != EjectOutcome::Done) {
                     Conclude({outcome, reply.errorMessage().toStdString()});
                     return;
                 }
             }
             UnmountFrom(index + 1);
         });
}

void Udisks2Ejector::FinishDrive() {
    if (card_->finish == DriveFinish::Nothing) {
        Conclude({EjectOutcome::Done, {}});
        return;
    }
    const QString method =
        card_->finish == DriveFinish::Eject ? QStringLiteral("Eject") : QStringLiteral("PowerOff");
    Call(QString::fromStdString(card_->drive), QStringLiteral("org.freedesktop.UDisks2.Drive"),
         method, {QVariantMap()}, kTakeOutTimeoutMs, [this](const QDBusMessage&) {
             // Its file systems are unmounted: the card may go, whatever the drive answered.
             Conclude({EjectOutcome::Done, {}});
         });
}

void Udisks2Ejector::Conclude(EjectResult result) {
    // Refused, the card is still there to take out by another press.
    if (result.outcome == EjectOutcome::Done || result.outcome == EjectOutcome::Gone) card_.reset();
    if (const std::function<void(EjectResult)> done = std::exchange(done_, nullptr))
        done(std::move(result));
}

}  // namespace trekvoz::platform
