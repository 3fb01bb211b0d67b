#pragma once

#include <QDBusConnection>
#include <optional>

namespace trekvoz {

// The copy's progress on the desktop's task bar or dock, where it listens to the
// com.canonical.Unity.LauncherEntry signal (KDE Plasma, Ubuntu's dock and others). Nothing
// happens without a session bus.
class TaskbarProgress final {
  public:
    TaskbarProgress() = default;
    TaskbarProgress(const TaskbarProgress&) = delete;
    TaskbarProgress& operator=(const TaskbarProgress&) = delete;
    ~TaskbarProgress();

    // `fraction` from 0 to 1 of the way; said again only when it has moved.
    void Show(double fraction);
    void Hide();

  private:
    void Send(double fraction, bool visible);

    // A connection of its own, made at the first signal: the bus the session has then.
    std::optional<QDBusConnection> bus_;
    std::optional<int> shownPermille_;
};

}  // namespace trekvoz
