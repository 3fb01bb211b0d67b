#include "core/ProgramState.h"

#include <gtest/gtest.h>

namespace trekvoz {
namespace {

// The rule compares the total as the size line shows it: 0.51 + 0.58 adds up to
// 1.0899999999999999, which must not count as less than 1.09 MB free.
TEST(ProgramStateTest, CopyIsOfferedWhileTheShownTotalIsBelowTheFreeSpace) {
    struct Case {
        const char* name;
        std::vector<double> sizes;
        double freeSpace;
        bool allowed;
    };
    const Case cases[] = {
        {"just below a hundredth, equal free", {0.51, 0.58}, 1.09, false},
        {"just below a hundredth, more free", {0.51, 0.58}, 1.1, true},
        {"just above a hundredth, equal free", std::vector<double>(40, 0.19), 7.6, false},
        {"just above a hundredth, more free", std::vector<double>(40, 0.19), 7.61, true},
        {"empty list", {}, 0.01, true},
        {"empty list, nothing free", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramState state;
        state.Tracks.emplace();
        for (const double size : c.sizes) state.tracks().TotalSizeMB += size;
        state.FreeSpaceMB = c.freeSpace;
        state.DestFolder = "/media/card";
        EXPECT_EQ(state.CopyAllowed(), c.allowed);
        state.DestFolder.clear();
        EXPECT_FALSE(state.CopyAllowed());
    }
}

}  // namespace
}  // namespace trekvoz
