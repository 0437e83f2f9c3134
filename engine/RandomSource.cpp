#include "engine/RandomSource.h"
#include "engine/Limits.h"
#include <chrono>
#include <utility>

namespace {
// Seeding steps the low word alone with the 32-bit multiplier; drawing steps the
// whole state with M, whose words hold the two 16-bit halves of that multiplier.
constexpr std::uint32_t SeedMultiplier = 0x015A4E35u;
constexpr std::uint64_t StepMultiplier = 0x0000015A00004E35ull;
constexpr std::uint32_t OutputMask = 0x7FFFFFFFu;
} // namespace

std::int64_t SystemClockSeconds() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

RandomSource::RandomSource() : clock_(SystemClockSeconds) {}

RandomSource::RandomSource(Clock clock) : clock_(std::move(clock)) {}

void RandomSource::SetClock(Clock clock) {
    clock_ = std::move(clock);
}

void RandomSource::Seed(std::uint32_t seed) {
    const std::uint32_t low = seed * SeedMultiplier + 1u; // wraps modulo 2^32
    state_ = low;                                         // high word 0
}

void RandomSource::SeedFromClock() {
    // The conversion keeps the clock reading modulo 2^32.
    Seed(static_cast<std::uint32_t>(clock_()));
}

std::int32_t RandomSource::Next() {
    state_ = state_ * StepMultiplier + 1u; // wraps modulo 2^64
    return static_cast<std::int32_t>(HighWord() & OutputMask);
}

std::int32_t RandomSource::NewStartNumber() {
    SeedFromClock();
    return Next() % StartNumberLimit;
}

RandomSource& ProgramRandomSource() {
    static RandomSource source;
    return source;
}
