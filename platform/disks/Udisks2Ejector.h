#pragma once

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QObject>
#include <memory>
#include <optional>

#include "platform/disks/CardEjector.h"
#include "platform/disks/DiskObjects.h"

namespace trekvoz::platform {

// The card taken out through UDisks2 on the system bus, in the order a desktop's file manager
// uses: every mounted file system of the card's drive unmounted, then the drive ejected (a
// card in a reader) or powered off (a USB stick). Calls carry no options, so the disk service
// may ask for a password where the system's policy wants one. Nothing happens without a
// system bus.
class Udisks2Ejector final : public QObject, public CardEjector {
  public:
    Udisks2Ejector() = default;
    Udisks2Ejector(const Udisks2Ejector&) = delete;
    Udisks2Ejector& operator=(const Udisks2Ejector&) = delete;
    ~Udisks2Ejector() override;

    void FindCard(const std::string& folder, std::function<void()> found) override;
    void Eject(std::function<void(EjectResult)> done) override;
    void Forget() override;

  private:
    using Answer = std::function<void(const QDBusMessage& reply)>;

    QDBusConnection& Bus();

    // Calls `method` and hands its reply (or error) to `answer`, unless forgotten before.
    void Call(const QString& path, const QString& interface, const QString& method,
              const QVariantList& arguments, int timeoutMs, Answer answer);
    void UnmountFrom(std::size_t index);
    void FinishDrive();
    void Conclude(EjectResult result);

    // A connection of its own, made at the first call, to the system bus of that moment.
    std::optional<QDBusConnection> bus_;
    std::unique_ptr<QDBusPendingCallWatcher> pending_;
    std::optional<CardRemovalPlan> card_;
    std::function<void(EjectResult)> done_;
};

}  // namespace trekvoz::platform
