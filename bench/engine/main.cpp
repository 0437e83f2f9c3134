// zandrel-bench-engine [--mib N] [--threads N] [--rounds N] [--window-kib N] [--warm-up-kib N]
// Encrypts N MiB of random bytes with a full random key and with a crafted key (one
// value only at the key's last position), decrypts the cipher text, and runs base64
// and base64 -d over the same bytes in the same rounds. Prints the best time of each
// and the ratios.
#include "engine/CipherStream.h"
#include "engine/internal/RunPlan.h"
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Counts the output without keeping it, so the timed runs do not pay for a growing buffer;
// decoding uses the count as its check.
class DiscardSink : public OutputSink {
public:
    void Write(const void*, std::size_t count) override { bytes += count; }
    std::size_t bytes = 0;
};

// Keeps the cipher text of the one untimed encryption, which every decryption round then reads.
class StringSink : public OutputSink {
public:
    void Write(const void* bytes, std::size_t count) override {
        text.append(static_cast<const char*>(bytes), count);
    }
    std::string text;
};

using Clock = std::chrono::steady_clock;

// Elapsed time, not processor time, so it covers worker threads and child processes alike.
template <typename F> double Seconds(F&& run) {
    const auto start = Clock::now();
    run();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void WriteFile(const std::filesystem::path& path, const void* bytes, std::size_t count) {
    std::ofstream out(path, std::ios::binary);
    out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(count));
}

// The time includes starting the shell and the command. A command that fails ends the benchmark,
// since its time would mean nothing.
double Shell(const std::string& command) {
    return Seconds([&] {
        if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "failed: %s\n", command.c_str());
            std::exit(1);
        }
    });
}

} // namespace

int main(int argc, char** argv) {
    std::size_t mib = 64;
    unsigned threads = 0;
    int rounds = 5;
    EngineOptions options;
    // Arguments are taken in pairs of name and value. An unknown name is skipped with its value, a
    // last name without a value is ignored, and a value that is no number counts as 0.
    for (int k = 1; k + 1 < argc; k += 2) {
        const std::string option = argv[k];
        const unsigned long value = std::strtoul(argv[k + 1], nullptr, 10);
        if (option == "--mib")
            mib = value;
        else if (option == "--threads")
            threads = static_cast<unsigned>(value);
        else if (option == "--rounds")
            rounds = static_cast<int>(value);
        else if (option == "--window-kib")
            options.windowBytes = value << 10;
        else if (option == "--warm-up-kib")
            options.warmUpBytes = value << 10;
    }

    // The fixed seed gives the same bytes on every run, so results can be compared. The input is
    // drawn before the key, so another --mib value also changes the key.
    std::mt19937_64 rng(42);
    std::vector<std::uint8_t> input(mib << 20);
    for (auto& b : input)
        b = static_cast<std::uint8_t>(rng());
    auto key = std::make_unique<KeyBuffer>();
    for (auto& b : key->bytes)
        b = static_cast<std::uint8_t>(rng());
    // Set before the copy below, so that the crafted key has the same length.
    key->KeyLength = KeySize;
    // The crafted key: 0xAB only at the last position.
    auto crafted = std::make_unique<KeyBuffer>(*key);
    // Each 0xAB becomes 0xAC first, or the value would turn up earlier in the key as well. About
    // one input byte in 256 has this value, some 262,144 in 64 MiB.
    for (auto& b : crafted->bytes)
        if (b == 0xAB)
            b = 0xAC;
    crafted->bytes[KeySize - 1] = 0xAB;

    options.threads = threads;
    NullProgressSink quiet;
    StringSink cipher;
    {
        SpanSource source(input);
        EncodeStream(*key, source, static_cast<std::int64_t>(input.size()), 0, cipher, quiet,
                     options);
        // EncodeStream writes no header, while DecodeStream is given no start offset and takes it
        // from the stream. This text stands in for the header of offset 0, and its two bytes count
        // in the printed cipher text size.
        cipher.text.insert(0, "0 ");
    }

    // The process id keeps benchmarks that run at the same time out of each other's folders.
    const auto folder = std::filesystem::temp_directory_path() /
                        ("zandrel-bench-engine-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto plainFile = folder / "plain.bin";
    const auto base64File = folder / "plain.b64";
    WriteFile(plainFile, input.data(), input.size());
    // Untimed preparation for the decoding rounds. With -w0 the text is one long line, so base64
    // -d has no line breaks to skip.
    Shell("base64 -w0 '" + plainFile.string() + "' > '" + base64File.string() + "'");

    const auto encode = [&](const KeyBuffer& withKey) {
        DiscardSink sink;
        SpanSource source(input);
        EncodeStream(withKey, source, static_cast<std::int64_t>(input.size()), 0, sink, quiet,
                     options);
    };
    // Only the length of the result is compared, not its bytes; a wrong length ends the benchmark
    // with status 1.
    const auto decode = [&] {
        DiscardSink sink;
        SpanSource source(
            {reinterpret_cast<const std::uint8_t*>(cipher.text.data()), cipher.text.size()});
        DecodeStream(*key, source, static_cast<std::int64_t>(cipher.text.size()), sink, quiet,
                     options);
        if (sink.bytes != input.size())
            std::exit(1);
    };

    // In the order the rounds run: base64, encrypt, base64 -d, decrypt, encrypt with the crafted
    // key. The start value lies above any real time, so the first round replaces it; with --rounds
    // 0 it would be printed.
    double best[5] = {1e9, 1e9, 1e9, 1e9, 1e9};
    // Each round runs all five, so a slow spell of the machine does not fall on one of them alone,
    // and the minimum drops the disturbed rounds.
    for (int round = 0; round < rounds; ++round) {
        best[0] = std::min(best[0], Shell("base64 '" + plainFile.string() + "' > /dev/null"));
        best[1] = std::min(best[1], Seconds([&] { encode(*key); }));
        best[2] = std::min(best[2], Shell("base64 -d '" + base64File.string() + "' > /dev/null"));
        best[3] = std::min(best[3], Seconds(decode));
        best[4] = std::min(best[4], Seconds([&] { encode(*crafted); }));
    }
    std::filesystem::remove_all(folder);

    // The worker count is what the engine plans for encoding with these options, not the --threads
    // value as given. The shifts by 10 turn bytes back into KiB.
    std::printf("engine benchmark: %zu MiB random bytes, cipher text %zu bytes, threads %u "
                "(hardware %u), windows of %zu KiB, warm-up %zu KiB, best of %d rounds\n",
                mib, cipher.text.size(), PlanRun(options, Direction::Encode).workers,
                std::thread::hardware_concurrency(), options.windowBytes >> 10,
                options.warmUpBytes >> 10, rounds);
    std::printf("%-28s %8.3f s\n", "base64", best[0]);
    // Above 1 means slower than base64: 0.30 s against 0.20 s prints 1.50. The base64 time
    // includes starting a process and reading a file, while the engine works from memory.
    std::printf("%-28s %8.3f s  %.2f x base64\n", "encrypt", best[1], best[1] / best[0]);
    std::printf("%-28s %8.3f s  %.2f x random key\n", "encrypt, crafted key", best[4],
                best[4] / best[1]);
    std::printf("%-28s %8.3f s\n", "base64 -d", best[2]);
    std::printf("%-28s %8.3f s  %.2f x base64 -d\n", "decrypt", best[3], best[3] / best[2]);
    return 0;
}
