/*
 * Checks when the encoder and the decoder report progress and which percentage each report
 * carries. The recording tests note the output size at each report, turn it back into the index of
 * the byte or number just finished and compare with the two formulas below. Reports are expected
 * for the first and last item, at each change of percentage and at most ProgressStride items
 * apart. Further tests expect output in large pieces and no report when there is no data.
 */
#include "engine/Cipher.h"
#include "tests/engine/EngineTestSupport.h"
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// The percentages as the formulas state them, in floating point.
int EncoderFormula(std::int64_t i, std::int64_t n) {
    // The index i counts from 0, so the last byte stays below 100: i = 199 of n = 200 gives 99.5,
    // cut to 99. n must not be 0.
    return static_cast<int>(static_cast<double>(i) * 100.0 / static_cast<double>(n));
}
int DecoderFormula(std::int64_t readPoint, std::int64_t total) {
    const double remaining = static_cast<double>(total - readPoint);
    // Multiplying comes last, so the rounding of the quotient shows: 4 read of 20 gives 1 - 0.8, a
    // little under 0.2, and truncates to 19. Rewritten as readPoint * 100 / total it would give
    // 20.
    return static_cast<int>((1.0 - remaining / static_cast<double>(total)) * 100.0);
}

std::unique_ptr<KeyBuffer> FullKey(std::mt19937& rng) {
    return RandomKey(KeySize, 256, rng);
}

// Encodes `n` random bytes; returns the progress recorded and the cipher text body.
struct EncodedRun {
    std::vector<RecordingProgress::Report> reports;
    std::string output;
    int writes;
    bool pumpedInOrder;
};

EncodedRun EncodeRandom(const KeyBuffer& key, std::size_t n, std::mt19937& rng) {
    const auto input = RandomBytes(n, 256, rng);
    StringOutput output;
    RecordingProgress progress(output);
    // No header is written, so the output holds one number and one space per byte, and counting
    // spaces counts bytes.
    EncodeBytes(key, input, 0, output, progress);
    return {progress.reports, output.text, output.writes,
            !progress.pumpedOutOfOrder && progress.pumped == progress.shown};
}

} // namespace

TEST(EngineProgress, EncoderReportsEachNewPercentAndTheEnds) {
    std::mt19937 rng(5);
    const auto key = FullKey(rng);
    for (const std::int64_t n : {1, 2, 99, 200, 4097, 300007}) {
        SCOPED_TRACE(n);
        const EncodedRun run = EncodeRandom(*key, static_cast<std::size_t>(n), rng);
        EXPECT_TRUE(run.pumpedInOrder);
        // Each report comes after the numbers of bytes 0 ... i have been handed over.
        std::vector<std::int64_t> reported;
        for (const auto& report : run.reports) {
            // A prefix with three spaces holds the numbers of bytes 0, 1 and 2, so i is 2. This
            // relies on output being handed over before the report; numbers still held back would
            // make i too small.
            const auto i = static_cast<std::int64_t>(std::count(
                               run.output.begin(), run.output.begin() + report.outputSize, ' ')) -
                           1;
            ASSERT_EQ(report.percent, EncoderFormula(i, n)) << "byte " << i;
            if (!reported.empty()) {
                // Strictly rising indexes mean that no byte is reported twice, and they keep the
                // vector sorted for the binary search below.
                ASSERT_GT(i, reported.back());
                ASSERT_LE(i - reported.back(), static_cast<std::int64_t>(ProgressStride));
            }
            reported.push_back(i);
        }
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.front(), 0);
        EXPECT_EQ(reported.back(), n - 1);
        for (std::int64_t i = 1; i < n; ++i)
            if (EncoderFormula(i, n) != EncoderFormula(i - 1, n)) {
                ASSERT_TRUE(std::binary_search(reported.begin(), reported.end(), i)) << i;
            }
        EXPECT_EQ(run.reports.back().percent, n == 1 ? 0 : EncoderFormula(n - 1, n));
    }
}

TEST(EngineProgress, EncoderOf200BytesShowsHalfTheIndex) {
    std::mt19937 rng(6);
    const auto key = FullKey(rng);
    const EncodedRun run = EncodeRandom(*key, 200, rng);
    std::vector<int> percents;
    for (const auto& report : run.reports)
        percents.push_back(report.percent);
    // The percentage is i / 2 rounded down, so it changes at each even index: 0 to 198 give 0 to
    // 99. Index 199 repeats 99 and is reported as the last byte.
    std::vector<int> expected;
    for (int p = 0; p <= 99; ++p)
        expected.push_back(p);
    expected.push_back(99); // the last byte, 199
    EXPECT_EQ(percents, expected);
}

TEST(EngineProgress, OutputIsGatheredIntoChunks) {
    std::mt19937 rng(8);
    const auto key = FullKey(rng);
    const std::size_t n = 200000;
    const auto input = RandomBytes(n, 256, rng);
    StringOutput output;
    NullProgressSink quiet;
    EncodeBytes(*key, input, 0, output, quiet);
    // Fewer than 2000 writes for 200000 bytes, so more than 100 input bytes per write on average.
    EXPECT_LT(output.writes * 100, static_cast<int>(n));

    StringOutput decoded;
    const auto cipherText = Bytes("0 " + output.text);
    DecodeCipherText(*key, cipherText, decoded, quiet);
    EXPECT_EQ(decoded.text.size(), n);
    EXPECT_LT(decoded.writes * 100, static_cast<int>(n));
}

TEST(EngineProgress, DecoderReportsByTheCipherTextRead) {
    std::mt19937 rng(9);
    const auto key = FullKey(rng);
    // The last, with more than 100 strides: reports at strides between
    // percentages, which show the percentage of their own read point too.
    for (const std::size_t n : {std::size_t{1}, std::size_t{3}, std::size_t{150},
                                std::size_t{100003}, 100 * ProgressStride + 100003}) {
        SCOPED_TRACE(n);
        const EncodedRun encoded = EncodeRandom(*key, n, rng);
        const std::string text = "12 " + encoded.output;
        const auto total = static_cast<std::int64_t>(text.size());
        // Read point after each number: one past its space.
        std::vector<std::int64_t> readPoints;
        // Starts past the header's space, which ends no data number. In "12 5 7 " the read points
        // are 5 and 7 of 7: the first shows 1 - 2/7, cut to 71, the second 100.
        for (std::size_t k = text.find(' ') + 1; k < text.size(); ++k)
            if (text[k] == ' ')
                readPoints.push_back(static_cast<std::int64_t>(k) + 1);

        StringOutput output;
        RecordingProgress progress(output);
        const auto bytes = Bytes(text);
        DecodeCipherText(*key, bytes, output, progress);
        EXPECT_TRUE(!progress.pumpedOutOfOrder && progress.pumped == progress.shown);

        std::vector<std::size_t> reported; // index of the number after which it came
        for (const auto& report : progress.reports) {
            // Each number decodes to one byte, so an output of k + 1 bytes means that number k was
            // the last one done.
            const std::size_t k = report.outputSize - 1;
            ASSERT_EQ(report.percent, DecoderFormula(readPoints[k], total)) << "number " << k;
            if (!reported.empty()) {
                ASSERT_GT(k, reported.back());
                ASSERT_LE(k - reported.back(), ProgressStride);
            }
            reported.push_back(k);
        }
        ASSERT_FALSE(reported.empty());
        EXPECT_EQ(reported.front(), 0u);
        EXPECT_EQ(reported.back(), n - 1);
        EXPECT_EQ(progress.reports.back().percent, 100);
        for (std::size_t k = 1; k < n; ++k)
            if (DecoderFormula(readPoints[k], total) != DecoderFormula(readPoints[k - 1], total)) {
                ASSERT_TRUE(std::binary_search(reported.begin(), reported.end(), k)) << k;
            }
    }
}

TEST(EngineProgress, HeaderAloneShowsNoProgress) {
    const auto key = ExampleKey();
    for (const std::string text : {"6 ", "6 \n"}) {
        StringOutput output;
        RecordingProgress progress(output);
        const auto bytes = Bytes(text);
        DecodeCipherText(*key, bytes, output, progress);
        EXPECT_EQ(progress.shown + progress.pumped, 0);
    }
    // Nor does an empty input to the encoder.
    StringOutput output;
    RecordingProgress progress(output);
    EncodeBytes(*key, {}, 6, output, progress);
    EXPECT_EQ(progress.shown + progress.pumped, 0);
}

// Read points where (1 - r / N) * 100 in floating point truncates one below the
// exact (N - r) * 100 / N: N = 20 with r = 16 and 11, N = 25 with r = 20, 17, 14.
TEST(EngineProgress, DecoderPercentIsTheFloatingPointFormula) {
    const auto key = ExampleKey();
    struct Case {
        std::string text;
        std::vector<int> percents;
    };
    // Each number is 0, and the tabs before it only move its read point. The first text has 20
    // characters and read points 4, 9 and 20, so 16, 11 and 0 remain: exactly 20, 45 and 100
    // percent, but 19, 44 and 100 by the formula.
    const Case cases[] = {
        {"0 0 \t\t\t0 \t\t\t\t\t\t\t\t\t0 ", {19, 44, 100}},
        {"0 \t0 \t0 \t0 \t\t\t\t\t\t\t\t\t\t\t\t0 ", {19, 31, 43, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StringOutput output;
        RecordingProgress progress(output);
        DecodeCipherText(*key, Bytes(c.text), output, progress);
        std::vector<int> percents;
        for (const auto& report : progress.reports)
            percents.push_back(report.percent);
        EXPECT_EQ(percents, c.percents);
    }
}

// With more than 100 * ProgressStride bytes, percentages change less often than
// the stride: the stride alone keeps the reports coming.
TEST(EngineProgress, ReportsComeAtLeastEveryStride) {
    std::mt19937 rng(10);
    const auto key = FullKey(rng);
    // One percent is then about ProgressStride + 1000 bytes, longer than a stride, so reports at
    // changes of percentage alone would leave gaps that are too wide.
    const std::size_t n = 100 * ProgressStride + 100003;
    const auto input = RandomBytes(n, 256, rng);
    // Measures the widest gap between reports in numbers done, whatever percentage they show. A
    // stretch after the last report is not in widest, so the test also compares last with n.
    struct Gaps : ProgressSink {
        explicit Gaps(const StringOutput& output) : output_(output) {}
        void ShowPercent(int) override {
            const std::size_t now = Numbers();
            widest = std::max(widest, now - last);
            last = now;
        }
        void PumpEvents() override {}
        std::size_t Numbers() const { return countSpaces ? SpacesSoFar() : output_.text.size(); }
        std::size_t SpacesSoFar() const {
            // Picks up where the previous call stopped, so the growing text is scanned once in all
            // and not from its start at each report.
            for (; scanned < output_.text.size(); ++scanned)
                spaces += output_.text[scanned] == ' ';
            return spaces;
        }
        const StringOutput& output_;
        bool countSpaces = true;
        std::size_t last = 0, widest = 0;
        mutable std::size_t scanned = 0, spaces = 0;
    };
    StringOutput encoded;
    Gaps encoding(encoded);
    EncodeBytes(*key, input, 0, encoded, encoding);
    EXPECT_LE(encoding.widest, ProgressStride);
    EXPECT_EQ(encoding.last, n);

    StringOutput decoded;
    Gaps decoding(decoded);
    decoding.countSpaces = false; // one byte per number
    DecodeCipherText(*key, Bytes("0 " + encoded.text), decoded, decoding);
    EXPECT_LE(decoding.widest, ProgressStride);
    EXPECT_EQ(decoding.last, n);
}
