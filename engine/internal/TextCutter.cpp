/*
 * Cuts the decoder's input into windows that end on a token boundary, holding the unfinished token
 * over in carry_. For each window, PrepareInTurn or PlaceCarry first puts the carried bytes
 * directly before the fresh ones, then Cut picks the end and replaces carry_. Calls must follow
 * input order, since carry_, carryOrigin_ and read_ pass from one window to the next.
 */
#include "engine/internal/TextCutter.h"
#include <algorithm>
#include <cstring>

std::uint8_t* TextCutter::PrepareInTurn(DecodeWindow& job, std::size_t& fresh) {
    // A carried token of any length leaves room for half a window of fresh bytes.
    fresh = window_ - std::min(carry_.size(), window_ / 2);
    job.Reserve(carry_.size() + fresh);
    job.start = 0;
    std::copy(carry_.begin(), carry_.end(), job.Text());
    return job.Text() + carry_.size();
}

void TextCutter::PlaceCarry(DecodeWindow& job, std::size_t got) {
    if (carry_.size() <= Headroom) {
        // The carry then ends exactly at Headroom, where the chunk starts, so the chunk need not
        // move.
        job.start = Headroom - carry_.size();
    } else {
        auto joined = std::make_unique<std::uint8_t[]>(carry_.size() + window_);
        std::memcpy(joined.get() + carry_.size(), job.buffer.get() + Headroom, got);
        job.buffer = std::move(joined);
        job.capacity = carry_.size() + window_;
        job.start = 0;
    }
    std::copy(carry_.begin(), carry_.end(), job.Text());
}

bool TextCutter::Cut(DecodeWindow& job, std::size_t got, bool done, bool failed) {
    job.cut.skip = false;
    job.cut.carry = carry_.size();
    job.cut.firstTokenOffset = carryOrigin_;
    job.cut.origin = read_;
    std::uint8_t* const text = job.Text();
    std::uint8_t* const fill = text + job.cut.carry;
    read_ += static_cast<std::int64_t>(got);
    const std::size_t total = job.cut.carry + got;
    job.cut.last = false;
    job.cut.size = total;
    const auto* space = LastSpaceIn(fill, got);
    if (done) {
        finished_ = true;
        if (failed) {
            // What follows the failure is unknown: a token it cut is no token.
            job.cut.size = space ? static_cast<std::size_t>(space - text) + 1 : 0;
        } else {
            job.cut.last = true;
        }
    } else if (space) {
        // For "12 345 6" the size is 7 and "6" is carried.
        job.cut.size = static_cast<std::size_t>(space - text) + 1;
    } else if (const void* zero = std::memchr(text, 0, total)) {
        // No space in the whole window: the token ends in a failure here.
        job.cut.size = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - text) + 1;
        finished_ = true;
    } else {
        // carryOrigin_ stays, as the token still starts where it did.
        carry_ = ShortTokenFor(text, text + total);
        return false;
    }
    if (job.cut.size < total) {
        carry_.assign(text + job.cut.size, text + total);
        carryOrigin_ = job.StreamOffset(job.cut.size);
    } else {
        carry_.clear();
        carryOrigin_ = read_;
    }
    if (job.cut.size == 0)
        return false;
    job.cut.header = !headerSeen_;
    headerSeen_ = true;
    return true;
}
