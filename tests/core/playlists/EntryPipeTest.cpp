/*
 * Runs a parser on a second thread against a reader on the test's own. The parser hands entries
 * over with Take and ends with Close; the reader asks for batches until one is empty, or walks
 * away with Abandon.
 */
#include "core/playlists/EntryPipe.h"

#include <gtest/gtest.h>

#include <thread>

namespace trekvoz::playlists {
namespace {

void Fill(EntryPipe& pipe, int count) {
    for (int i = 0; i < count; ++i) pipe.Take({std::to_string(i), {}, {}, {}, {}});
    pipe.Close();
}

TEST(EntryPipeTest, HandsEveryEntryOverInOrder) {
    EntryPipe pipe;
    // Declared after the pipe, so the thread is joined before the pipe is destroyed.
    std::jthread parser([&] { Fill(pipe, 100'000); });
    int next = 0;
    // An empty batch has to mean closed and drained, not merely nothing yet, or this loop would
    // end early.
    for (auto batch = pipe.NextBatch(); !batch.empty(); batch = pipe.NextBatch())
        for (const PlaylistEntry& entry : batch) ASSERT_EQ(entry.location, std::to_string(next++));
    EXPECT_EQ(next, 100'000);
    EXPECT_TRUE(pipe.NextBatch().empty());  // and stays drained
}

TEST(EntryPipeTest, AParserNeverWaitsForAReaderThatHasGone) {
    EntryPipe pipe;
    std::jthread parser([&] { Fill(pipe, 1'000'000); });
    EXPECT_FALSE(pipe.NextBatch().empty());
    pipe.Abandon();
    parser.join();  // would hang on a full pipe
    EXPECT_TRUE(pipe.NextBatch().empty());
}

}  // namespace
}  // namespace trekvoz::playlists
