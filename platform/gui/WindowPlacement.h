#pragma once

#include <QByteArray>
#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace trekvoz::platform {

// What a desktop's title bar and borders take around a window's contents; the real frame is
// known only once the window is shown.
inline constexpr QMargins kFrameAllowance{4, 36, 4, 4};

// `client`, a window's contents, moved and where need be shrunk (never below `minimum`) so
// that with its frame it lies inside `available`.
QRect KeptInside(const QRect& client, const QRect& available, QSize minimum);

// Places `window` before it is first shown: where the user left it (`saved`, as
// QWidget::saveGeometry gave it) when that is on a screen that still exists, kept inside that
// screen's available area; else at `first` with its frame (no larger than the available area,
// no smaller than the window's minimum), centred on the primary screen.
void PlaceWindow(QWidget& window, const QByteArray& saved, QSize first);

}  // namespace trekvoz::platform
