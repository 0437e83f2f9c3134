#include "engine/internal/EncoderChain.h"
#include "engine/EngineError.h"
#include "engine/internal/DecimalText.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

EncoderChain::EncoderChain(const KeyBuffer& key, std::int32_t startOffset, std::size_t windowBytes)
    : key_(key), index_(key), scanner_(index_.Scanner()), startOffset_(startOffset),
      windowBytes_(windowBytes) {}

void EncoderChain::RunFirst(const std::uint8_t* bytes, std::size_t count, ChainText& chain) const {
    const ShortNumberTexts& texts = TheShortNumberTexts();
    chain.Clear();
    const std::int64_t p = startOffset_;
    chain.startP = p;
    chain.AddCheckpoint(p);
    const Match match = key_.KeyLength == 0 ? Match{0, 0} : Scan(scanner_, p, bytes[0]);
    if (key_.KeyLength == 0 || match.position >= scanner_.Length()) {
        chain.StopUnreachable(0, p);
        return;
    }
    if (match.distance > std::numeric_limits<std::int32_t>::max()) {
        chain.StopTooFar(match.distance);
        return;
    }
    chain.cursor = texts.AppendWithSpace(chain.cursor, static_cast<std::uint64_t>(match.distance));
    chain.Encode(scanner_, texts, bytes, 1, count, match.position + 1);
}

void EncoderChain::RunFrom(const std::uint8_t* bytes, std::size_t count, std::int64_t p,
                           ChainText& chain) const {
    chain.Clear();
    chain.startP = p;
    chain.Encode(scanner_, TheShortNumberTexts(), bytes, 0, count, p);
}

void EncoderChain::RunGuessed(const std::uint8_t* warmUp, std::size_t warm,
                              const std::uint8_t* bytes, std::size_t count, ChainText& chain,
                              std::vector<std::int64_t>& trail) const {
    RunFrom(bytes, count, WarmUp(warmUp, warm, GuessedStart, trail), chain);
}

std::int64_t EncoderChain::WarmUp(const std::uint8_t* bytes, std::size_t count, std::int64_t p,
                                  std::vector<std::int64_t>& trail) const {
    const ShortNumberTexts& texts = TheShortNumberTexts();
    char scratch[CheckpointStride * (MaxDecimalChars + 1)];
    // A stride that a fresh guess began inside keeps the position it had at its start.
    trail.assign(count / CheckpointStride, GuessedStart);
    for (std::size_t from = 0; from < count;) {
        const std::size_t to = std::min((from / CheckpointStride + 1) * CheckpointStride, count);
        if (from % CheckpointStride == 0 && from / CheckpointStride < trail.size())
            trail[from / CheckpointStride] = p;
        char* cursor = scratch;
        const std::size_t stop = EncodeRange(scanner_, texts, bytes, from, to, p, cursor);
        if (stop < to) {
            p = GuessedStart;
            from = stop + 1;
        } else {
            from = to;
        }
    }
    return p;
}

std::size_t EncoderChain::Fix(const std::uint8_t* bytes, std::size_t count, std::int64_t trueP,
                              ChainText& chain) {
    if (chain.startP == trueP)
        return 0;
    scratch_.Reserve(std::max(count, windowBytes_));
    scratch_.Clear();
    scratch_.startP = trueP;
    const auto met = scratch_.EncodeStrides(scanner_, TheShortNumberTexts(), bytes, 0, count, trueP,
                                            [&](std::size_t c, std::int64_t p) {
                                                return c < chain.checkpoints.size() &&
                                                       chain.checkpoints[c].p == p;
                                            });
    if (met)
        Splice(chain, *met);
    std::swap(scratch_, chain);
    return met ? std::min(count, *met * CheckpointStride) : count;
}

// The chains agree from checkpoint c on: the worker's text from there follows
// ours, and so does how and where it ended, a stop included.
void EncoderChain::Splice(ChainText& chain, std::size_t c) {
    const std::size_t tailFrom = chain.checkpoints[c].offset;
    const std::size_t ours = scratch_.Length();
    const std::size_t tail = chain.Length() - tailFrom;
    std::memcpy(scratch_.cursor, chain.text.get() + tailFrom, tail);
    scratch_.cursor += tail;
    for (std::size_t k = c; k < chain.checkpoints.size(); ++k)
        scratch_.checkpoints.push_back(
            {chain.checkpoints[k].p, chain.checkpoints[k].offset - tailFrom + ours});
    scratch_.encoded = chain.encoded;
    scratch_.stop = chain.stop;
    scratch_.failedScanFrom = chain.failedScanFrom;
    scratch_.tooFarDistance = chain.tooFarDistance;
    scratch_.endP = chain.endP;
}

void EncoderChain::RaiseStop(const ChainText& chain, std::uint8_t value,
                             std::int64_t offset) const {
    if (chain.stop == ChainStop::TooFar) {
        // Only a very negative start offset can go this far; the cipher text's
        // 32-bit numbers could not carry it back.
        throw EngineError(EngineErrorKind::Unencodable,
                          "start offset " + std::to_string(startOffset_) +
                              " lies too far before the key: the first distance, " +
                              std::to_string(chain.tooFarDistance) + ", exceeds 32 bits");
    }
    char byteText[8];
    std::snprintf(byteText, sizeof byteText, "0x%02X", value);
    throw EngineError(EngineErrorKind::Unencodable,
                      "input byte " + std::string(byteText) + " at offset " +
                          std::to_string(offset) + ": not reachable in the key (" +
                          std::to_string(key_.KeyLength) + " bytes, scan from position " +
                          std::to_string(chain.failedScanFrom) + ")");
}
