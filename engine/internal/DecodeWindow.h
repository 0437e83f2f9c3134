#pragma once
// One window of cipher text and what the decoder's stages make of it. It begins
// at a token and ends after a space, or at the input's end.
//
// Who writes what, and what orders it: the calling thread hands a window to a
// worker by ThreadPool::Submit and takes it back by the ticket's Wait (or Settle),
// which orders everything the task wrote before what the calling thread reads
// after. Each stage has a part of its own, which that stage alone writes and every
// stage after it reads; a part is put back by its own Reset when the window is
// reused, and nowhere else.
#include "engine/internal/CipherTextParser.h"
#include "engine/internal/PositionPass.h"
#include "engine/internal/ThreadPool.h"
#include "engine/internal/WindowReader.h"
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// Room before a chunk read at an offset for the end of the token the chunk before
// left unfinished: a number's digits fit many times over.
inline constexpr std::size_t Headroom = 64;

// The gather of a window's key bytes goes to up to this many workers at once, in
// parts of whole groups: one worker's gather of a window took longer than the
// calling thread's pass and write of the window before, which then waited for it.
inline constexpr std::size_t GatherParts = 4;

struct DecodeWindow {
    // The text: the buffer and where the text starts in it, kept from use to use.
    // Sized and placed by the calling thread; the bytes are written by the chunk's
    // worker (reading at offsets, after Headroom, before the chunk is done) or by
    // the calling thread's read in turn, the carried bytes in front by the cut.
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::size_t start = 0;

    // Reading at offsets: the read of the chunk behind the headroom, asked for by
    // the calling thread and done by a worker.
    struct Chunk {
        WindowRead read;
        ThreadPool::Ticket done;
        void Reset() { *this = {}; }
    } chunk;

    // The cut (TextCutter, on the calling thread), before the parse is submitted.
    struct Cut {
        std::size_t size = 0;              // of the text
        std::size_t carry = 0;             // bytes at the front from the window before
        std::int64_t origin = 0;           // stream offset of text[carry]
        std::int64_t firstTokenOffset = 0; // stream offset where text[0]'s token begins
        bool header = false;               // the first token is the header
        bool last = false;                 // the input's end: the last token may lack its space
        bool skip = false;                 // no token ends here: the text went on to the next
        void Reset() { *this = {}; }
    } cut;

    // The parse: a worker's, before `done` (or the calling thread's, inline). The
    // arrays are kept from use to use.
    struct Parse {
        ParsedTokens tokens;
        std::vector<GroupSummary> groupSummaries; // only where the pass goes by groups
        ThreadPool::Ticket done;
        void Reset() { done = {}; }
    } parse;

    // The position pass, on the calling thread, after the parse: the running
    // position before each group, how many numbers decode (up to the first outside
    // the key, or all) and the running position before number `good` if it fails.
    struct Pass {
        std::vector<std::int64_t> groupStarts;
        std::size_t good = 0;
        std::int64_t failE = 0;
        void Reset() {
            good = 0;
            failE = 0;
        }
    } pass;

    // The key byte of each number: the gather's workers, each a part before its
    // ticket, or the pass itself where it gathers. Sized by the calling thread
    // before either; read by the writer. Placing, the buffer goes with the
    // window's placement and one that is done comes back (OutputPlacer), or
    // none: the next Reserve makes one.
    struct Gather {
        std::unique_ptr<std::uint8_t[]> keyBytes;
        std::size_t capacity = 0;
        std::array<ThreadPool::Ticket, GatherParts> done;
        void Reset() { done = {}; }
        // Every part has ended (or none was handed out: the pass gathered).
        bool Done() const {
            return std::all_of(done.begin(), done.end(), [](const ThreadPool::Ticket& part) {
                return !part.Valid() || part.Done();
            });
        }
        void Wait() {
            for (ThreadPool::Ticket& part : done)
                if (part.Valid())
                    part.Wait();
        }
        void Settle() noexcept {
            for (ThreadPool::Ticket& part : done)
                part.Settle();
        }
        void Reserve(std::size_t count) {
            if (capacity < count) {
                keyBytes.reset(new std::uint8_t[count]);
                capacity = count;
            }
        }
    } gather;

    void WaitForTasks() noexcept {
        chunk.done.Settle();
        parse.done.Settle();
        gather.Settle();
    }
    void Reuse() {
        chunk.Reset();
        cut.Reset();
        parse.Reset();
        pass.Reset();
        gather.Reset();
    }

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
        return index < cut.carry ? cut.firstTokenOffset + static_cast<std::int64_t>(index)
                                 : cut.origin + static_cast<std::int64_t>(index - cut.carry);
    }

    // The parse stage: on a worker, or inline. Its arrays are sized by the text's
    // buffer, not by this window's text, which varies a little from window to
    // window: new arrays for every window would cost a page fault for every few
    // kilobytes of cipher text.
    void RunParse(std::int64_t keyLength, bool groups) {
        parse.tokens.Reserve(capacity + 1);
        ParseCipherText(Text(), cut.size, cut.header, parse.tokens);
        if (groups)
            SumGroups(parse.tokens.values.get(), parse.tokens.count, keyLength,
                      parse.groupSummaries);
    }
};
