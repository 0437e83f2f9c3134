#include "Cipher.h"
#include "DecimalText.h"
#include "EngineError.h"
#include "KeyMatchIndex.h"
#include "OutputChunk.h"
#include "ProgressPoints.h"
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

namespace {

// Room one distance and its space may take in the chunk.
constexpr std::ptrdiff_t MaxNumberText = MaxDecimalChars + 1;

[[noreturn]] void RaiseUnreachable(std::uint8_t value, std::int64_t offset, std::int64_t from,
                                   std::int32_t length) {
    char byteText[8];
    std::snprintf(byteText, sizeof byteText, "0x%02X", value);
    throw EngineError("input byte " + std::string(byteText) + " at offset " +
                      std::to_string(offset) + ": not reachable in the key (" +
                      std::to_string(length) + " bytes, scan from position " +
                      std::to_string(from) + ")");
}

struct Match {
    std::int64_t position; // Length() or more when the scan fails
    std::int64_t distance; // the step count at the match
};

// The whole scan from p: the stretch p ... L - 1 (steps while p + s <= L, the
// position L itself passed over), then the stretch of positions equal to the step
// count, L - p + 1 ... L - 1, which begins at 0 when p > L and is empty when p <= 0.
// Positions both stretches cover are met in the first one, as the step order has it.
inline Match Scan(const KeyMatchIndex::View& key, std::int64_t p, std::uint8_t value) {
    const std::int64_t length = key.Length();
    if (p < length) {
        const std::int64_t position = key.FirstAtOrAfter(std::max<std::int64_t>(p, 0), value);
        if (position < length) [[likely]]
            return {position, position - p};
    }
    const std::int64_t from = p > length ? 0 : length - p + 1;
    if (p <= 0 || from >= length)
        return {length, 0};
    const std::int64_t position = key.FirstAtOrAfter(from, value);
    return {position, position};
}

} // namespace

void WriteCipherHeader(OutputSink& output, std::int32_t startOffset) {
    char text[MaxNumberText];
    char* end = AppendDecimal(text, std::int64_t{startOffset});
    *end++ = ' ';
    output.Write(text, static_cast<std::size_t>(end - text));
}

void EncodeBytes(const KeyBuffer& key, std::span<const std::uint8_t> input,
                 std::int32_t startOffset, OutputSink& output, ProgressSink& progress) {
    const auto count = static_cast<std::int64_t>(input.size());
    if (count == 0)
        return;
    if (key.KeyLength == 0)
        RaiseUnreachable(input[0], 0, startOffset, 0);

    const KeyMatchIndex index(key);
    const KeyMatchIndex::View scanner = index.Scanner();
    const std::int64_t length = scanner.Length();
    const ShortNumberTexts& texts = TheShortNumberTexts();
    const std::uint8_t* const bytes = input.data();
    const std::int64_t last = count - 1;
    OutputChunk chunk(output);
    char* cursor = chunk.begin();
    char* const flushAt = chunk.end() - MaxNumberText;
    EncoderReportPoints reports(count);
    std::int64_t nextReport = EncoderReportPoints::First();

    // The first byte may start anywhere, before the key or beyond its end.
    std::int64_t p = startOffset;
    const Match first = Scan(scanner, p, bytes[0]);
    if (first.position >= length)
        RaiseUnreachable(bytes[0], 0, p, key.KeyLength);
    // Only a very negative start offset can go this far; the cipher text's 32-bit
    // numbers could not carry it back.
    if (first.distance > std::numeric_limits<std::int32_t>::max())
        throw EngineError("start offset " + std::to_string(startOffset) +
                          " lies too far before the key: the first distance, " +
                          std::to_string(first.distance) + ", exceeds 32 bits");
    cursor = texts.AppendWithSpace(cursor, static_cast<std::uint64_t>(first.distance));
    p = first.position + 1;

    // From here on 1 <= p <= L, and the common case is a match in the first stretch.
    for (std::int64_t i = 0;;) {
        if (cursor > flushAt) [[unlikely]]
            cursor = chunk.Flush(cursor);
        if (i == nextReport) [[unlikely]] {
            cursor = chunk.Flush(cursor);
            progress.ShowPercent(EncoderPercent(i, count));
            progress.PumpEvents();
            nextReport = reports.After(i);
        }
        if (++i == count)
            break;

        const std::uint8_t value = bytes[i];
        // The next bytes are known already: fetch the table entries their scans will
        // read while this one runs. Those scans start past this byte's match, so
        // past p; the third one typically a few hundred positions further on.
        scanner.Prefetch(p, bytes[std::min(i + 1, last)]);
        scanner.Prefetch(p, bytes[std::min(i + 2, last)]);
        scanner.Prefetch(std::min(p + 256, length), bytes[std::min(i + 3, last)]);
        std::int64_t position = p < length ? scanner.FirstAtOrAfter(p, value) : length;
        std::int64_t distance = position - p;
        if (position >= length) [[unlikely]] {
            const Match match = Scan(scanner, p, value);
            if (match.position >= length) {
                chunk.Flush(cursor);
                RaiseUnreachable(value, i, p, key.KeyLength);
            }
            position = match.position;
            distance = match.distance;
        }
        cursor = texts.AppendWithSpace(cursor, static_cast<std::uint64_t>(distance));
        p = position + 1;
    }
    chunk.Flush(cursor);
}
