#pragma once
// One window of cipher text and what the decoder's stages make of it. It begins
// at a token and ends after a space, or at the input's end.
//
// Who writes what, and what orders it: the calling thread hands a window to a
// worker by ThreadPool::Submit and takes it back by the ticket's Wait (or Settle),
// which orders everything the task wrote before what the calling thread reads
// after. A field is written by one stage only; every stage after it reads it.
#include "engine/internal/CipherTextParser.h"
#include "engine/internal/PositionPass.h"
#include "engine/internal/ThreadPool.h"
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <vector>

// Room before a chunk read at an offset for the end of the token the chunk before
// left unfinished: a number's digits fit many times over.
inline constexpr std::size_t Headroom = 64;

struct DecodeWindow {
    // The text: the buffer and where the text starts in it. Sized and placed by
    // the calling thread; the bytes are written by the chunk's worker (reading at
    // offsets, after Headroom, before `chunk` is done) or by the calling thread's
    // read in turn, the carried bytes in front by the calling thread's cut.
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::size_t start = 0;

    // Reading at offsets. chunkOffset: the calling thread, before the submit;
    // chunkRead and readError: the chunk's worker, read after `chunk`.
    std::int64_t chunkOffset = 0;
    std::size_t chunkRead = 0;
    std::exception_ptr readError;
    ThreadPool::Ticket chunk;

    // The cut (TextCutter, on the calling thread), before the parse is submitted.
    std::size_t size = 0;              // of the text
    std::size_t carry = 0;             // bytes at the front from the window before
    std::int64_t origin = 0;           // stream offset of text[carry]
    std::int64_t firstTokenOffset = 0; // stream offset where text[0]'s token begins
    bool header = false;               // the first token is the header
    bool last = false;                 // the input's end: the last token may lack its space
    bool skip = false;                 // no token ends here: the text went on to the next

    // The parse: a worker's, before `parsed` is done (or the calling thread's, inline).
    ParsedTokens tokens;
    std::vector<GroupSummary> groupSummaries; // only where the pass goes by groups
    ThreadPool::Ticket parsed;

    // The position pass, on the calling thread, after `parsed`: the running
    // position before each group, how many numbers decode (up to the first outside
    // the key, or all) and the running position before number `good` if it fails.
    std::vector<std::int64_t> groupStarts;
    std::size_t good = 0;
    std::int64_t failE = 0;
    bool passed = false;

    // The key byte of each number: the gather's worker, before `gathered` is done,
    // or the pass itself where it gathers. Read by the writer.
    std::unique_ptr<std::uint8_t[]> keyBytes;
    std::size_t keyBytesCapacity = 0;
    ThreadPool::Ticket gathered;

    void WaitForTasks() noexcept {
        chunk.Settle();
        parsed.Settle();
        gathered.Settle();
    }
    void Reuse() { chunk = parsed = gathered = {}; }

    void Reserve(std::size_t textBytes) {
        if (capacity < textBytes) {
            buffer.reset(new std::uint8_t[textBytes]);
            capacity = textBytes;
        }
    }
    std::uint8_t* Text() { return buffer.get() + start; }
    const std::uint8_t* Text() const { return buffer.get() + start; }
    std::int64_t StreamOffset(std::size_t index) const {
        // A carried token that was shortened holds no byte 0, and only its start
        // is ever asked for.
        return index < carry ? firstTokenOffset + static_cast<std::int64_t>(index)
                             : origin + static_cast<std::int64_t>(index - carry);
    }

    // The parse stage: on a worker, or inline.
    void Parse(std::int64_t keyLength, bool groups) {
        // Sized by the text's buffer, not by this window's text, which varies a
        // little from window to window: new arrays for every window would cost a
        // page fault for every few kilobytes of cipher text.
        tokens.Reserve(capacity + 1);
        if (keyBytesCapacity < capacity + 1) {
            keyBytes.reset(new std::uint8_t[capacity + 1]);
            keyBytesCapacity = capacity + 1;
        }
        ParseCipherText(Text(), size, header, tokens);
        if (groups)
            SumGroups(tokens.values.get(), tokens.count, keyLength, groupSummaries);
    }
};
