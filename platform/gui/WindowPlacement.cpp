#include "platform/gui/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace trekvoz::platform {

QRect KeptInside(const QRect& client, const QRect& available, QSize minimum) {
    const QRect room = available.marginsRemoved(kFrameAllowance);
    QRect kept(client.topLeft(), client.size().boundedTo(room.size()).expandedTo(minimum));
    // Right and bottom first: a window larger than the room keeps its top left corner, where
    // its title bar is, on the screen.
    if (kept.right() > room.right()) kept.moveRight(room.right());
    if (kept.bottom() > room.bottom()) kept.moveBottom(room.bottom());
    if (kept.left() < room.left()) kept.moveLeft(room.left());
    if (kept.top() < room.top()) kept.moveTop(room.top());
    return kept;
}

void PlaceWindow(QWidget& window, const QByteArray& saved, QSize first) {
    const QSize minimum = window.minimumSize().expandedTo(window.minimumSizeHint());
    if (!saved.isEmpty() && window.restoreGeometry(saved)) {
        if (const QScreen* screen = QGuiApplication::screenAt(window.geometry().center())) {
            window.setGeometry(KeptInside(window.geometry(), screen->availableGeometry(), minimum));
            return;
        }
    }
    QRect client(QPoint(), first.shrunkBy(kFrameAllowance));
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) {
        window.resize(client.size().expandedTo(minimum));
        return;
    }
    const QRect available = screen->availableGeometry();
    client.moveCenter(available.center());
    window.setGeometry(KeptInside(client, available, minimum));
}

}  // namespace trekvoz::platform
