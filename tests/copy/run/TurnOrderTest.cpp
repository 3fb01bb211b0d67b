#include "copy/run/TurnOrder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace trekvoz {
namespace {

// What happens to an item: its copy is parked, or it is done.
struct Event {
    enum { Park, End } what;
    std::size_t item;
};

struct TurnCase {
    std::string name;
    std::vector<Event> events;
    bool any;  // the run gives up: every parked copy is due
    std::size_t next;
    std::optional<std::string> due;  // the copy taken first, when one is due
};

TEST(TurnOrderTest, ACopyTakesItsNameOnceEveryEarlierItemIsDone) {
    const std::vector<TurnCase> cases = {
        {"the first item's copy at once", {{Event::Park, 0}}, false, 0, "copy 0"},
        {"a later copy waits for the items before it",
         {{Event::Park, 2}, {Event::End, 0}},
         false,
         1,
         std::nullopt},
        {"items done out of order let it go",
         {{Event::Park, 2}, {Event::End, 1}, {Event::End, 0}},
         false,
         2,
         "copy 2"},
        {"the earliest parked copy goes first",
         {{Event::Park, 3}, {Event::Park, 1}, {Event::End, 0}},
         false,
         1,
         "copy 1"},
        {"an item passed without a copy lets the next one go",
         {{Event::End, 0}, {Event::Park, 1}},
         false,
         1,
         "copy 1"},
        {"giving up, any parked copy is due",
         {{Event::Park, 5}, {Event::Park, 3}},
         true,
         0,
         "copy 3"},
        {"nothing parked, nothing due", {{Event::End, 0}}, true, 1, std::nullopt},
    };
    for (const TurnCase& row : cases) {
        SCOPED_TRACE(row.name);
        TurnOrder<std::string> turns;
        for (const Event& event : row.events) {
            if (event.what == Event::Park)
                turns.Park(event.item, "copy " + std::to_string(event.item));
            else
                turns.End(event.item);
        }
        EXPECT_EQ(turns.next(), row.next);
        ASSERT_EQ(turns.HasDue(row.any), row.due.has_value());
        if (row.due) {
            EXPECT_EQ(turns.TakeEarliest(), *row.due);
        }
    }
}

TEST(TurnOrderTest, TakenCopiesAreGoneAndTheNextParkedOneComesDue) {
    TurnOrder<std::string> turns;
    turns.Park(1, "copy 1");
    turns.Park(0, "copy 0");
    ASSERT_TRUE(turns.HasDue(false));
    EXPECT_EQ(turns.TakeEarliest(), "copy 0");
    EXPECT_FALSE(turns.HasDue(false));
    turns.End(0);
    ASSERT_TRUE(turns.HasDue(false));
    EXPECT_EQ(turns.TakeEarliest(), "copy 1");
    turns.End(1);
    EXPECT_FALSE(turns.HasDue(true));
    EXPECT_EQ(turns.next(), 2U);
}

}  // namespace
}  // namespace trekvoz
