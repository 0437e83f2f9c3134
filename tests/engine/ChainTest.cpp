// The encoder's chain on its own: the fix-up of a guessed chain, and the text
// offsets the writer cuts at, against chains run from the true start.
#include "engine/internal/EncoderChain.h"
#include "tests/engine/EngineTestSupport.h"
#include <gtest/gtest.h>
#include <optional>
#include <random>

namespace {

// The same 64 values over and over, but for `rare` at one far position only.
std::unique_ptr<KeyBuffer> PeriodicKeyWithRare(std::uint8_t rare, std::size_t at) {
    auto key = std::make_unique<KeyBuffer>();
    for (std::size_t k = 0; k < key->bytes.size(); ++k)
        key->bytes[k] = static_cast<std::uint8_t>((k * 37) % 64);
    key->bytes[at] = rare;
    key->KeyLength = KeySize;
    return key;
}

ChainText Reserved(std::size_t count) {
    ChainText chain;
    chain.Reserve(count);
    return chain;
}

std::string TextOf(const ChainText& chain) {
    return std::string(chain.Begin(), chain.Length());
}

void ExpectSameChain(const ChainText& got, const ChainText& expected) {
    EXPECT_EQ(TextOf(got), TextOf(expected));
    EXPECT_EQ(got.encoded, expected.encoded);
    EXPECT_EQ(got.stop, expected.stop);
    EXPECT_EQ(got.startP, expected.startP);
    if (expected.stop == ChainStop::None) {
        EXPECT_EQ(got.endP, expected.endP);
    } else {
        EXPECT_EQ(got.failedScanFrom, expected.failedScanFrom);
    }
    ASSERT_EQ(got.checkpoints.size(), expected.checkpoints.size());
    for (std::size_t c = 0; c < got.checkpoints.size(); ++c) {
        EXPECT_EQ(got.checkpoints[c].p, expected.checkpoints[c].p) << "checkpoint " << c;
        EXPECT_EQ(got.checkpoints[c].offset, expected.checkpoints[c].offset) << "checkpoint " << c;
    }
}

} // namespace

// A window's chain from some other start, fixed up to the true start, is the chain
// run from the true start: where the chains meet at once, later, or never, and
// where the chain stops at an unreachable byte before or after they meet.
TEST(EngineChain, TheFixUpGivesTheTrueChain) {
    std::mt19937 rng(41);
    const auto randomKey = RandomKey(KeySize, 256, rng);
    const auto periodic = PeriodicKeyWithRare(200, 100000);
    // Bytes of the periodic key's values, with the rare one at byte 300: from
    // positions 100001 ... 131072 no scan reaches it.
    auto periodicBytes = RandomBytes(1000, 64, rng);
    auto withRare = periodicBytes;
    withRare[300] = 200;
    const auto randomBytes = RandomBytes(300000, 256, rng);
    struct Case {
        const char* name;
        const KeyBuffer& key;
        const std::vector<std::uint8_t>& bytes;
        std::int64_t trueP;
        std::int64_t workerP;
        ChainStop stop;
        bool meetAtCheckpointOne; // what the case is about: checked, not assumed
    };
    const Case cases[] = {
        {"the same start", *randomKey, randomBytes, 5, 5, ChainStop::None, true},
        {"chains that meet later in a random key", *randomKey, randomBytes, 5, 70000,
         ChainStop::None, false},
        {"chains that meet within the first stride", *periodic, periodicBytes, 110000, 110001,
         ChainStop::None, true},
        {"chains a period apart never meet", *periodic, periodicBytes, 110000, 110064,
         ChainStop::None, false},
        {"a stop after the chains met", *periodic, withRare, 110000, 110001, ChainStop::Unreachable,
         true},
        {"a stop where the chains never met", *periodic, withRare, 110000, 110064,
         ChainStop::Unreachable, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncoderChain cipher(c.key, 0, c.bytes.size());
        ChainText expected = Reserved(c.bytes.size()), worker = Reserved(c.bytes.size());
        cipher.RunFrom(c.bytes.data(), c.bytes.size(), c.trueP, expected);
        cipher.RunFrom(c.bytes.data(), c.bytes.size(), c.workerP, worker);
        EXPECT_EQ(worker.stop, c.stop);
        ASSERT_EQ(expected.stop, c.stop);
        EXPECT_EQ(worker.checkpoints[1].p == expected.checkpoints[1].p, c.meetAtCheckpointOne);
        if (std::string(c.name).find("later") != std::string::npos) {
            EXPECT_EQ(worker.checkpoints.back().p, expected.checkpoints.back().p)
                << "the chains never met";
        }
        if (c.stop == ChainStop::Unreachable) {
            EXPECT_EQ(expected.encoded, 300u);
        }
        cipher.Fix(c.bytes.data(), c.bytes.size(), c.trueP, worker);
        ExpectSameChain(worker, expected);
    }
}

// The writer's cut after the number of any byte: one past the (i + 1)-th space of
// the text, at stride boundaries and beside them, and in a chain that stopped.
TEST(EngineChain, TextEndAfterEveryByte) {
    std::mt19937 rng(42);
    const auto key = RandomKey(300, 256, rng); // numbers of one to three digits
    const auto periodic = PeriodicKeyWithRare(200, 100000);
    for (const std::size_t count : {1u, 63u, 64u, 65u, 128u, 129u, 1000u}) {
        const auto bytes = RandomBytes(count, 256, rng);
        EncoderChain cipher(*key, 0, count);
        ChainText chain;
        chain.Reserve(count);
        cipher.RunFirst(bytes.data(), count, chain);
        // Bytes the 300-byte key lacks stop the chain; what it encoded is cut all
        // the same.
        const std::string text = TextOf(chain);
        std::size_t space = 0;
        for (std::size_t i = 0; i < chain.encoded; ++i) {
            space = text.find(' ', i == 0 ? 0 : space + 1);
            ASSERT_NE(space, std::string::npos);
            ASSERT_EQ(chain.TextEndAfter(i), space + 1) << "count " << count << ", byte " << i;
        }
    }
    // A chain that stops at byte 300, after many strides.
    auto bytes = RandomBytes(1000, 64, rng);
    bytes[300] = 200;
    EncoderChain cipher(*periodic, 0, bytes.size());
    ChainText chain;
    chain.Reserve(bytes.size());
    cipher.RunFrom(bytes.data(), bytes.size(), 110000, chain);
    ASSERT_EQ(chain.encoded, 300u);
    EXPECT_EQ(chain.TextEndAfter(299), chain.Length());
    EXPECT_EQ(chain.TextEndAfter(255), TextOf(chain).find(' ', chain.TextEndAfter(254)) + 1);
}

// A window long enough runs as two chains side by side, joined where the first
// half's chain meets the second's: its text, stop and checkpoints are those of
// one chain over the whole window, whether the second half's guess met the true
// chain at once, later or never, and wherever an unreachable byte stops it.
// Joined at its front to the end the window before published, it is the one
// chain from there: where the front join meets the window's chain (its text then
// begins part-way into the buffer), where it never does, where it stops at a
// byte its start cannot reach.
TEST(EngineChain, TwoHalvesGiveOneChain) {
    std::mt19937 rng(43);
    const auto randomKey = RandomKey(KeySize, 256, rng);
    const auto periodic = PeriodicKeyWithRare(200, 100000);
    const auto randomBytes = RandomBytes(300000, 256, rng);
    const auto warmUp = RandomBytes(65536, 256, rng);
    // A key without 255, and a 255 late in the second half: the halves have met by then.
    const auto keyWithout255 = RandomKey(KeySize, 255, rng);
    auto late255 = RandomBytes(300000, 255, rng);
    late255[250000] = 255;
    const auto periodicBytes = RandomBytes(5000, 64, rng);
    // 1 only every 100000 positions, 0 everywhere else: a first half of 1s
    // writes six digits a number and outgrows the room kept for its text before
    // the second half's, which writes "0 " for each of its 0s.
    auto sparse = std::make_unique<KeyBuffer>();
    sparse->KeyLength = KeySize;
    for (const std::size_t at : {0u, 100000u, 200000u})
        sparse->bytes[at] = 1;
    std::vector<std::uint8_t> onesThenZeros(5000, 0);
    std::fill_n(onesThenZeros.begin(), 2500, 1);
    auto rareInFirst = periodicBytes, rareInSecond = periodicBytes;
    rareInFirst[300] = 200; // from positions 100001 ... 131072 no scan reaches it
    rareInSecond[4000] = 200;
    struct Case {
        const char* name;
        const KeyBuffer& key;
        const std::vector<std::uint8_t>& bytes;
        std::int64_t p; // the true start; a guess after the warm-up where that is set
        bool warmedUp;
        std::optional<std::int64_t> before = {}; // the end the window before published
        // Whether the window's text is the front join's from the buffer's start
        // (it never met) or begins part-way into it (it met): checked, not assumed.
        std::optional<bool> frontsText = {};
    };
    const Case cases[] = {
        {"a random key from a known start", *randomKey, randomBytes, 5, false},
        {"a random key after a warm-up", *randomKey, randomBytes, 0, true},
        {"halves that meet in a periodic key", *periodic, periodicBytes, 110001, false},
        {"halves a period apart", *periodic, periodicBytes, 110064, false},
        {"a stop in the first half", *periodic, rareInFirst, 110000, false},
        {"a stop in the second half", *periodic, rareInSecond, 110000, false},
        {"a stop in the second half after a warm-up", *periodic, rareInSecond, 0, true},
        {"a stop after the halves met", *keyWithout255, late255, 0, true},
        {"a first half whose text would reach the second's", *sparse, onesThenZeros, 5, false},
        {"a front join that meets the first half", *randomKey, randomBytes, 0, false, 70000, false},
        {"a front join a period apart that never meets", *periodic, periodicBytes, 0, false,
         GuessedStart + 64, true},
        {"a front join that stops where the window's chain does not", *periodic, rareInFirst, 0,
         false, GuessedStart + 64 * 1719, true},
        {"a front join from the sparse key's far end", *sparse, onesThenZeros, 0, false, 150000},
        {"a front join from where the window's chain starts", *randomKey, randomBytes, 0, false,
         GuessedStart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EncoderChain cipher(c.key, 0, c.bytes.size());
        ChainText halves = Reserved(c.bytes.size()), expected = Reserved(c.bytes.size());
        std::vector<std::int64_t> trail;
        if (c.before) {
            ChainEnds ends(2);
            ends.Publish(0, *c.before);
            cipher.RunGuessed(nullptr, 0, c.bytes.data(), c.bytes.size(), halves, trail, &ends, 1);
            EXPECT_EQ(halves.startP, *c.before);
            if (c.frontsText) {
                EXPECT_EQ(halves.lead == 0, *c.frontsText);
            }
        } else if (c.warmedUp) {
            const auto& warm = &c.key == periodic.get() ? periodicBytes : warmUp;
            cipher.RunGuessed(warm.data(), warm.size(), c.bytes.data(), c.bytes.size(), halves,
                              trail);
        } else {
            cipher.RunFrom(c.bytes.data(), c.bytes.size(), c.p, halves);
        }
        // One chain from the same start, stride after stride.
        expected.Clear();
        expected.startP = halves.startP;
        expected.Encode(cipher.Scanner(), TheShortNumberTexts(), c.bytes.data(), 0, c.bytes.size(),
                        halves.startP);
        ExpectSameChain(halves, expected);
    }
}
