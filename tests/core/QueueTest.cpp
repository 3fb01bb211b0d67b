/*
 * Checks the string queue through its public calls: the tests fill a queue, change it, then
 * compare a walk from the head, the count and the tail with plain expected values. The queue
 * carries its own read cursor, so Walk has to rewind first, and it leaves the cursor at the end.
 * Positions given to Delete count from 1. Reading or extracting with nothing left yields an empty
 * string instead of an error.
 */
#include "core/Queue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace trekvoz {
namespace {

void Fill(TQueue& queue, const std::vector<std::string>& values) {
    for (const auto& value : values) queue.Add(value);
}

// A whole walk from the head, as every caller does it.
std::vector<std::string> Walk(TQueue& queue) {
    std::vector<std::string> values;
    for (queue.Rewind(); !queue.AtEnd();) values.push_back(queue.ReadNext());
    return values;
}

// An empty string is a normal entry, so a "" from ReadNext does not mean the end; a loop has to
// ask AtEnd. One that stopped at the first "" would yield one value here instead of four.
TEST(QueueTest, WalkYieldsAddOrderWithEmptyStrings) {
    TQueue queue;
    Fill(queue, {"a", "", "c", ""});
    EXPECT_EQ(Walk(queue), (std::vector<std::string>{"a", "", "c", ""}));
    EXPECT_EQ(queue.Count(), 4);
    EXPECT_EQ(queue.Last(), "");
}

TEST(QueueTest, DeleteOutOfRangeChangesNothing) {
    for (const int size : {0, 3}) {
        // Valid positions are 1 to size, so these are the misses next to either end. For size 0
        // the last one is 1, the head of an empty queue.
        for (const int index : {0, -1, size + 1}) {
            SCOPED_TRACE("size " + std::to_string(size) + ", index " + std::to_string(index));
            std::vector<std::string> values;
            values.reserve(size);
            for (int i = 0; i < size; ++i) values.push_back(std::string(1, char('a' + i)));
            TQueue queue;
            Fill(queue, values);
            EXPECT_FALSE(queue.Delete(index));
            EXPECT_EQ(queue.Count(), size);
            EXPECT_EQ(Walk(queue), values);
        }
    }
}

TEST(QueueTest, DeleteKeepsHeadTailAndCount) {
    struct Case {
        const char* name;
        std::vector<std::string> start;
        int index;
        std::vector<std::string> left;
        std::string tail;
    };
    // Removing the last node must move the tail back: {a, b, c} without position 3 has the tail b,
    // and the Add below must link d behind b, giving a, b, d.
    const Case cases[] = {
        {.name = "head of one", .start = {"a"}, .index = 1, .left = {}, .tail = ""},
        {.name = "head of three",
         .start = {"a", "b", "c"},
         .index = 1,
         .left = {"b", "c"},
         .tail = "c"},
        {.name = "middle", .start = {"a", "b", "c"}, .index = 2, .left = {"a", "c"}, .tail = "c"},
        {.name = "tail", .start = {"a", "b", "c"}, .index = 3, .left = {"a", "b"}, .tail = "b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TQueue queue;
        Fill(queue, c.start);
        EXPECT_TRUE(queue.Delete(c.index));
        EXPECT_EQ(queue.Count(), static_cast<int>(c.left.size()));
        EXPECT_EQ(queue.IsEmpty(), c.left.empty());
        EXPECT_EQ(Walk(queue), c.left);
        // The row that empties the queue has no tail to compare.
        if (!c.left.empty()) {
            EXPECT_EQ(queue.Last(), c.tail);
        }

        // The tail is right: a following Add lands at the end and becomes Last.
        queue.Add("d");
        EXPECT_EQ(queue.Last(), "d");
        std::vector<std::string> expected = c.left;
        expected.push_back("d");
        EXPECT_EQ(Walk(queue), expected);
        EXPECT_EQ(queue.Count(), static_cast<int>(expected.size()));
    }
}

TEST(QueueTest, ReadPastTheEndYieldsEmptyAndStaysAtEnd) {
    TQueue empty;
    empty.Rewind();
    EXPECT_TRUE(empty.AtEnd());
    EXPECT_EQ(empty.ReadNext(), "");
    EXPECT_TRUE(empty.AtEnd());

    TQueue queue;
    Fill(queue, {"a"});
    queue.Rewind();
    EXPECT_EQ(queue.ReadNext(), "a");
    EXPECT_TRUE(queue.AtEnd());
    EXPECT_EQ(queue.ReadNext(), "");
    EXPECT_TRUE(queue.AtEnd());

    // An Add after the walk ended does not revive it until the next Rewind.
    queue.Add("b");
    EXPECT_TRUE(queue.AtEnd());
    queue.Rewind();
    // Reading removes nothing, so the new walk starts at "a" again, with "b" behind it.
    EXPECT_EQ(queue.ReadNext(), "a");
}

TEST(QueueTest, AtStartAndAfterClearTheCursorIsAtTheEnd) {
    TQueue fresh;
    EXPECT_TRUE(fresh.AtEnd());
    EXPECT_TRUE(fresh.IsEmpty());

    TQueue queue;
    Fill(queue, {"a", "b", "c"});
    queue.Rewind();
    // Leaves the cursor on "b", so Clear has to reset a cursor in mid-queue as well as the nodes.
    queue.ReadNext();
    queue.Clear();
    EXPECT_TRUE(queue.AtEnd());
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_TRUE(queue.IsEmpty());
    queue.Add("x");
    EXPECT_EQ(Walk(queue), std::vector<std::string>{"x"});
}

TEST(QueueTest, ExtractTakesFromTheHead) {
    TQueue queue;
    Fill(queue, {"a", "b"});
    EXPECT_EQ(queue.Extract(), "a");
    EXPECT_EQ(queue.Extract(), "b");
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(queue.Extract(), "");
    EXPECT_EQ(queue.Count(), 0);
    // Taking the last entry must reset the tail too. If the tail still named the old node, "c"
    // would be linked behind it and a walk from the head would miss it.
    queue.Add("c");
    EXPECT_EQ(queue.Last(), "c");
    EXPECT_EQ(Walk(queue), std::vector<std::string>{"c"});
}

// Removing the node under the cursor must not leave it dangling (the sanitizer build checks).
TEST(QueueTest, RemovingTheCursorNodeIsSafe) {
    TQueue queue;
    Fill(queue, {"a", "b", "c"});
    queue.Rewind();
    queue.ReadNext();  // cursor on "b"
    EXPECT_TRUE(queue.Delete(2));
    // The cursor moved from the deleted "b" to its successor.
    EXPECT_EQ(queue.ReadNext(), "c");
    // The queue is now "a", "c". Extract removes "a" under the rewound cursor, which has to step
    // on to "c".
    queue.Rewind();
    queue.Extract();  // cursor was on "a"
    EXPECT_EQ(queue.ReadNext(), "c");
}

// A long queue is released node by node, without deep recursion.
TEST(QueueTest, ReleasesAMillionEntries) {
    TQueue queue;
    for (int i = 0; i < 1'000'000; ++i) queue.Add("x");
    // The release itself runs after this line, when the queue goes out of scope.
    EXPECT_EQ(queue.Count(), 1'000'000);
}

}  // namespace
}  // namespace trekvoz
