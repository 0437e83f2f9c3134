// The decoder over arbitrary cipher text, with keys of several lengths (empty, one
// byte, the eight bytes of the worked example, 300 bytes and a full key), checked
// against the step-by-step decoder the engine tests use; and the parse of one
// window on its own against the plain token rule.
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "engine/internal/CipherTextParser.h"
#include "tests/fuzz/FuzzSupport.h"
#include "tests/support/ReferenceCipher.h"
#include <memory>
#include <vector>

namespace {

struct Outcome {
    std::string output;
    bool failed = false;
    bool operator==(const Outcome&) const = default;
};

Outcome RunDecoder(const KeyBuffer& key, const std::vector<std::uint8_t>& text) {
    StringSink sink;
    MonotonicProgress progress;
    Outcome outcome;
    try {
        DecodeCipherText(key, text, sink, progress);
    } catch (const EngineError&) {
        outcome.failed = true;
    }
    outcome.output = sink.text;
    if (!outcome.failed && !text.empty() && text.back() == ' ' && outcome.output.size() > 0)
        FUZZ_CHECK(progress.last == 100);

    // The same text in windows of a few bytes, on several threads, decodes the same.
    for (const EngineOptions options :
         {EngineOptions{1, 2 + text.size() % 11}, EngineOptions{3, 2 + text.size() % 7}}) {
        StringSink windowed;
        NullProgressSink quiet;
        SpanSource source(text);
        bool failed = false;
        try {
            DecodeStream(key, source, static_cast<std::int64_t>(text.size()), windowed, quiet,
                         options);
        } catch (const EngineError&) {
            failed = true;
        }
        FUZZ_CHECK(failed == outcome.failed && windowed.text == outcome.output);
    }
    return outcome;
}

void CheckTokenValues(const std::vector<std::uint8_t>& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = at;
        while (end < text.size() && text[end] != ' ')
            ++end;
        FUZZ_CHECK(CipherTokenValue(text.data() + at, text.data() + end) ==
                   ReferenceTokenValue(text.data() + at, text.data() + end));
        at = end + 1;
    }
}

// The parse of one window on its own: any bytes, as a window of a text that the
// input ends after.
void CheckParse(const std::vector<std::uint8_t>& text) {
    const ReferenceTokenList expected = ReferenceTokens(text);
    for (const ParseKernel kernel : ParseKernels) {
        if (!ParseKernelRuns(kernel))
            continue;
        ParsedTokens parsed;
        parsed.Reserve(text.size() + 1);
        ParseCipherTextWith(kernel, text.data(), text.size(), false, parsed);
        FUZZ_CHECK(parsed.count == expected.values.size());
        FUZZ_CHECK(parsed.zeroAt == expected.zeroAt);
        for (std::size_t k = 0; k < parsed.count; ++k) {
            FUZZ_CHECK(parsed.values[k] == expected.values[k]);
            FUZZ_CHECK(parsed.After(k) == expected.afters[k]);
        }
    }
}

void CheckAgainstModel(const KeyBuffer& key, const std::vector<std::uint8_t>& text) {
    const ReferenceResult expected = ReferenceDecode(key, text);
    FUZZ_CHECK(RunDecoder(key, text) == (Outcome{expected.output, expected.failedAt.has_value()}));
}

std::vector<std::unique_ptr<KeyBuffer>> MakeKeys() {
    std::vector<std::unique_ptr<KeyBuffer>> keys;
    auto add = [&](std::int32_t length, auto byteAt) {
        auto key = std::make_unique<KeyBuffer>();
        key->KeyLength = length;
        for (std::int32_t i = 0; i < length; ++i)
            key->bytes[static_cast<std::size_t>(i)] = byteAt(i);
        keys.push_back(std::move(key));
    };
    add(0, [](std::int32_t) { return std::uint8_t{0}; });
    add(1, [](std::int32_t) { return std::uint8_t{'A'}; });
    add(8, [](std::int32_t i) { return static_cast<std::uint8_t>(10 * (i + 1)); });
    add(300, [](std::int32_t i) { return static_cast<std::uint8_t>(i * 7 + 3); });
    SplitMix random(20240601);
    add(KeySize, [&](std::int32_t) { return static_cast<std::uint8_t>(random.Next()); });
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::unique_ptr<KeyBuffer>> keys = MakeKeys();
    const std::vector<std::uint8_t> text(data, data + size);
    CheckTokenValues(text);
    CheckParse(text);
    for (const auto& key : keys)
        CheckAgainstModel(*key, text);
    return 0;
}
