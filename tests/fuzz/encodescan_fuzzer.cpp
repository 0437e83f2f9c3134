// The encoder's fast scan against a plain step-by-step scan that examines one key
// position per step. Any difference in the numbers written, or in whether and where
// the encoding fails, is a crash. A successful encoding must also decode back to
// its input.
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/ReferenceCipher.h"
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto key = std::make_unique<KeyBuffer>();
    InputCursor cursor(data, size);

    // Key length: mostly short keys, where the scan wraps and fails often, some of
    // many blocks of the fast scan's table, and now and then one near or at the full
    // size (building the table for those is what makes a run slow).
    const std::uint8_t lengthKind = cursor.Byte();
    const std::uint32_t lengthWord = cursor.Word();
    std::int32_t length;
    switch (lengthKind % 32) {
    case 30:
        length = KeySize - static_cast<std::int32_t>(lengthWord % 3);
        break;
    case 31:
        length = static_cast<std::int32_t>(lengthWord % (KeySize + 1));
        break;
    default:
        length = static_cast<std::int32_t>(lengthWord % (lengthKind % 32 < 16 ? 17 : 8193));
        break;
    }

    // Key bytes drawn from an alphabet of 1 to 256 values, so that some input
    // bytes are rare or missing from the key.
    const unsigned alphabet = 1u + cursor.Byte();
    SplitMix random(cursor.Word());
    key->KeyLength = length;
    for (std::int32_t i = 0; i < length; ++i)
        key->bytes[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(random.Next() % alphabet);

    // Start offset: near the key (negative, inside, at and beyond its end) or
    // anywhere the encrypt command can derive one from (-KeySize, KeySize).
    const std::uint8_t offsetKind = cursor.Byte();
    const std::uint32_t offsetWord = cursor.Word();
    std::int32_t startOffset;
    if (offsetKind % 2 == 0) {
        const std::int64_t span = 2 * std::int64_t{length} + 41;
        startOffset = static_cast<std::int32_t>(std::int64_t{offsetWord % span} - length - 20);
    } else {
        startOffset =
            static_cast<std::int32_t>(std::int64_t{offsetWord % (2 * KeySize - 1)} - (KeySize - 1));
    }

    // Input bytes: raw, or folded into the key's alphabet (plus one value outside it).
    const bool folded = offsetKind & 2;
    std::vector<std::uint8_t> input(cursor.Rest(), cursor.Rest() + cursor.RestSize());
    if (folded)
        for (auto& byte : input)
            byte = static_cast<std::uint8_t>(byte % (alphabet + 1));

    // Gives up on inputs whose step-by-step scan would take too long to be worth a
    // fuzzing run: a full key whose byte values are rare.
    const auto reference = ReferenceEncodeWithin(*key, input, startOffset, std::int64_t{1} << 24);
    if (!reference)
        return 0;
    const bool fails = reference->failedAt.has_value();

    StringSink sink;
    MonotonicProgress progress;
    bool failed = false;
    try {
        EncodeBytes(*key, input, startOffset, sink, progress);
    } catch (const EngineError&) {
        failed = true;
    }
    FUZZ_CHECK(failed == fails);
    FUZZ_CHECK(sink.text == reference->output);

    // In windows of a few bytes, with warm-ups of their own, on several threads.
    {
        StringSink windowed;
        NullProgressSink quiet;
        SpanSource source(input);
        bool windowedFailed = false;
        try {
            EncodeStream(*key, source, static_cast<std::int64_t>(input.size()), startOffset,
                         windowed, quiet, {3, 1 + offsetWord % 61, offsetWord % 37});
        } catch (const EngineError&) {
            windowedFailed = true;
        }
        FUZZ_CHECK(windowedFailed == fails);
        FUZZ_CHECK(windowed.text == reference->output);
    }
    if (failed)
        return 0;

    StringSink cipherText;
    WriteCipherHeader(cipherText, startOffset);
    cipherText.text += sink.text;
    const std::vector<std::uint8_t> text(cipherText.text.begin(), cipherText.text.end());
    StringSink decoded;
    NullProgressSink quiet;
    DecodeCipherText(*key, text, decoded, quiet);
    FUZZ_CHECK(decoded.text == std::string(input.begin(), input.end()));
    return 0;
}
