#pragma once
// The decoder's first stage: a window's cipher text cut into tokens and each
// token converted to its number, on a worker. The conversion is that of
// CipherTokenValue (Cipher.h): leading bytes 9 to 13 skipped, an optional sign,
// digits wrapping modulo 2^32, the rest of the token ignored.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

// The parse keeps the text index after every this-many-th number only, and finds
// the others again by a short scan of the text: the writer asks for them only at
// reports and failures, and an index per number was a third of what the parse
// wrote, memory traffic on every worker.
inline constexpr std::size_t NumbersPerReadPoint = 64;

// What the parse of one window's text found. Written by the parse alone; read
// after its ticket (or, inline, after the call), while the text it was parsed
// from is still in place.
struct ParsedTokens {
    std::unique_ptr<std::int32_t[]> values; // one number per token
    // Per NumbersPerReadPoint tokens: the text index after the last one's space
    // (after the last token, for the last of them).
    std::unique_ptr<std::uint32_t[]> readPoints;
    std::size_t capacity = 0;        // of values, in tokens
    std::size_t count = 0;           // tokens
    std::size_t firstValueStart = 0; // text index of the first number's token
    bool headerAlone = false;        // the header was the whole text, without its space
    std::int32_t headerValue = 0;
    std::optional<std::size_t> zeroAt;  // a byte 0 ended the parse there
    const std::uint8_t* text = nullptr; // what was parsed, for the scans below
    std::size_t size = 0;

    // Room for the tokens of a text of up to `textBytes` bytes (one per byte at most).
    void Reserve(std::size_t textBytes);
    // The text index after token `token`'s space, or the text's end for a last
    // token without one.
    std::size_t After(std::size_t token) const;
    std::size_t TokenStart(std::size_t token) const {
        return token == 0 ? firstValueStart : After(token - 1);
    }
    // The first token in [from, to) whose After reaches `threshold`, or `to`.
    std::size_t FirstReaching(std::size_t from, std::size_t to, std::uint64_t threshold) const;

private:
    // The text index after the `tokens`-th space from `at` on, or the text's end.
    std::size_t SkipTokens(std::size_t at, std::size_t tokens) const;
};

// Parses text [text, text + size), which begins at a token and ends after a space
// or at the input's end: a last token without its space counts, unless it is
// white space only (a line break an editor added). With `header`, the first token
// is the header. The parse stops at a byte 0 (zeroAt). It reads inside the text
// only.
void ParseCipherText(const std::uint8_t* text, std::size_t size, bool header, ParsedTokens& parsed);

// The ways the parse reads a stretch of plain numbers: ParseCipherText takes
// the fastest the processor runs; the others are there for the tests, which
// run each that the processor can against the same texts.
enum class ParseKernel { OneByOne, Sse2, Avx2, Avx512 };
// Every way, from the plainest to the fastest.
inline constexpr ParseKernel ParseKernels[] = {ParseKernel::OneByOne, ParseKernel::Sse2,
                                               ParseKernel::Avx2, ParseKernel::Avx512};
bool ParseKernelRuns(ParseKernel kernel);
// The parse as ParseCipherText, the way `kernel` gives, which must run.
void ParseCipherTextWith(ParseKernel kernel, const std::uint8_t* text, std::size_t size,
                         bool header, ParsedTokens& parsed);

// A short token that converts as [begin, end) does, and goes on converting the
// same when more bytes of the token follow: the conversion's state written out.
// Keeps the memory for a token that never ends (no space for gigabytes) small.
// [begin, end) holds no space and no byte 0.
std::vector<std::uint8_t> ShortTokenFor(const std::uint8_t* begin, const std::uint8_t* end);

// The last space in [bytes, bytes + count), or null.
const std::uint8_t* LastSpaceIn(const std::uint8_t* bytes, std::size_t count);
