#include "tests/cli/CliHarness.h"
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

std::string ReadWhole(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The key of eight bytes 10 ... 80 from the start offset 6: 80 is met after one
// step, 30 after passing over the end of the key, 40 at once.
TEST_F(CliTest, EncryptsAndDecryptsTheWorkedExampleExactly) {
    WriteKey("k", ExampleKey());
    Write("in", Bytes({80, 30, 40}));

    CliResult encrypted = Run({"encrypt", "-k", "k", "-s", "6", "in", "cipher.txt"});
    ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out + encrypted.err, ""); // no progress off a terminal
    EXPECT_EQ(Read("cipher.txt"), "6 1 2 0 ");

    CliResult decrypted = Run({"decrypt", "--key", "k", "cipher.txt", "back"});
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out + decrypted.err, "");
    EXPECT_EQ(Read("back"), Bytes({80, 30, 40}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"back", "cipher.txt", "in", "k"}));
}

// The system reports a size of 0 for the files it makes up as they are read: they
// are read to their end, as a stream is, not taken for empty.
TEST_F(CliTest, FilesOfSizeZeroInProcAreReadToTheirEnd) {
    ASSERT_EQ(Run({"keygen", "k"}).exitCode, 0);
    const struct {
        const char* path;
        std::string begins; // what the tool reads there, as far as the test knows it
    } files[] = {
        {"/proc/version", ReadWhole("/proc/version")},
        {"/proc/self/status", "Name:\tzandrel-cli\n"},
    };
    for (const auto& file : files) {
        SCOPED_TRACE(file.path);
        std::filesystem::remove(PathOf("cipher"));
        std::filesystem::remove(PathOf("back"));
        const CliResult encrypted = Run({"encrypt", "-k", "k", file.path, "cipher"});
        ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
        const CliResult decrypted = Run({"decrypt", "-k", "k", "cipher", "back"});
        ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
        EXPECT_TRUE(Read("back").starts_with(file.begins)) << Read("back");
        EXPECT_TRUE(Read("back").ends_with("\n")) << Read("back");
    }
}

TEST_F(CliTest, DashMeansTheStandardStreams) {
    WriteKey("k", ExampleKey());

    CliResult encrypted =
        Run(CliRun{{"encrypt", "-k", "k", "--start=6", "-", "-"}, Bytes({80, 30, 40})});
    ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
    EXPECT_EQ(encrypted.out, "6 1 2 0 ");

    CliResult decrypted = Run(CliRun{{"decrypt", "-kk", "-", "-"}, "5 4 "});
    ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
    EXPECT_EQ(decrypted.out, Bytes({50}));
    EXPECT_EQ(Entries(), (std::vector<std::string>{"k"}));
}

// Standard input is whatever the user made it; a device there (here /dev/null) is
// read like any stream, though a device named as INPUT is refused.
TEST_F(CliTest, StandardInputFromADeviceIsRead) {
    WriteKey("k", ExampleKey());

    CliResult encrypted = Run({"encrypt", "-k", "k", "-s", "6", "-", "out"});

    ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
    EXPECT_EQ(Read("out"), "6 ");
}

// A named pipe some program writes to is read to its end, however long it takes.
TEST_F(CliTest, NamedPipeWithAWriterIsReadToItsEnd) {
    WriteKey("k", ExampleKey());
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    // The writer: open for reading and writing, a FIFO opens at once on Linux.
    int writer = ::open(PathOf("pipe").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    const std::string plain = Bytes({80, 30, 40});
    ASSERT_EQ(::write(writer, plain.data(), plain.size()), static_cast<ssize_t>(plain.size()));

    CliRun run{{"encrypt", "-k", "k", "-s", "6", "pipe", "out"}};
    run.whileRunning = [&](pid_t pid) {
        // Ends the input once the tool has the pipe open, and not before.
        const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool open = false;
        while (!open && std::chrono::steady_clock::now() < deadline) {
            std::error_code error;
            for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
                std::error_code linkError;
                open = open || std::filesystem::read_symlink(entry.path(), linkError) ==
                                   std::filesystem::path(PathOf("pipe"));
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::close(writer);
    };

    CliResult encrypted = Run(run);

    ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
    EXPECT_EQ(Read("out"), "6 1 2 0 ");
}

struct StartCase {
    std::string option;
    std::string header;
};

class StartNumberTest : public CliTest, public ::testing::WithParamInterface<StartCase> {};

// An empty input gives the header alone: the start number modulo 231072, with
// the start number's sign.
TEST_P(StartNumberTest, BecomesTheHeader) {
    WriteKey("k", ExampleKey());
    Write("empty", "");

    CliResult result = Run({"encrypt", "-k", "k", "-s", GetParam().option, "empty", "out"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(Read("out"), GetParam().header);
}

INSTANTIATE_TEST_SUITE_P(, StartNumberTest,
                         ::testing::Values(StartCase{"231001", "231001 "}, StartCase{"0", "0 "},
                                           StartCase{"-5", "-5 "}, StartCase{"+12", "12 "},
                                           StartCase{"  7", "7 "}, StartCase{"$10", "16 "},
                                           StartCase{"0X1f", "31 "}, StartCase{"0xFFFFFFFF", "-1 "},
                                           StartCase{"-231073", "-1 "},
                                           StartCase{"-2147483648", "-131552 "},
                                           StartCase{"0x80000000", "-131552 "}));

TEST_F(CliTest, WithoutStartNumberOneIsDrawn) {
    WriteKey("k", ExampleKey());
    Write("empty", "");

    CliResult result = Run({"encrypt", "-k", "k", "empty", "out"});

    ASSERT_EQ(result.exitCode, 0) << result.err;
    std::string header = Read("out");
    ASSERT_FALSE(header.empty());
    ASSERT_EQ(header.back(), ' ');
    ASSERT_EQ(header.find_first_not_of("0123456789"), header.size() - 1) << header;
    long start = std::strtol(header.c_str(), nullptr, 10);
    EXPECT_GE(start, 0);
    EXPECT_LE(start, 231000);
}

// Every byte value, a full random key, files and pipes, positive and negative
// start numbers: decryption gives the input back byte for byte.
TEST_F(CliTest, RoundTripsRandomDataWithAGeneratedKey) {
    ASSERT_EQ(Run({"keygen", "k"}).exitCode, 0);
    std::string data = RandomBytes(300000, 7);
    Write("data", data);

    for (const char* start : {"0", "115536", "231001", "-40000"}) {
        SCOPED_TRACE(start);
        CliResult encrypted = Run({"encrypt", "-k", "k", "-s", start, "--force", "data", "c"});
        ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
        EXPECT_EQ(encrypted.err, "");
        CliResult decrypted = Run({"decrypt", "-k", "k", "--force", "c", "back"});
        ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
        EXPECT_TRUE(Read("back") == data);
    }

    CliResult piped = Run(CliRun{{"encrypt", "-k", "k", "-", "-"}, data});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    CliResult back = Run(CliRun{{"decrypt", "-k", "k", "-", "-"}, piped.out});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    EXPECT_TRUE(back.out == data);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"back", "c", "data", "k"}));
}

} // namespace
