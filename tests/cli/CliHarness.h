#pragma once
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

// The tool's process, as the system numbers it.
using ProcessId = std::int64_t;

struct CliResult {
    int exitCode = -1; // -1 when the tool did not exit normally
    int signal = 0;    // the signal that ended it, if one did (POSIX only)
    std::string out;
    std::string err;
};

struct CliRun {
    explicit CliRun(std::vector<std::string> arguments,
                    std::optional<std::string> input = std::nullopt)
        : args(std::move(arguments)), standardInput(std::move(input)) {}

    std::vector<std::string> args;
    std::optional<std::string> standardInput; // through a pipe; the null device when unset
    std::string standardOutputFile;           // appended to instead of captured, when set
    bool standardOutputClosed = false;        // started with no standard output at all
    // Streams on one pseudo-terminal (POSIX). What the tool writes to it is captured
    // into err when standard error is on it, else into out.
    bool standardErrorOnTerminal = false;
    bool standardInputOnTerminal = false; // then standardInput is not used
    bool standardOutputOnTerminal = false;
    std::string typed; // written to the terminal as the tool starts
    // Standard input (a pipe, given standardInput) and standard output (then a pipe
    // too, captured into out) set non-blocking, as another program may hand them
    // over (POSIX). The input is written, and the output read, only once the tool
    // waits for them or has ended, so that it meets an empty input and a full output.
    bool nonBlockingStreams = false;
    // Called with the tool's process id while its standard input (a pipe, given
    // standardInput) is still open, so that it is still waiting for more.
    std::function<void(ProcessId)> whileRunning;
};

// Each test gets an empty working folder in which the tool runs; its files are
// addressed by bare names relative to it.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

public:
    CliResult Run(std::vector<std::string> args);
    CliResult Run(const CliRun& run);

    std::string PathOf(const std::string& name) const;
    void Write(const std::string& name, const std::string& bytes);
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void CreateFolder(const std::string& name);
    // The folder's entries, sorted: a leftover temporary file shows up here.
    std::vector<std::string> Entries() const;
    // Whether the process `pid` holds a file in the folder open for writing: its
    // staged output, whether that has a name yet or not.
    bool IsWritingIntoFolder(ProcessId pid) const;  // POSIX only
    unsigned ModeOf(const std::string& name) const; // POSIX only
    // Ends the tool's process at once, without letting it clean up.
    static void Kill(ProcessId pid);

    // A key file written by hand: the length field, then exactly these bytes.
    void WriteKey(const std::string& name, const std::string& keyBytes);
    // A key file with the length field `length` followed by `keyBytes`.
    void WriteKeyFile(const std::string& name, std::int32_t length, const std::string& keyBytes);

private:
    // The process side, one implementation for each system.
    CliResult Launch(const CliRun& run, const std::string& outPath, const std::string& errPath);

    std::string work_;
    std::string captures_;
};

std::string Bytes(std::initializer_list<int> values);
std::string RandomBytes(std::size_t count, unsigned seed);
// The key of the worked example: 8 bytes 10, 20, ..., 80.
std::string ExampleKey();
std::size_t LineCount(const std::string& text);
