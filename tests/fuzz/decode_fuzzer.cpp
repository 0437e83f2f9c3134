// The decoder over arbitrary cipher text, with keys of several lengths (empty, one
// byte, the eight bytes of the worked example, 300 bytes and a full key), checked
// against a plain model of the decoding rules. Where the rules leave the last token
// without its space to the program, the model accepts each of its sound readings.
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "tests/fuzz/FuzzSupport.h"
#include <memory>
#include <optional>
#include <vector>

namespace {

struct Outcome {
    std::string output;
    bool failed = false;
    bool operator==(const Outcome&) const = default;
};

bool IsLeadingBlank(std::uint8_t c) {
    return c >= 9 && c <= 13;
}
bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}

// Skip bytes 9 to 13, take a sign, then digits in arithmetic modulo 2^32.
std::int32_t ModelTokenValue(const std::uint8_t* begin, const std::uint8_t* end) {
    const std::uint8_t* c = begin;
    while (c != end && IsLeadingBlank(*c))
        ++c;
    bool negative = false;
    if (c != end && (*c == '+' || *c == '-'))
        negative = *c++ == '-';
    std::uint32_t value = 0;
    while (c != end && IsDigit(*c))
        value = value * 10u + static_cast<std::uint32_t>(*c++ - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

// One decoding step from running position e with distance f: the key position,
// or nothing when it lies outside the key.
std::optional<std::int64_t> ModelPosition(std::int64_t e, std::int64_t f, std::int32_t length) {
    const std::int64_t q = e + f <= length ? e + f : f;
    if (q < 0 || q >= length)
        return std::nullopt;
    return q;
}

struct PrefixResult {
    Outcome outcome;
    std::int64_t position = 0; // running position after the last number
};

// Decodes text that ends with a space (every token complete).
PrefixResult ModelDecodeComplete(const std::vector<std::uint8_t>& text, std::size_t count,
                                 const KeyBuffer& key) {
    PrefixResult result;
    std::size_t at = 0;
    bool header = true;
    while (at < count) {
        std::size_t end = at;
        while (text[end] != ' ') {
            if (text[end] == 0) {
                result.outcome.failed = true;
                return result;
            }
            ++end;
        }
        const std::int32_t value = ModelTokenValue(text.data() + at, text.data() + end);
        at = end + 1;
        if (header) {
            result.position = value;
            header = false;
            continue;
        }
        const auto q = ModelPosition(result.position, value, key.KeyLength);
        if (!q) {
            result.outcome.failed = true;
            return result;
        }
        result.outcome.output.push_back(static_cast<char>(key.bytes[*q]));
        result.position = *q + 1;
    }
    return result;
}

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
                   ModelTokenValue(text.data() + at, text.data() + end));
        at = end + 1;
    }
}

void CheckAgainstModel(const KeyBuffer& key, const std::vector<std::uint8_t>& text) {
    const Outcome actual = RunDecoder(key, text);
    if (text.empty()) {
        FUZZ_CHECK(actual.failed && actual.output.empty());
        return;
    }

    std::size_t lastSpace = text.size();
    for (std::size_t i = text.size(); i-- > 0;) {
        if (text[i] == ' ') {
            lastSpace = i;
            break;
        }
    }
    const std::size_t tailBegin = lastSpace == text.size() ? 0 : lastSpace + 1;
    bool tailHasZero = false, tailHasDigit = false, tailAllBlank = true;
    for (std::size_t i = tailBegin; i < text.size(); ++i) {
        tailHasZero |= text[i] == 0;
        tailHasDigit |= IsDigit(text[i]);
        tailAllBlank &= IsLeadingBlank(text[i]);
    }

    if (lastSpace == text.size()) {
        // The header alone without its space: never any output.
        FUZZ_CHECK(actual.output.empty());
        if (tailHasDigit && !tailHasZero)
            FUZZ_CHECK(!actual.failed);
        return;
    }

    const PrefixResult prefix = ModelDecodeComplete(text, tailBegin, key);
    if (prefix.outcome.failed || tailBegin == text.size()) {
        FUZZ_CHECK(actual == prefix.outcome);
        return;
    }

    // A last token without its space.
    const Outcome ignored{prefix.outcome.output, false};
    const Outcome rejected{prefix.outcome.output, true};
    Outcome decoded = rejected;
    if (const auto q = ModelPosition(
            prefix.position, ModelTokenValue(text.data() + tailBegin, text.data() + text.size()),
            key.KeyLength)) {
        decoded = Outcome{prefix.outcome.output + static_cast<char>(key.bytes[*q]), false};
    }
    if (tailAllBlank)
        FUZZ_CHECK(actual == ignored);
    else if (tailHasZero)
        FUZZ_CHECK(actual == ignored || actual == rejected);
    else if (tailHasDigit)
        FUZZ_CHECK(actual == decoded);
    else
        FUZZ_CHECK(actual == decoded || actual == ignored || actual == rejected);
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
    for (const auto& key : keys)
        CheckAgainstModel(*key, text);
    return 0;
}
