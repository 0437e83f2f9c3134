#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "engine/internal/Compiler.h"
#include "engine/internal/ProgressPoints.h"
#include "engine/internal/RunPlan.h"
#include "engine/internal/StreamPipeline.h"
#include "engine/internal/ThreadPool.h"
#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

// The last space in [bytes, bytes + count), or null; memrchr is not everywhere.
const std::uint8_t* LastSpaceIn(const std::uint8_t* bytes, std::size_t count) {
    for (const std::uint8_t* p = bytes + count; p != bytes;)
        if (*--p == ' ')
            return p;
    return nullptr;
}

bool IsDigit(std::uint8_t c) {
    return static_cast<unsigned>(c - '0') < 10u;
}
bool IsLeadingWhiteSpace(std::uint8_t c) {
    return c >= 9 && c <= 13;
}

// The first space or byte 0 in [from, end), or end.
const std::uint8_t* TokenEnd(const std::uint8_t* from, const std::uint8_t* end) {
    while (from < end && *from != ' ' && *from != 0)
        ++from;
    return from;
}

[[noreturn]] void RaiseByteZero(std::int64_t offset) {
    throw EngineError(EngineErrorKind::CipherText,
                      "cipher text offset " + std::to_string(offset) + ": byte 0 inside a number");
}

[[noreturn]] void RaiseOutsideKey(std::int64_t tokenOffset, std::int32_t distance,
                                  std::int64_t position, std::int32_t length) {
    throw EngineError(EngineErrorKind::CipherText,
                      "cipher text offset " + std::to_string(tokenOffset) + ": the number " +
                          std::to_string(distance) + " leads to key position " +
                          std::to_string(position) + ", outside the key of " +
                          std::to_string(length) + " bytes");
}

[[noreturn]] void RaiseBadKeyLength(std::int32_t length) {
    throw EngineError(EngineErrorKind::KeyLength, "key length " + std::to_string(length) +
                                                      " is outside 0 ... " +
                                                      std::to_string(KeySize));
}

// Every cipher text holds at least its header's space: a text without one (a
// line of words, a file of digits) is something else, which decoded would give
// nothing at all and look like success.
[[noreturn]] void RaiseNoSpace() {
    throw EngineError(EngineErrorKind::CipherText, "not a cipher text: it holds no space");
}

// The value of 1 to 8 decimal digits at `at`, with 8 bytes readable there, without
// a branch on their number: the digits are moved to the top of one word, the bytes
// below them reading as leading zeros, and combined pairwise.
inline std::uint32_t DigitsValue(const std::uint8_t* at, int length) {
    if constexpr (std::endian::native == std::endian::little) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        // The bytes after the digits borrow only from those above them, shifted out.
        word = (word - 0x3030303030303030u) << (8 * (8 - length));
        word = word * 10 + (word >> 8); // pairs of digits in every other byte
        constexpr std::uint64_t Pairs = 0x000000FF000000FFu;
        word = ((word & Pairs) * (100 + (1000000ull << 32)) +
                ((word >> 16) & Pairs) * (1 + (10000ull << 32))) >>
               32;
        return static_cast<std::uint32_t>(word);
    } else {
        std::uint32_t value = 0;
        for (int k = 0; k < length; ++k)
            value = value * 10 + static_cast<std::uint32_t>(at[k] - '0');
        return value;
    }
}

// The 64 bytes at `at`, sorted: bit k of `spaces` is set when byte k is a space,
// bit k of `others` when it is neither a space nor a digit.
struct WindowClasses {
    std::uint64_t spaces;
    std::uint64_t others;
};

inline WindowClasses ClassifyWindow(const std::uint8_t* at) {
    std::uint64_t spaces = 0, digits = 0;
#if ZANDREL_SSE2
    const __m128i space = _mm_set1_epi8(' ');
    for (int k = 0; k < 4; ++k) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * k));
        // Digits are the bytes whose distance from '0', taken unsigned, is below 10.
        const __m128i fromZero = _mm_sub_epi8(bytes, _mm_set1_epi8('0' - 128));
        const auto isSpace =
            static_cast<std::uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, space)));
        const auto isDigit = static_cast<std::uint16_t>(
            _mm_movemask_epi8(_mm_cmplt_epi8(fromZero, _mm_set1_epi8(-128 + 10))));
        spaces |= std::uint64_t{isSpace} << (16 * k);
        digits |= std::uint64_t{isDigit} << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
        spaces |= std::uint64_t{at[k] == ' '} << k;
        digits |= std::uint64_t{IsDigit(at[k])} << k;
    }
#endif
    return {spaces, ~(spaces | digits)};
}

// A short token that converts as [begin, end) does, and goes on converting the
// same when more bytes of the token follow: the conversion's state written out.
// Keeps the memory for a token that never ends (no space for gigabytes) small.
// [begin, end) holds no space and no byte 0.
std::vector<std::uint8_t> ShortTokenFor(const std::uint8_t* begin, const std::uint8_t* end) {
    const std::uint8_t* at = begin;
    while (at < end && IsLeadingWhiteSpace(*at))
        ++at;
    if (at == end)
        return begin == end ? std::vector<std::uint8_t>{} : std::vector<std::uint8_t>{'\t'};
    std::string text;
    if (*at == '+' || *at == '-')
        text += static_cast<char>(*at++);
    if (at == end)
        return {text.begin(), text.end()};
    std::uint32_t value = 0;
    for (; at < end && IsDigit(*at); ++at)
        value = value * 10u + static_cast<std::uint32_t>(*at - '0');
    text += std::to_string(value);
    if (at < end)
        text += 'x'; // the digits have ended: whatever follows is ignored
    return {text.begin(), text.end()};
}

// The sequential pass over the numbers [from, to) with the running position at e,
// one add and one compare per number in the common case; with `Gather`, the key
// byte at each position goes to out. Returns the first number whose position
// falls outside the key, or `to`. Kept out of line: inlined into the writer, its
// running position would live on the stack.
template <bool Gather>
ZANDREL_NOINLINE std::size_t
PassThrough(const std::int32_t* ZANDREL_RESTRICT values, std::size_t from, std::size_t to,
            const std::uint8_t* ZANDREL_RESTRICT keyBytes, std::int64_t length,
            std::uint8_t* ZANDREL_RESTRICT out, std::int64_t& position) {
    std::int64_t e = position;
    std::size_t j = from;
    for (; j < to; ++j) {
        const std::int32_t f = values[j];
        std::int64_t q = e + f;
        if (static_cast<std::uint64_t>(q) >= static_cast<std::uint64_t>(length)) [[unlikely]] {
            if (q <= length || f < 0 || f >= length)
                break;
            q = f; // past the end the position is the number itself
        }
        if constexpr (Gather)
            out[j] = keyBytes[q];
        e = q + 1;
    }
    position = e;
    return j;
}

// The key bytes for the numbers [from, to) and the position after them.
std::size_t KeyBytesFor(const std::int32_t* values, std::size_t from, std::size_t to,
                        const std::uint8_t* keyBytes, std::int64_t length, std::uint8_t* out,
                        std::int64_t& position) {
    return PassThrough<true>(values, from, to, keyBytes, length, out, position);
}

// Only the position after them: the pass over a group whose bytes a worker
// gathers afterwards.
std::size_t PositionsThrough(const std::int32_t* values, std::size_t from, std::size_t to,
                             std::int64_t length, std::int64_t& position) {
    return PassThrough<false>(values, from, to, nullptr, length, nullptr, position);
}

// Numbers per group of the position pass: a group without a wrap past the key's
// end costs the pass one add and two compares.
inline constexpr std::size_t GroupSize = 64;

// How many groups ahead the pass fetches the numbers of a group that may wrap, and
// how far before the key's end a group's last position may be guessed to be.
inline constexpr std::size_t PrefetchGroups = 16;
inline constexpr std::int64_t PrefetchSlack = 4096;

// One window of cipher text: it begins at a token and ends after a space, or at
// the end of the input. Workers parse it into numbers; the writer turns them into
// bytes in order.
struct DecodeWindow {
    std::unique_ptr<std::uint8_t[]> buffer;
    std::size_t capacity = 0;
    std::size_t start = 0; // of the text in the buffer
    std::size_t size = 0;
    std::size_t carry = 0;             // bytes at the front from the window before
    std::int64_t origin = 0;           // stream offset of text[carry]
    std::int64_t firstTokenOffset = 0; // stream offset where text[0]'s token begins
    bool header = false;               // the first token is the header
    bool last = false;                 // the input's end: the last token may lack its space
    bool skip = false;                 // no token ends here: the text went on to the next
    // Read by a worker: the chunk of the input at `chunkOffset`, after the headroom.
    std::int64_t chunkOffset = 0;
    std::size_t chunkRead = 0;
    std::exception_ptr readError;
    ThreadPool::Ticket chunk;
    // What the parse found.
    std::unique_ptr<std::int32_t[]> values;
    std::unique_ptr<std::uint32_t[]> afters; // index after each token's space
    std::size_t tokenCapacity = 0;
    std::size_t tokens = 0;
    std::size_t firstValueStart = 0;
    bool headerAlone = false;
    std::int32_t headerValue = 0;
    std::optional<std::size_t> zeroAt; // a byte 0 ended the parse there
    // Per group of GroupSize numbers, from the parse, side by side: what the pass
    // reads of a group without a wrap, in one cache line for four groups.
    struct GroupSummary {
        std::int64_t sum;   // of every number plus one: how far the group moves
        std::int32_t first; // the first number
        bool plain;         // every number lies in 0 ... L - 1
    };
    std::vector<GroupSummary> groupSummaries;
    // From the position pass: the running position before each group, and how many
    // numbers decode (up to the first outside the key, or all).
    std::vector<std::int64_t> groupStarts;
    std::size_t good = 0;
    std::int64_t failE = 0; // the running position before number `good`, if it fails
    bool passed = false;
    std::unique_ptr<std::uint8_t[]> bytes; // the key bytes of the numbers
    ThreadPool::Ticket done;               // the parse
    ThreadPool::Ticket gathered;           // the key bytes

    void WaitForTasks() noexcept {
        chunk.Settle();
        done.Settle();
        gathered.Settle();
    }

    void Reserve(std::size_t bytes) {
        if (capacity < bytes) {
            buffer.reset(new std::uint8_t[bytes]);
            capacity = bytes;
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
    std::size_t TokenStart(std::size_t token) const {
        return token == 0 ? firstValueStart : afters[token - 1];
    }

    void Parse(std::int64_t keyLength, bool groups) {
        ParseTokens();
        if (groups)
            SumGroups(keyLength);
    }

    // The key bytes of the numbers before `good`, group by group from the running
    // positions the pass found.
    void Gather(const std::uint8_t* keyBytes, std::int64_t keyLength) {
        for (std::size_t g = 0; g * GroupSize < good; ++g) {
            std::int64_t e = groupStarts[g];
            KeyBytesFor(values.get(), g * GroupSize, std::min(good, (g + 1) * GroupSize), keyBytes,
                        keyLength, bytes.get(), e);
        }
    }

    void ParseTokens() {
        tokens = 0;
        headerAlone = false;
        zeroAt.reset();
        // Sized by the text's buffer, not by this window's text, which varies a
        // little from window to window: a new pair of arrays for every window would
        // cost a page fault for every few kilobytes of cipher text.
        if (tokenCapacity < capacity + 1) {
            values.reset(new std::int32_t[capacity + 1]);
            afters.reset(new std::uint32_t[capacity + 1]);
            bytes.reset(new std::uint8_t[capacity + 1]);
            tokenCapacity = capacity + 1;
        }
        const std::uint8_t* const begin = Text();
        const std::uint8_t* const end = begin + size;
        const std::uint8_t* read = begin;
        if (header) {
            const std::uint8_t* headerEnd = TokenEnd(begin, end);
            if (headerEnd < end && *headerEnd == 0) {
                zeroAt = static_cast<std::size_t>(headerEnd - begin);
                return;
            }
            headerValue = CipherTokenValue(begin, headerEnd);
            if (headerEnd == end) {
                headerAlone = true; // without its space
                return;
            }
            read = headerEnd + 1;
        }
        firstValueStart = static_cast<std::size_t>(read - begin);
        std::int32_t* const valueOut = values.get();
        std::uint32_t* const afterOut = afters.get();
        std::size_t count = 0;
        const auto add = [&](std::int32_t value, const std::uint8_t* after) ZANDREL_ALWAYS_INLINE {
            valueOut[count] = value;
            afterOut[count] = static_cast<std::uint32_t>(after - begin);
            ++count;
        };

        // Windows of 64 bytes, plus the 8 that a number's digits are read with.
        const std::uint8_t* const lastWindow = size >= 72 ? end - 72 : begin;
        while (read < end) {
            if (read <= lastWindow && size >= 72) {
                // The tokens that end in this window before any byte other than a
                // digit or a space: plain numbers, found by the bits of the window's
                // spaces instead of one byte after the other.
                const WindowClasses classes = ClassifyWindow(read);
                const std::uint64_t beforeOthers =
                    classes.others == 0
                        ? ~std::uint64_t{0}
                        : (std::uint64_t{1} << std::countr_zero(classes.others)) - 1;
                const std::uint8_t* const window = read;
                unsigned start = 0;
                for (std::uint64_t spaces = classes.spaces & beforeOthers; spaces != 0;
                     spaces &= spaces - 1) {
                    const auto space = static_cast<unsigned>(std::countr_zero(spaces));
                    const unsigned digits = space - start;
                    if (digits > 8)
                        break; // longer than any distance: the careful way below
                    const std::int32_t distance =
                        digits == 0 ? 0
                                    : static_cast<std::int32_t>(
                                          DigitsValue(window + start, static_cast<int>(digits)));
                    start = space + 1;
                    add(distance, window + start);
                }
                read = window + start;
                if (start != 0)
                    continue;
            }

            // One token the careful way: anything may stand in it, and it may be the
            // last one, without its space.
            const std::uint8_t* const token = read;
            const std::uint8_t* tokenEnd = TokenEnd(read, end);
            if (tokenEnd < end && *tokenEnd == 0) {
                zeroAt = static_cast<std::size_t>(tokenEnd - begin);
                break;
            }
            if (tokenEnd == end) {
                // A last token without its space: a line break an editor added is no
                // number; anything else counts like any other token.
                const std::uint8_t* c = read;
                while (c < end && IsLeadingWhiteSpace(*c))
                    ++c;
                if (c == end)
                    break;
            }
            read = tokenEnd == end ? end : tokenEnd + 1;
            add(CipherTokenValue(token, tokenEnd), read);
        }
        tokens = count;
    }

    void SumGroups(std::int64_t keyLength) {
        const std::size_t groups = (tokens + GroupSize - 1) / GroupSize;
        groupSummaries.resize(groups);
        const std::int32_t* const v = values.get();
        for (std::size_t g = 0; g < groups; ++g) {
            const std::size_t to = std::min(tokens, (g + 1) * GroupSize);
            std::int64_t sum = 0;
            bool plain = true;
            for (std::size_t j = g * GroupSize; j < to; ++j) {
                sum += std::int64_t{v[j]} + 1;
                plain &= static_cast<std::uint64_t>(std::int64_t{v[j]}) <
                         static_cast<std::uint64_t>(keyLength);
            }
            groupSummaries[g] = {sum, v[g * GroupSize], plain};
        }
    }
};

// Room before a chunk read at an offset for the end of the token the chunk before
// left unfinished: a number's digits fit many times over.
inline constexpr std::size_t Headroom = 64;

class StreamDecoder {
public:
    StreamDecoder(const KeyBuffer& key, std::int64_t inputSize, OutputSink& output,
                  ProgressSink& progress, const EngineOptions& options)
        : key_(key), keyLength_(std::clamp<std::int64_t>(key.KeyLength, 0, KeySize)),
          inputSize_(inputSize), output_(output), progress_(progress), reports_(inputSize),
          plan_(PlanRun(options, Direction::Decode)), passGathers_(plan_.passGathers),
          inFlight_(plan_.windowsInFlight), window_(plan_.windowBytes) {}

    ~StreamDecoder() { jobs_.WaitForAll(); }

    void Run(InputSource& input) {
        ReleaseOnFailure release(output_);
        if (!plan_.Inline())
            positional_ = input.Positional();
        Fill(input);
        if (read_ == 0) {
            RaiseIfReadFailed();
            throw EngineError(EngineErrorKind::CipherText, "not a cipher text: the file is empty");
        }
        if (key_.KeyLength < 0 || key_.KeyLength > KeySize)
            RaiseBadKeyLength(key_.KeyLength);
        for (; !jobs_.Empty(); Fill(input)) {
            // The pass runs one window ahead of the writer, so that the workers
            // gather the next window's key bytes while this one is written.
            for (std::size_t k = 0; k < std::min<std::size_t>(jobs_.Size(), 2) && !passEnded_; ++k)
                if (!jobs_[k].passed)
                    PassWindow(jobs_[k]);
            DecodeWindow& job = jobs_.Front();
            if (job.gathered.Valid())
                job.gathered.Wait();

            const bool more = WriteWindow(job);
            output_.Release();
            jobs_.PopFront();
            if (prepared_ > 0)
                --prepared_;
            if (!more)
                return;
        }
        RaiseIfReadFailed();
    }

    void RaiseIfReadFailed() const {
        if (readFailure_)
            std::rethrow_exception(readFailure_);
        reader_.RaiseIfFailed();
    }

private:
    void Fill(InputSource& input) {
        if (positional_) {
            while (!finished_ && jobs_.Size() < inFlight_)
                SubmitChunk(*positional_);
            CutChunks(*positional_);
            return;
        }
        while (!finished_ && jobs_.Size() < inFlight_)
            ReadWindow(input);
    }

    void ReadWindow(InputSource& input) {
        DecodeWindow& job = jobs_.PushBack();
        const std::size_t fresh = window_ - std::min(carry_.size(), window_ / 2);
        job.Reserve(carry_.size() + fresh);
        job.start = 0;
        std::copy(carry_.begin(), carry_.end(), job.Text());
        const std::size_t got = reader_.Fill(input, job.Text() + carry_.size(), fresh);
        if (!Cut(job, got, reader_.Done(), reader_.Failed()))
            jobs_.PopBack();
    }

    // A worker reads the chunk of input at `planned_` behind room for the bytes
    // carried over from the chunk before, which are not known yet.
    void SubmitChunk(const PositionalInput& input) {
        DecodeWindow& job = jobs_.PushBack();
        job.Reserve(Headroom + window_);
        job.chunkOffset = planned_;
        planned_ += static_cast<std::int64_t>(window_);
        job.chunkRead = 0;
        job.readError = nullptr;
        job.chunk = ThreadPool::Shared().Submit([this, &input, &job] {
            try {
                job.chunkRead = input.ReadAt(static_cast<std::uint64_t>(job.chunkOffset),
                                             job.buffer.get() + Headroom, window_);
            } catch (...) {
                job.readError = std::current_exception();
            }
        });
    }

    // The chunks read, in order, become windows: the carried bytes go in front,
    // the window ends after its last space. A chunk that comes short is the end,
    // or a failure, as a read on this thread tells; the chunks after it go unused.
    void CutChunks(const PositionalInput& input) {
        while (prepared_ < jobs_.Size() && !finished_) {
            DecodeWindow& job = jobs_[prepared_];
            // Waits for the first two only: the pass needs them, the rest can wait.
            if (prepared_ >= 2 && !job.chunk.Done())
                break;
            job.chunk.Wait();
            const std::size_t got = job.readError ? 0 : job.chunkRead;
            if (job.readError)
                readFailure_ = job.readError;
            else if (got < window_)
                readFailure_ =
                    FailureAtEnd(input, job.chunkOffset + static_cast<std::int64_t>(got));
            PlaceCarry(job, got);
            if (!Cut(job, got, got < window_, readFailure_ != nullptr)) {
                job.skip = true;
                job.size = 0;
                job.header = false;
            }
            ++prepared_;
        }
        if (finished_) {
            while (jobs_.Size() > prepared_) {
                jobs_.Back().WaitForTasks();
                jobs_.PopBack();
            }
        }
    }

    // Puts the carried bytes right before the chunk, in the headroom when they fit.
    void PlaceCarry(DecodeWindow& job, std::size_t got) {
        if (carry_.size() <= Headroom) {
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

    // Ends the window's text (its carried bytes, then `got` fresh ones) after its
    // last space, keeps the rest for the next, and starts its parse. False when no
    // token ends in it. `done`: the input ends after these bytes; `failed`: by a
    // failure.
    bool Cut(DecodeWindow& job, std::size_t got, bool done, bool failed) {
        job.skip = false;
        job.carry = carry_.size();
        job.firstTokenOffset = carryOrigin_;
        job.origin = read_;
        std::uint8_t* const text = job.Text();
        std::uint8_t* const fill = text + job.carry;
        read_ += static_cast<std::int64_t>(got);
        const std::size_t total = job.carry + got;
        job.last = false;
        job.size = total;
        const auto* space = LastSpaceIn(fill, got);
        if (done) {
            finished_ = true;
            if (failed) {
                // What follows the failure is unknown: a token it cut is no token.
                job.size = space ? static_cast<std::size_t>(space - text) + 1 : 0;
            } else {
                job.last = true;
            }
        } else if (space) {
            job.size = static_cast<std::size_t>(space - text) + 1;
        } else if (const void* zero = std::memchr(text, 0, total)) {
            // No space in the whole window: the token ends in a failure here.
            job.size = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - text) + 1;
            finished_ = true;
        } else {
            carry_ = ShortTokenFor(text, text + total);
            return false;
        }
        if (job.size < total) {
            carry_.assign(text + job.size, text + total);
            carryOrigin_ = job.StreamOffset(job.size);
        } else {
            carry_.clear();
            carryOrigin_ = read_;
        }
        if (job.size == 0)
            return false;
        job.header = !headerSeen_;
        headerSeen_ = true;
        job.passed = false;
        job.good = 0;
        job.gathered = {};
        if (!plan_.Inline())
            job.done =
                ThreadPool::Shared().Submit([this, &job] { job.Parse(keyLength_, !passGathers_); });
        return true;
    }

    // The sequential pass over the window's numbers: the running position before
    // every group, a whole group at a time where no number in it wraps past the
    // key's end, number by number elsewhere; and the first number outside the key.
    // Then a worker gathers the key bytes. With few workers the pass gathers them
    // itself, number by number: the calling thread is then one core of few, and
    // the workers are busy enough parsing.
    void PassWindow(DecodeWindow& job) {
        if (job.skip) {
            job.passed = true;
            return;
        }
        // Chunks read meanwhile get their parse started before this thread waits.
        if (positional_)
            CutChunks(*positional_);
        if (!plan_.Inline())
            job.done.Wait();
        else
            job.Parse(keyLength_, false);
        job.passed = true;
        if (job.header) {
            if (job.headerAlone) {
                passEnded_ = true;
                return;
            }
            e_ = job.headerValue;
        }
        const std::int32_t* const values = job.values.get();
        const std::uint8_t* const keyBytes = key_.bytes.data();
        const std::int64_t length = keyLength_;
        std::int64_t e = e_;
        job.good = job.tokens;
        if (passGathers_) {
            const std::size_t j =
                KeyBytesFor(values, 0, job.tokens, keyBytes, length, job.bytes.get(), e);
            if (j < job.tokens) {
                job.good = j;
                job.failE = e;
                passEnded_ = true;
            }
            e_ = e;
            if (job.zeroAt || job.last)
                passEnded_ = true;
            return;
        }
        const std::size_t groups = job.groupSummaries.size();
        job.groupStarts.resize(groups);
        const DecodeWindow::GroupSummary* const summaries = job.groupSummaries.data();
        // The numbers of a group that wraps are read here, where a worker wrote
        // them: a few cache misses each, unless they are brought in while the
        // groups before are passed. Which groups wrap, the running position tells
        // well enough, taken round the key where it passes the end.
        std::int64_t aheadSum = 0; // of the groups from g up to the one to fetch
        for (std::size_t k = 0; k < std::min(groups, PrefetchGroups); ++k)
            aheadSum += summaries[k].sum;
        for (std::size_t g = 0; g < groups; ++g) {
            if (const std::size_t ahead = g + PrefetchGroups; ahead < groups) {
                std::int64_t there = e + aheadSum;
                if (there > length && length > 0)
                    there %= length;
                if (there + summaries[ahead].sum > length - PrefetchSlack)
                    for (std::size_t line = 0; line < GroupSize * sizeof(std::int32_t); line += 64)
                        PrefetchForRead(reinterpret_cast<const char*>(values + ahead * GroupSize) +
                                        line);
                aheadSum += summaries[ahead].sum;
            }
            aheadSum -= summaries[g].sum;
            job.groupStarts[g] = e;
            const std::size_t from = g * GroupSize;
            // With every number in 0 ... L - 1, the positions grow from the first
            // to the last: all lie inside the key, none past its end, when those two do.
            const DecodeWindow::GroupSummary& group = job.groupSummaries[g];
            const std::int64_t end = e + group.sum;
            if (group.plain && e + group.first >= 0 && end <= length) [[likely]] {
                e = end;
                continue;
            }
            // Its bytes are gathered with the others.
            const std::size_t to = std::min(job.tokens, from + GroupSize);
            const std::size_t j = PositionsThrough(values, from, to, length, e);
            if (j < to) {
                job.good = j;
                job.failE = e;
                passEnded_ = true;
                break;
            }
        }
        e_ = e;
        if (job.zeroAt || job.last)
            passEnded_ = true;
        job.gathered = ThreadPool::Shared().Submit(
            [this, &job] { job.Gather(key_.bytes.data(), keyLength_); });
    }

    // Writes the window's bytes with their reports; false when decoding ends in it.
    bool WriteWindow(const DecodeWindow& job) {
        if (job.skip)
            return true;
        if (job.header && job.headerAlone)
            RaiseNoSpace();
        const std::uint32_t* const afters = job.afters.get();
        const std::uint8_t* const out = job.bytes.get();
        std::size_t written = 0;
        for (std::size_t j = 0; j < job.tokens;) {
            const std::size_t from = j;
            // The stretch up to the next report: a stride's worth of bytes, or the
            // first number whose read point reaches the next percentage.
            std::size_t to = std::min(job.tokens, j + (ProgressStride - sinceReport_));
            bool report = to - j == ProgressStride - sinceReport_;
            if (reportAt_ != std::numeric_limits<std::int64_t>::max()) {
                const std::int64_t threshold =
                    reportAt_ - job.origin + static_cast<std::int64_t>(job.carry);
                // Mostly the stretch ends before the next percentage: one look at
                // its last number tells, without a search through numbers a
                // worker wrote.
                const std::uint32_t* reaching =
                    threshold <= 0 ? afters + j
                    : afters[to - 1] < static_cast<std::uint64_t>(threshold)
                        ? afters + to
                        : std::lower_bound(afters + j, afters + to,
                                           static_cast<std::uint64_t>(threshold),
                                           [](std::uint32_t a, std::uint64_t t) { return a < t; });
                if (reaching < afters + to) {
                    to = static_cast<std::size_t>(reaching - afters) + 1;
                    report = true;
                }
            }
            if (to == job.tokens && ForceLastReport(job))
                report = true;
            if (job.good < to) {
                const std::int32_t f = job.values[job.good];
                const std::int64_t sum = job.failE + f;
                output_.WriteStable(out + written, job.good - written);
                RaiseOutsideKey(job.StreamOffset(job.TokenStart(job.good)), f,
                                sum > key_.KeyLength ? f : sum, key_.KeyLength);
            }
            j = to;
            sinceReport_ += to - from;
            if (report) {
                output_.WriteStable(out + written, to - written);
                written = to;
                const std::int64_t readPoint = job.StreamOffset(afters[to - 1]);
                Report(readPoint);
                sinceReport_ = 0;
                reportAt_ = reports_.After(readPoint);
            }
        }
        if (job.tokens > written)
            output_.WriteStable(out + written, job.tokens - written);
        if (job.zeroAt)
            RaiseByteZero(job.StreamOffset(*job.zeroAt));
        return !job.last;
    }

    // A stream of unknown size, or one that ended elsewhere than announced, gets a
    // report after its last number; the percentages alone would not show the end.
    bool ForceLastReport(const DecodeWindow& job) const {
        return job.last && (inputSize_ < 0 || read_ != inputSize_);
    }

    void Report(std::int64_t readPoint) {
        if (inputSize_ < 0)
            progress_.ShowProcessed(readPoint);
        else if (readPoint >= inputSize_)
            progress_.ShowPercent(100);
        else
            progress_.ShowPercent(DecoderPercent(inputSize_ - readPoint, inputSize_));
        progress_.PumpEvents();
    }

    const KeyBuffer& key_;
    // Workers start before a bad length is reported: they never read past the key.
    const std::int64_t keyLength_;
    const std::int64_t inputSize_;
    OutputSink& output_;
    ProgressSink& progress_;
    DecoderReportPoints reports_;
    std::int64_t reportAt_ = 0; // the first number always reports
    std::size_t sinceReport_ = 0;
    const RunPlan plan_;
    const bool passGathers_;
    const std::size_t inFlight_;
    const std::size_t window_;
    StreamReader reader_;
    // Reading at offsets: the source, the next chunk's offset, the windows at the
    // queue's front that have their text, and a failure met on the way.
    const PositionalInput* positional_ = nullptr;
    std::int64_t planned_ = 0;
    std::size_t prepared_ = 0;
    std::exception_ptr readFailure_;
    bool finished_ = false;
    bool headerSeen_ = false;
    std::int64_t read_ = 0;
    std::vector<std::uint8_t> carry_;
    std::int64_t carryOrigin_ = 0;
    std::int64_t e_ = 0;     // the pass's running position
    bool passEnded_ = false; // the pass has met the window where decoding ends
    WindowQueue<DecodeWindow> jobs_;
};

} // namespace

std::int32_t CipherTokenValue(const std::uint8_t* begin, const std::uint8_t* end) {
    while (begin < end && IsLeadingWhiteSpace(*begin))
        ++begin;
    bool negative = false;
    if (begin < end && (*begin == '+' || *begin == '-'))
        negative = *begin++ == '-';
    std::uint32_t value = 0; // wraps modulo 2^32, as the conversion does
    for (; begin < end && IsDigit(*begin); ++begin)
        value = value * 10u + static_cast<std::uint32_t>(*begin - '0');
    if (negative)
        value = 0u - value;
    return static_cast<std::int32_t>(value);
}

void DecodeStream(const KeyBuffer& key, InputSource& input, std::int64_t inputSize,
                  OutputSink& output, ProgressSink& progress, const EngineOptions& options) {
    StreamDecoder decoder(key, inputSize, output, progress, options);
    decoder.Run(input);
}

void DecodeCipherText(const KeyBuffer& key, std::span<const std::uint8_t> cipherText,
                      OutputSink& output, ProgressSink& progress) {
    SpanSource source(cipherText);
    DecodeStream(key, source, static_cast<std::int64_t>(cipherText.size()), output, progress);
}
