#include "engine/BufferedSink.h"
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Records each hand-over; fails the one numbered `failAt` when asked to.
class RecordingSink : public BufferedSink {
public:
    std::vector<std::string> handedOver;
    int failAt = -1;

private:
    void WriteOut(const void* bytes, std::size_t count) override {
        if (static_cast<int>(handedOver.size()) == failAt) {
            failAt = -1;
            handedOver.emplace_back("<failed>");
            throw std::runtime_error("cannot write");
        }
        handedOver.emplace_back(static_cast<const char*>(bytes), count);
    }
};

} // namespace

TEST(BufferedSink, OrdersCopiedAndStableBytesJoiningRuns) {
    const std::string stable = "0123456789";
    RecordingSink sink;
    sink.Write("a", 1);
    sink.WriteStable(stable.data(), 4);     // "0123"
    sink.WriteStable(stable.data() + 4, 3); // "456", right after it in memory
    sink.Write("b", 1);
    sink.Write("c", 1); // right after "b" in the sink's buffer
    sink.WriteStable(stable.data() + 8, 2);
    EXPECT_TRUE(sink.handedOver.empty()); // nothing goes out before a release
    sink.Release();
    EXPECT_EQ(sink.handedOver, (std::vector<std::string>{"a", "0123456", "bc", "89"}));
    sink.Release();
    EXPECT_EQ(sink.handedOver.size(), 4u);
}

TEST(BufferedSink, AFullBufferHandsOverEverythingBeforeIt) {
    const std::string stable(100, 's');
    const std::string big(BufferedSink::Capacity - 10, 'x');
    RecordingSink sink;
    sink.WriteStable(stable.data(), stable.size());
    sink.Write(big.data(), big.size());
    sink.Write("0123456789ab", 12); // does not fit any more: the rest goes first
    sink.Flush();
    EXPECT_EQ(sink.handedOver, (std::vector<std::string>{stable, big, "0123456789ab"}));
}

TEST(BufferedSink, WhatAFailedHandOverHeldIsNotOfferedAgain) {
    const std::string stable = "stable";
    RecordingSink sink;
    sink.Write("copied", 6);
    sink.WriteStable(stable.data(), stable.size());
    sink.failAt = 0;
    EXPECT_THROW(sink.Flush(), std::runtime_error);
    sink.Write("after", 5);
    sink.Flush();
    EXPECT_EQ(sink.handedOver, (std::vector<std::string>{"<failed>", "after"}));
}

// A flush empties the buffer: two writes of more than half of it, one after the
// other's flush, both fit.
TEST(BufferedSink, AFlushEmptiesTheBufferForTheNextWrites) {
    const std::string first(600 << 10, 'a'), second(600 << 10, 'b');
    RecordingSink sink;
    sink.Write(first.data(), first.size());
    sink.Flush();
    sink.Write(second.data(), second.size());
    sink.Write("c", 1);
    sink.Flush();
    EXPECT_EQ(sink.handedOver, (std::vector<std::string>{first, second + "c"}));
}
