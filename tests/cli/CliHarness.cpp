/*
 * Runs the command-line tool in a new folder for each test and hands back its exit code and what
 * it printed. SetUp makes two temporary folders: the tool runs in one, which tests fill and
 * inspect by bare name, and the other holds the captured streams, so that captures never appear
 * among the entries a test compares. Run chooses the capture paths, leaves the process to Launch,
 * and then reads back whatever Launch left in files. The free functions build keys and byte
 * strings for the tests.
 */
#include "tests/cli/CliHarness.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace {

// A new, empty folder under the system's temporary folder.
std::string MakeFolder(const std::string& prefix) {
    std::random_device seed;
    std::mt19937_64 generator(seed());
    const std::filesystem::path temporary = std::filesystem::temp_directory_path();
    // A folder that already exists makes create_directory return false without an error, so
    // another number is drawn. A real error ends the loop, which would otherwise go on for ever.
    for (;;) {
        const std::filesystem::path path =
            temporary / (prefix + std::to_string(generator() % 1000000000));
        std::error_code error;
        if (std::filesystem::create_directory(path, error))
            return path.string();
        if (error) {
            ADD_FAILURE() << "cannot create " << path << ": " << error.message();
            return path.string();
        }
    }
}

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Names inside the tests are UTF-8, whatever the system's own encoding of paths.
std::filesystem::path Native(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

} // namespace

void CliTest::SetUp() {
    work_ = MakeFolder("zandrel-cli-work.");
    captures_ = MakeFolder("zandrel-cli-io.");
}

void CliTest::TearDown() {
    std::error_code ignored;
    std::filesystem::remove_all(work_, ignored);
    std::filesystem::remove_all(captures_, ignored);
}

std::string CliTest::PathOf(const std::string& name) const {
    return work_ + "/" + name;
}

CliResult CliTest::Run(std::vector<std::string> args) {
    return Run(CliRun{std::move(args)});
}

CliResult CliTest::Run(const CliRun& run) {
    // A named output file lies in the working folder and must exist before the run, because Launch
    // opens it without creating it.
    const std::string outPath =
        run.standardOutputFile.empty() ? captures_ + "/out" : PathOf(run.standardOutputFile);
    const std::string errPath = captures_ + "/err";
    CliResult result = Launch(run, outPath, errPath);
    // Only a plain capture is read from the file. A closed output leaves none, and text from a
    // terminal or a pipe was already collected by Launch.
    if (run.standardOutputFile.empty() && !run.standardOutputClosed &&
        !run.standardOutputOnTerminal && !run.nonBlockingStreams)
        result.out = Slurp(outPath);
    if (!run.standardErrorOnTerminal)
        result.err = Slurp(errPath);
    return result;
}

void CliTest::Write(const std::string& name, const std::string& bytes) {
    std::ofstream out(Native(PathOf(name)), std::ios::binary | std::ios::trunc);
    out << bytes;
    ASSERT_TRUE(out.good());
}

std::string CliTest::Read(const std::string& name) const {
    return Slurp(Native(PathOf(name)));
}

bool CliTest::Exists(const std::string& name) const {
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing.
    return std::filesystem::exists(std::filesystem::symlink_status(Native(PathOf(name)), error));
}

void CliTest::CreateFolder(const std::string& name) {
    ASSERT_TRUE(std::filesystem::create_directory(Native(PathOf(name))));
}

std::vector<std::string> CliTest::Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(work_)) {
        const std::u8string name = entry.path().filename().u8string();
        names.emplace_back(name.begin(), name.end());
    }
    // The iteration order is unspecified, and tests compare whole lists from before and after a
    // run.
    std::sort(names.begin(), names.end());
    return names;
}

void CliTest::WriteKeyFile(const std::string& name, std::int32_t length,
                           const std::string& keyBytes) {
    std::string file(4, '\0');
    // The unsigned value keeps the bits of a negative length: -1 becomes four bytes 0xFF. The
    // lowest byte goes first, so 8 is written as 8, 0, 0, 0.
    auto value = static_cast<std::uint32_t>(length);
    for (int i = 0; i < 4; ++i)
        file[i] = static_cast<char>(value >> (8 * i));
    Write(name, file + keyBytes);
}

void CliTest::WriteKey(const std::string& name, const std::string& keyBytes) {
    WriteKeyFile(name, static_cast<std::int32_t>(keyBytes.size()), keyBytes);
}

std::string Bytes(std::initializer_list<int> values) {
    std::string bytes;
    for (int value : values)
        bytes.push_back(static_cast<char>(value));
    return bytes;
}

// The same seed gives the same bytes on every platform, since the standard fixes the output of
// mt19937.
std::string RandomBytes(std::size_t count, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator());
    return bytes;
}

std::string ExampleKey() {
    return Bytes({10, 20, 30, 40, 50, 60, 70, 80});
}

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}
