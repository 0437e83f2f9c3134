#pragma once
#include <cstdint>
#include <functional>

// The program's linear congruential generator: 64-bit state, reseeded from the
// clock (whole seconds) before every start number. It draws start numbers only;
// key bytes come from SecureRandom.
class RandomSource {
public:
    // Seconds since 1970-01-01 UTC. Injectable so tests can hold or move the clock.
    using Clock = std::function<std::int64_t()>;

    RandomSource();
    explicit RandomSource(Clock clock);

    void Seed(std::uint32_t seed);
    void SeedFromClock();
    std::int32_t Next();           // 0 ... 2147483647
    std::int32_t NewStartNumber(); // 0 ... StartNumberLimit - 1

    void SetClock(Clock clock);
    std::uint32_t LowWord() const { return static_cast<std::uint32_t>(state_); }
    std::uint32_t HighWord() const { return static_cast<std::uint32_t>(state_ >> 32); }

private:
    std::uint64_t state_ = 0;
    Clock clock_;
};

std::int64_t SystemClockSeconds();

// The program's one instance, living as long as the program.
RandomSource& ProgramRandomSource();
