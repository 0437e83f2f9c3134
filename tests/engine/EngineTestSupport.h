#pragma once
// Small fixtures shared by the engine tests: keys made from byte lists, sinks
// that record what the engine hands them.
#include "engine/KeyFile.h"
#include "engine/Sinks.h"
#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

// Whether the stream tests also cut their inputs into windows of a few bytes.
// Not on Windows: its tests run under wine, where every wake-up of a worker is a
// round trip to wineserver, and such windows (thousands a case) took most of the
// ten minutes the suite ran there. What they test is the engine's bookkeeping at
// window edges, the same code on every system, which the native builds run.
#ifdef _WIN32
inline constexpr bool TinyWindowsToo = false;
#else
inline constexpr bool TinyWindowsToo = true;
#endif

inline std::unique_ptr<KeyBuffer> MakeKey(const std::vector<std::uint8_t>& bytes) {
    auto key = std::make_unique<KeyBuffer>();
    std::copy(bytes.begin(), bytes.end(), key->bytes.begin());
    key->KeyLength = static_cast<std::int32_t>(bytes.size());
    return key;
}

// The key of the worked examples: 10, 20, ..., 80 at positions 0 ... 7.
inline std::unique_ptr<KeyBuffer> ExampleKey() {
    return MakeKey({10, 20, 30, 40, 50, 60, 70, 80});
}

// `length` key bytes drawn from 0 ... alphabet - 1. The bytes beyond the key are
// filled too, so that reading them would show.
inline std::unique_ptr<KeyBuffer> RandomKey(std::int32_t length, int alphabet, std::mt19937& rng) {
    auto key = std::make_unique<KeyBuffer>();
    std::uniform_int_distribution<int> byte(0, alphabet - 1);
    for (auto& b : key->bytes)
        b = static_cast<std::uint8_t>(byte(rng));
    key->KeyLength = length;
    return key;
}

inline std::vector<std::uint8_t> RandomBytes(std::size_t count, int alphabet, std::mt19937& rng) {
    std::vector<std::uint8_t> bytes(count);
    std::uniform_int_distribution<int> byte(0, alphabet - 1);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(byte(rng));
    return bytes;
}

inline std::vector<std::uint8_t> Bytes(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

class StringOutput : public OutputSink {
public:
    void Write(const void* bytes, std::size_t count) override {
        text.append(static_cast<const char*>(bytes), count);
        ++writes;
    }
    std::string text;
    int writes = 0;
};

// A StringOutput that also takes bytes at offsets, as a regular file does: what
// the engine places and what it hands over in order end up in one text. With
// `failFrom` set, a placed range that reaches past it puts the bytes before it and
// raises, as a full disk does; with `failInOrderToo`, so does a write in order.
class PlacedStringOutput : public StringOutput, private PlacedOutput {
public:
    PlacedOutput* Placed() override { return this; }
    void Write(const void* bytes, std::size_t count) override {
        if (failInOrderToo && failFrom)
            Put(bytes, count, text.size());
        else
            StringOutput::Write(bytes, count);
    }
    std::optional<std::size_t> failFrom;
    bool failInOrderToo = false;
    int placed = 0;
    int ends = 0;

private:
    std::uint64_t BeginPlacing() override { return text.size(); }
    void WriteAt(const void* bytes, std::size_t count, std::uint64_t offset) override {
        std::lock_guard lock(mutex_);
        ++placed;
        Put(bytes, count, offset);
    }
    void Put(const void* bytes, std::size_t count, std::uint64_t offset) {
        const auto at = static_cast<std::size_t>(offset);
        const std::size_t fits =
            failFrom ? std::min(count, *failFrom > at ? *failFrom - at : 0) : count;
        if (text.size() < at + fits)
            text.resize(at + fits, '\0');
        text.replace(at, fits, static_cast<const char*>(bytes), fits);
        if (fits < count)
            throw std::runtime_error("no space left at " + std::to_string(at + fits));
    }
    void SetEnd(std::uint64_t size) override {
        ++ends;
        text.resize(static_cast<std::size_t>(size), '\0');
    }
    std::mutex mutex_;
};

// Cancels (raises from PumpEvents) at its `cancelAt`-th report.
class CancellingProgress : public ProgressSink {
public:
    explicit CancellingProgress(std::optional<int> cancelAt) : cancelAt_(cancelAt) {}
    void ShowPercent(int) override {}
    void PumpEvents() override {
        if (cancelAt_ && ++pumps_ == *cancelAt_)
            throw std::runtime_error("cancelled");
    }

private:
    std::optional<int> cancelAt_;
    int pumps_ = 0;
};

// Records each ShowPercent with how much output had been handed over by then, and
// checks that every PumpEvents follows a ShowPercent.
class RecordingProgress : public ProgressSink {
public:
    struct Report {
        int percent;
        std::size_t outputSize;
    };
    explicit RecordingProgress(const StringOutput& output) : output_(output) {}
    void ShowPercent(int percent) override {
        reports.push_back({percent, output_.text.size()});
        ++shown;
    }
    void PumpEvents() override {
        if (shown != pumped + 1)
            pumpedOutOfOrder = true;
        ++pumped;
    }
    std::vector<Report> reports;
    int shown = 0;
    int pumped = 0;
    bool pumpedOutOfOrder = false;

private:
    const StringOutput& output_;
};
