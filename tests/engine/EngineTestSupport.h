#pragma once
// Small fixtures shared by the engine tests: keys made from byte lists, sinks
// that record what the engine hands them.
#include "engine/KeyFile.h"
#include "engine/Sinks.h"
#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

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
