#pragma once
// Shared pieces of the fuzz targets: a check that crashes (so the fuzzer keeps the
// input), a sink that collects the engine's output, and a progress sink that
// insists on percentages that stay in 0 ... 100 and never go back.
#include "engine/Sinks.h"
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

[[noreturn]] inline void FuzzFailure(const char* what, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: check failed: %s\n", file, line, what);
    std::abort();
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzFailure(#condition, __FILE__, __LINE__);                                           \
    } while (0)

class StringSink : public OutputSink {
public:
    void Write(const void* bytes, std::size_t count) override {
        text.append(static_cast<const char*>(bytes), count);
    }
    std::string text;
};

class MonotonicProgress : public ProgressSink {
public:
    void ShowPercent(int percent) override {
        FUZZ_CHECK(percent >= 0 && percent <= 100);
        FUZZ_CHECK(percent >= last);
        last = percent;
    }
    void PumpEvents() override {}
    int last = 0;
};

// A small generator for keys and choices derived from the input; deterministic,
// so a saved input reproduces its run.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t state_;
};

// Reads little-endian fields off the front of the fuzzer's input.
class InputCursor {
public:
    InputCursor(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return size_ > 0 ? (--size_, *data_++) : 0; }
    std::uint32_t Word() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= std::uint32_t{Byte()} << (8 * i);
        return value;
    }
    const std::uint8_t* Rest() const { return data_; }
    std::size_t RestSize() const { return size_; }

private:
    const std::uint8_t* data_;
    std::size_t size_;
};
