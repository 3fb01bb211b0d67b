#pragma once

#include <QDBusConnection>
#include <optional>

namespace trekvoz {

// The copy's progress on the desktop's task bar or dock, where it listens to the
// com.canonical.Unity.LauncherEntry signal (KDE Plasma, Ubuntu's dock and others). Nothing
// happens without a session bus.
class TaskbarProgress final {
  public:
    // On the session bus, connected at the first Show().
    TaskbarProgress() = default;
    explicit TaskbarProgress(const QDBusConnection& bus) : bus_(bus) {}

    // `fraction` from 0 to 1 of the way; said again only when it has moved.
    void Show(double fraction);
    void Hide();

  private:
    void Send(double fraction, bool visible);

    std::optional<QDBusConnection> bus_;
    std::optional<int> shownPermille_;
};

}  // namespace trekvoz
