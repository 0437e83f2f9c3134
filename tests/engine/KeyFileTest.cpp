/*
 * Checks how keys are made, written as bytes and read back. The format is a 4-byte length, lowest
 * byte first, followed by that many key bytes. LengthField and BytesOf build such contents by
 * hand, so ParseKey is tested on inputs SerializeKey would not produce, such as negative or
 * oversized lengths and missing or extra bytes.
 */
#include "engine/KeyFile.h"
#include "engine/EngineError.h"
#include "tests/engine/EngineTestSupport.h"
#include <array>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Going through unsigned makes -1 the bytes FF FF FF FF. The braces build the string from four
// characters, so zero bytes stay in it: 3 becomes 03 00 00 00.
std::string LengthField(std::int32_t length) {
    const auto v = static_cast<std::uint32_t>(length);
    return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
            static_cast<char>(v >> 24)};
}

// A view, not a copy: the string has to outlive the span.
std::span<const std::uint8_t> BytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

TEST(EngineKeyFile, NewKeysAreFullSizeFromTheGivenRandomBytes) {
    auto key = std::make_unique<KeyBuffer>();
    std::size_t asked = 0;
    GenerateKey(*key, [&](std::uint8_t* data, std::size_t count) {
        // Adds up the counts, so the total is right even if the bytes are asked for in several
        // calls.
        asked += count;
        for (std::size_t i = 0; i < count; ++i)
            data[i] = static_cast<std::uint8_t>(i * 7);
    });
    EXPECT_EQ(asked, static_cast<std::size_t>(KeySize));
    EXPECT_EQ(key->KeyLength, KeySize);
    // The index i restarts with each call, so this value holds for one call over the whole key:
    // 231071 * 7 = 1617497, whose low byte is 89.
    EXPECT_EQ(key->bytes[KeySize - 1], static_cast<std::uint8_t>((KeySize - 1) * 7));
}

TEST(EngineKeyFile, SerialisedKeyHasTheFormatAndParsesBack) {
    const auto key = MakeKey({1, 2, 3});
    const std::vector<std::uint8_t> bytes = SerializeKey(*key);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), LengthField(3) + "\x01\x02\x03");

    auto full = std::make_unique<KeyBuffer>();
    full->KeyLength = KeySize;
    full->bytes.fill(0x5A);
    const std::vector<std::uint8_t> fullBytes = SerializeKey(*full);
    // 4 length bytes and 231072 key bytes.
    ASSERT_EQ(fullBytes.size(), 231076u);
    // Spelled out rather than taken from LengthField, so a wrong byte order there could not hide:
    // 231072 is 0x000386A0. The explicit size 4 keeps the final zero byte.
    EXPECT_EQ(std::string(fullBytes.begin(), fullBytes.begin() + 4),
              std::string("\xA0\x86\x03\x00", 4));
    auto parsed = std::make_unique<KeyBuffer>();
    ParseKey(fullBytes, *parsed);
    EXPECT_EQ(parsed->KeyLength, KeySize);
    EXPECT_EQ(parsed->bytes, full->bytes);

    // One past the limit: SerializeKey has to refuse it rather than write a length that ParseKey
    // rejects.
    full->KeyLength = KeySize + 1;
    EXPECT_THROW(SerializeKey(*full), EngineError);
}

TEST(EngineKeyFile, ParsingTable) {
    struct Case {
        const char* name;
        std::string content;
        // An empty string is an accepted key of no bytes, unlike nullopt.
        std::optional<std::string> expectedKey; // nullopt: refused
        // Read only for refused contents, as is messagePart; accepted rows fill both with
        // placeholders.
        EngineErrorKind kind;
        const char* messagePart;
    };
    const Case cases[] = {
        {"empty", "", std::nullopt, EngineErrorKind::KeyFormat,
         "shorter than its 4-byte length field (size 0)"},
        {"three bytes", std::string("\x0A\x00\x00", 3), std::nullopt, EngineErrorKind::KeyFormat,
         "(size 3)"},
        {"negative length", LengthField(-1) + "abc", std::nullopt, EngineErrorKind::KeyLength,
         "length field -1"},
        {"length above the key size", LengthField(KeySize + 1) + std::string(KeySize + 1, 'k'),
         std::nullopt, EngineErrorKind::KeyLength, "length field 231073"},
        {"fewer bytes than announced", LengthField(10) + "123456789", std::nullopt,
         EngineErrorKind::KeyFormat,
         "shorter than its length field says (10 key bytes announced, 9 present)"},
        {"empty key", LengthField(0), "", EngineErrorKind::Other, nullptr},
        {"ten bytes", LengthField(10) + "0123456789", "0123456789", EngineErrorKind::Other,
         nullptr},
        {"bytes after the key", LengthField(10) + "0123456789tail", "0123456789",
         EngineErrorKind::Other, nullptr},
        {"full size", LengthField(KeySize) + std::string(KeySize, 'z'), std::string(KeySize, 'z'),
         EngineErrorKind::Other, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto key = std::make_unique<KeyBuffer>();
        key->KeyLength = 5; // what a refusal must not leave behind
        try {
            ParseKey(BytesOf(c.content), *key);
            // Reached only if ParseKey accepted the content, so a row that expects a refusal fails
            // here.
            ASSERT_TRUE(c.expectedKey);
            // Checked before the bytes, since KeyLength sets how many of them the next comparison
            // reads.
            ASSERT_EQ(key->KeyLength, static_cast<std::int32_t>(c.expectedKey->size()));
            EXPECT_EQ(std::string(key->bytes.begin(), key->bytes.begin() + key->KeyLength),
                      *c.expectedKey);
        } catch (const EngineError& error) {
            // Leaves the test before messagePart is used, which is null in the accepted rows.
            ASSERT_FALSE(c.expectedKey) << error.what();
            EXPECT_EQ(error.Kind(), c.kind);
            EXPECT_NE(error.Message().find(c.messagePart), std::string::npos) << error.what();
            // ParseKey gets bytes and no file name, so its error names no file.
            EXPECT_EQ(error.File(), "");
            // The 5 set above must be gone: after a refusal the buffer counts as an empty key.
            EXPECT_EQ(key->KeyLength, 0);
        }
    }
}
