#include "platform/gui/WindowPlacement.h"

#include <gtest/gtest.h>

namespace trekvoz::platform {
namespace {

// A screen of 1280 x 720 beside a panel of 40 at its top: the room a window's contents have
// is that less the frame.
TEST(WindowPlacementTest, AWindowIsKeptInsideTheRoomTheScreenLeaves) {
    const QRect available(0, 40, 1280, 680);
    const QRect room = available.marginsRemoved(kFrameAllowance);
    const QSize minimum(600, 500);
    struct Case {
        const char* name;
        QRect client;
        QRect kept;
    };
    const Case cases[] = {
        {"inside: as it is", {100, 200, 800, 500}, {100, 200, 800, 500}},
        {"off the right and the bottom",
         {1000, 600, 800, 500},
         {room.right() - 799, room.bottom() - 499, 800, 500}},
        {"off the left and the top", {-900, -700, 800, 500}, {room.left(), room.top(), 800, 500}},
        {"larger than the room", {0, 0, 3000, 2000}, room},
        {"smaller than it may be", {100, 200, 10, 10}, {100, 200, 600, 500}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeptInside(c.client, available, minimum), c.kept);
    }
    // A minimum larger than the room: the top left corner, with the title bar, stays on it.
    EXPECT_EQ(KeptInside({500, 300, 800, 500}, available, QSize(2000, 1000)).topLeft(),
              room.topLeft());
}

}  // namespace
}  // namespace trekvoz::platform
