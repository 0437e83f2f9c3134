// Output written at offsets by the workers: the same bytes as output handed over
// in order, on every thread count and window shape; a failure leaves exactly the
// output before it; and a write that fails is the failure reported, before any
// later one, with the output ending before it.
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/ReferenceCipher.h"
#include <gtest/gtest.h>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>

namespace {

// A file in memory that workers write at offsets, after what Write gave in order.
// Refuses a write that reaches `failFrom`, and checks that writes never overlap
// and that nothing is written after the end is set.
class OffsetOutput : public OutputSink, private PositionalOutput {
public:
    explicit OffsetOutput(std::size_t failFrom = SIZE_MAX) : failFrom_(failFrom) {}

    void Write(const void* bytes, std::size_t count) override {
        text.append(static_cast<const char*>(bytes), count);
    }
    PositionalOutput* Positional() override {
        ++asked;
        base_ = text.size();
        return this;
    }

    // Written under the mutex by workers too; read by the test after the run.
    mutable std::string text;
    int asked = 0;
    int ends = 0;
    mutable bool overlapped = false;
    mutable bool writtenAfterEnd = false;

private:
    void WriteAt(std::span<const std::uint8_t> bytes, std::uint64_t offset) const override {
        if (offset + bytes.size() > failFrom_)
            throw std::runtime_error("write failed at " + std::to_string(offset));
        std::lock_guard lock(mutex_);
        if (ends > 0)
            writtenAfterEnd = true;
        const std::size_t at = base_ + offset;
        if (text.size() < at + bytes.size())
            text.resize(at + bytes.size(), '\0');
        for (std::size_t k = 0; k < bytes.size(); ++k) {
            if (written_.size() <= at + k)
                written_.resize(at + k + 1, false);
            if (written_[at + k])
                overlapped = true;
            written_[at + k] = true;
            text[at + k] = static_cast<char>(bytes[k]);
        }
    }
    void EndAt(std::uint64_t size) override {
        std::lock_guard lock(mutex_);
        ++ends;
        text.resize(base_ + size, '\0');
    }

    const std::size_t failFrom_;
    std::size_t base_ = 0;
    mutable std::mutex mutex_;
    mutable std::vector<bool> written_;
};

struct Outcome {
    std::string output;
    std::optional<std::string> error;
};

// Encrypts (header included) or decrypts `input` into an OffsetOutput.
Outcome RunAtOffsets(bool decrypt, const KeyBuffer& key, const std::vector<std::uint8_t>& input,
                     const EngineOptions& options, std::size_t failFrom = SIZE_MAX) {
    OffsetOutput output(failFrom);
    NullProgressSink progress;
    SpanSource source(input);
    Outcome outcome;
    try {
        if (decrypt) {
            DecodeStream(key, source, static_cast<std::int64_t>(input.size()), output, progress,
                         options);
        } else {
            WriteCipherHeader(output, 5);
            EncodeStream(key, source, static_cast<std::int64_t>(input.size()), 5, output, progress,
                         options);
        }
    } catch (const std::exception& error) {
        outcome.error = error.what();
    }
    EXPECT_FALSE(output.overlapped);
    EXPECT_FALSE(output.writtenAfterEnd);
    EXPECT_LE(output.asked, 1);
    EXPECT_EQ(output.ends, output.asked) << "the end is set once where the output was asked for";
    outcome.output = output.text;
    return outcome;
}

std::vector<EngineOptions> Shapes() {
    std::vector<EngineOptions> shapes;
    for (const unsigned threads : {1u, 2u, 3u, 8u, 0u})
        for (const auto& [window, warmUp] :
             {std::pair<std::size_t, std::size_t>{4096, 1024}, {1000, 3000}, {7, 3}})
            shapes.push_back({threads, window, warmUp});
    return shapes;
}

std::string Describe(const EngineOptions& options) {
    return "threads " + std::to_string(options.threads) + ", window " +
           std::to_string(options.windowBytes);
}

} // namespace

// Both directions, whole and with a failure in the middle: the reference's output
// of everything before the failure, nothing after it.
TEST(EnginePositionalOutput, GivesTheBytesOfTheOrderedWriter) {
    std::mt19937 rng(31);
    const auto key = RandomKey(KeySize, 255, rng); // no byte 255 anywhere
    auto plain = RandomBytes(30000, 255, rng);
    auto unreachable = plain;
    unreachable[17000] = 255;
    const ReferenceResult encoded = ReferenceEncode(*key, plain, 5);
    const ReferenceResult cut = ReferenceEncode(*key, unreachable, 5);
    ASSERT_EQ(cut.failedAt, 17000u);
    const std::string cipherText = "5 " + encoded.output;
    // A cipher text whose number at about two thirds leads outside the key.
    std::string badText = cipherText;
    const std::size_t bad = badText.find(' ', badText.size() * 2 / 3) + 1;
    badText.insert(bad, "231072 ");
    const ReferenceResult badDecoded = ReferenceDecode(*key, Bytes(badText));
    ASSERT_TRUE(badDecoded.failedAt.has_value());

    for (const EngineOptions& options : Shapes()) {
        SCOPED_TRACE(Describe(options));
        const Outcome whole = RunAtOffsets(false, *key, plain, options);
        ASSERT_EQ(whole.error, std::nullopt);
        ASSERT_EQ(whole.output, cipherText);
        const Outcome failed = RunAtOffsets(false, *key, unreachable, options);
        ASSERT_TRUE(failed.error.has_value());
        ASSERT_EQ(failed.output, "5 " + cut.output);

        const Outcome back = RunAtOffsets(true, *key, Bytes(cipherText), options);
        ASSERT_EQ(back.error, std::nullopt);
        ASSERT_EQ(back.output, std::string(plain.begin(), plain.end()));
        const Outcome badBack = RunAtOffsets(true, *key, Bytes(badText), options);
        ASSERT_TRUE(badBack.error.has_value());
        ASSERT_EQ(badBack.output, badDecoded.output);
    }
}

// A write that fails comes first in input order, before a later byte that cannot
// be encoded: its failure is the one reported, and the output is a prefix of the
// true one that ends before the failing write.
TEST(EnginePositionalOutput, AFailedWriteIsReportedInOrder) {
    std::mt19937 rng(32);
    const auto key = RandomKey(KeySize, 255, rng);
    auto input = RandomBytes(40000, 255, rng);
    input[35000] = 255;
    const std::string header = "5 ";
    const std::string expected = header + ReferenceEncode(*key, input, 5).output;
    for (const unsigned threads : {2u, 3u, 8u})
        for (const std::size_t failFrom :
             {std::size_t{1}, std::size_t{20000}, std::size_t{60000}}) {
            const EngineOptions options{threads, 4096, 1024};
            SCOPED_TRACE(Describe(options) + ", failing from " + std::to_string(failFrom));
            const Outcome got = RunAtOffsets(false, *key, input, options, failFrom);
            ASSERT_TRUE(got.error.has_value());
            EXPECT_NE(got.error->find("write failed"), std::string::npos) << *got.error;
            EXPECT_LE(got.output.size(), header.size() + failFrom);
            EXPECT_EQ(got.output, expected.substr(0, got.output.size()));
        }
}
