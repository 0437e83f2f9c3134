// Decoding into a sink that takes bytes at offsets, where the workers put each
// window's bytes in place: the result must be that of the ordered writer on one
// thread, byte for byte, through a bad number, a byte 0, a full disk and a cancel.
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "tests/engine/EngineTestSupport.h"
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Raises from the `cancelAt`-th PumpEvents on, as the window's cancel does.
class CancellingProgress : public ProgressSink {
public:
    explicit CancellingProgress(std::optional<int> cancelAt) : cancelAt_(cancelAt) {}
    void ShowPercent(int) override {}
    void PumpEvents() override {
        if (cancelAt_ && ++pumped_ >= *cancelAt_)
            throw std::runtime_error("cancelled");
    }

private:
    std::optional<int> cancelAt_;
    int pumped_ = 0;
};

struct Outcome {
    std::string output;
    std::optional<std::string> failure;
};

struct PlacedCase {
    const char* name;
    // Where the cipher text is spoiled, as a fraction of its length: the token
    // there becomes `spoilWith`.
    double spoilAt;
    std::string_view spoilWith;       // empty: the text as encoded
    std::optional<double> diskFullAt; // a fraction of the plain bytes
    std::optional<int> cancelAt;      // the PumpEvents that cancels
};

void PrintTo(const PlacedCase& row, std::ostream* out) {
    *out << row.name;
}

class PlacedDecode : public testing::TestWithParam<PlacedCase> {
protected:
    static void SetUpTestSuite() {
        std::mt19937 rng(26);
        key_ = RandomKey(KeySize, 256, rng).release();
        plain_ = new std::vector<std::uint8_t>(RandomBytes(150000, 256, rng));
        StringOutput cipher;
        WriteCipherHeader(cipher, 4711);
        EncodeBytes(*key_, *plain_, 4711, cipher, quiet_);
        cipher_ = new std::string(cipher.text);
    }
    static void TearDownTestSuite() {
        delete key_;
        delete plain_;
        delete cipher_;
    }

    // The cipher text with the token at the row's fraction replaced.
    static std::vector<std::uint8_t> CipherText(const PlacedCase& row) {
        std::string text = *cipher_;
        if (!row.spoilWith.empty()) {
            const auto at = static_cast<std::size_t>(row.spoilAt * double(text.size()));
            const std::size_t begin = text.rfind(' ', at) + 1;
            text.replace(begin, text.find(' ', begin) - begin, row.spoilWith);
        }
        return Bytes(text);
    }

    template <typename Sink>
    static Outcome Decode(const PlacedCase& row, unsigned threads, Sink& sink) {
        const std::vector<std::uint8_t> text = CipherText(row);
        SpanSource source(text);
        CancellingProgress progress(row.cancelAt);
        EngineOptions options;
        options.threads = threads;
        options.windowBytes = 4096;
        Outcome outcome;
        try {
            DecodeStream(*key_, source, static_cast<std::int64_t>(text.size()), sink, progress,
                         options);
        } catch (const std::exception& error) {
            outcome.failure = error.what();
        }
        outcome.output = sink.text;
        return outcome;
    }

    static inline KeyBuffer* key_ = nullptr;
    static inline std::vector<std::uint8_t>* plain_ = nullptr;
    static inline std::string* cipher_ = nullptr;
    static inline NullProgressSink quiet_;
};

TEST_P(PlacedDecode, AsTheOrderedWriterOnOneThread) {
    const PlacedCase& row = GetParam();
    StringOutput ordered;
    const Outcome expected = Decode(row, 1, ordered);
    if (row.spoilWith.empty() && !row.cancelAt && !row.diskFullAt) {
        ASSERT_EQ(expected.output, std::string(plain_->begin(), plain_->end()));
    } else if (!row.diskFullAt) {
        ASSERT_TRUE(expected.failure);
    }

    for (const unsigned threads : {2u, 3u, 5u, 8u, 0u}) {
        SCOPED_TRACE("threads " + std::to_string(threads));
        PlacedStringOutput placed;
        if (row.diskFullAt)
            placed.failFrom = static_cast<std::size_t>(*row.diskFullAt * double(plain_->size()));
        const Outcome got = Decode(row, threads, placed);
        if (threads >= 6) {
            EXPECT_GT(placed.placed, 0) << "the workers placed nothing";
        }
        if (placed.placed > 0) {
            EXPECT_EQ(placed.ends, 1) << "the output's end was not set once";
        }
        if (!row.diskFullAt) {
            EXPECT_EQ(got.failure, expected.failure);
            EXPECT_EQ(got.output, expected.output);
            continue;
        }
        // The sink fills up only where bytes are placed: in order, all of them come.
        if (placed.placed == 0) {
            EXPECT_FALSE(got.failure);
            EXPECT_EQ(got.output, std::string(plain_->begin(), plain_->end()));
            continue;
        }
        // A full disk: raised, and the output holds the plain bytes up to a
        // window before the failure at most, nothing after it.
        const std::size_t failFrom = *placed.failFrom;
        ASSERT_TRUE(got.failure);
        EXPECT_LE(got.output.size(), failFrom);
        EXPECT_GE(got.output.size() + 4096, failFrom);
        EXPECT_EQ(got.output, std::string(plain_->begin(), plain_->begin() + got.output.size()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    , PlacedDecode,
    testing::Values(PlacedCase{"Whole", 0, {}, std::nullopt, std::nullopt},
                    // A number past the key's end, late in the text: the windows
                    // after it were placed already by then, and must go again.
                    PlacedCase{"OutsideTheKey", 0.7, "999999", std::nullopt, std::nullopt},
                    PlacedCase{"ByteZero", 0.55,
                               std::string_view("1\0"
                                                "2",
                                                3),
                               std::nullopt, std::nullopt},
                    PlacedCase{"DiskFull", 0, {}, 0.6, std::nullopt},
                    PlacedCase{"Cancelled", 0, {}, std::nullopt, 40}),
    [](const auto& test) { return std::string(test.param.name); });

} // namespace
