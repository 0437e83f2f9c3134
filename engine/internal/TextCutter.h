#pragma once
// The decoder's cut of its input into windows of whole tokens, on the calling
// thread, in input order: each window ends after its last space, and the bytes
// after it (the start of a token) are carried to the front of the next.
#include "engine/internal/DecodeWindow.h"
#include <cstddef>
#include <cstdint>
#include <vector>

class TextCutter {
public:
    explicit TextCutter(std::size_t windowBytes) : window_(windowBytes) {}

    // Reading in turn: sizes the window for the carried bytes and up to `fresh`
    // more, puts the carried ones in front, and returns where the fresh ones go.
    std::uint8_t* PrepareInTurn(DecodeWindow& job, std::size_t& fresh);
    // Reading at offsets: puts the carried bytes right before the chunk of `got`
    // bytes that a worker read behind the headroom, in the headroom when they fit.
    void PlaceCarry(DecodeWindow& job, std::size_t got);

    // Ends the window's text (its carried bytes, then `got` fresh ones) after its
    // last space and keeps the rest for the next. False when no token ends in it.
    // `done`: the input ends after these bytes; `failed`: by a failure, so that a
    // token the failure cut is no token.
    bool Cut(DecodeWindow& job, std::size_t got, bool done, bool failed);

    // No window follows: the input ended, or a byte 0 ended the text.
    bool Finished() const { return finished_; }
    // Input bytes cut so far.
    std::int64_t BytesRead() const { return read_; }

private:
    const std::size_t window_;
    bool finished_ = false;
    bool headerSeen_ = false;
    std::int64_t read_ = 0;
    std::vector<std::uint8_t> carry_;
    std::int64_t carryOrigin_ = 0; // stream offset of the carried token's start
};
