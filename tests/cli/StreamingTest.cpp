#include "tests/cli/CliHarness.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Large enough for several of the engine's input windows, in both directions.
constexpr std::size_t LargeInput = 3 << 20;

class CliStreamingTest : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        WriteKey("k", RandomBytes(231072, 7)); // every byte value occurs
        plain_ = RandomBytes(LargeInput, 8);
        Write("plain", plain_);
        // The reference: the sequential engine over the named file.
        const CliResult reference =
            Run({"encrypt", "-k", "k", "-s", "77", "--threads", "1", "plain", "cipher"});
        ASSERT_EQ(reference.exitCode, 0) << reference.err;
        cipher_ = Read("cipher");
    }

    std::string plain_;
    std::string cipher_;
};

// Any thread count gives the same text, and the streams in and out carry it whole.
TEST_F(CliStreamingTest, StreamsGiveSameTextOnAnyThreadCount) {
    for (const std::vector<std::string>& threads :
         {std::vector<std::string>{"--threads", "1"}, {"--threads=2"}, {}}) {
        SCOPED_TRACE(threads.empty() ? "default" : threads.back());
        std::vector<std::string> encrypt{"encrypt", "-k", "k", "-s", "77", "-", "-"};
        std::vector<std::string> decrypt{"decrypt", "-k", "k", "-", "-"};
        encrypt.insert(encrypt.begin() + 1, threads.begin(), threads.end());
        decrypt.insert(decrypt.begin() + 1, threads.begin(), threads.end());

        const CliResult encrypted = Run(CliRun{encrypt, plain_});
        ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
        EXPECT_TRUE(encrypted.out == cipher_) << "not the sequential engine's text";

        const CliResult decrypted = Run(CliRun{decrypt, cipher_});
        ASSERT_EQ(decrypted.exitCode, 0) << decrypted.err;
        EXPECT_TRUE(decrypted.out == plain_) << "the round trip changed the bytes";
    }
}

// Into a named file the workers put each window's text at its offset, after the
// header the tool wrote first: still the same text, read from a file or a pipe,
// and the file ends where the text does.
TEST_F(CliStreamingTest, FilesGiveSameTextOnAnyThreadCount) {
    for (const char* threads : {"2", "3", "8"})
        for (const bool fromPipe : {false, true}) {
            SCOPED_TRACE(std::string(threads) + " threads" + (fromPipe ? ", from a pipe" : ""));
            const CliResult encrypted =
                Run(CliRun{{"encrypt", "-f", "--threads", threads, "-k", "k", "-s", "77",
                            fromPipe ? "-" : "plain", "placed"},
                           fromPipe ? std::optional<std::string>(plain_) : std::nullopt});
            ASSERT_EQ(encrypted.exitCode, 0) << encrypted.err;
            EXPECT_TRUE(Read("placed") == cipher_)
                << Read("placed").size() << " bytes instead of " << cipher_.size();
        }
}

// A named pipe fed while the tool reads it, far beyond the pipe's own buffer.
TEST_F(CliStreamingTest, NamedPipeIsReadInWindowsToItsEnd) {
    ASSERT_EQ(::mkfifo(PathOf("pipe").c_str(), 0600), 0);
    for (const std::string direction : {"encrypt", "decrypt"}) {
        SCOPED_TRACE(direction);
        const bool encrypt = direction == "encrypt";
        // A writer before the tool starts, so that the pipe is not taken as unwritten.
        const int writer = ::open(PathOf("pipe").c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        std::vector<std::string> args{direction, "-k", "k", "pipe", "out", "--force"};
        if (encrypt)
            args.insert(args.end(), {"-s", "77"});
        CliRun run{args};
        run.whileRunning = [&](pid_t) {
            const std::string& bytes = encrypt ? plain_ : cipher_;
            for (std::size_t done = 0; done < bytes.size();) {
                const ssize_t wrote = ::write(writer, bytes.data() + done, bytes.size() - done);
                ASSERT_GT(wrote, 0);
                done += static_cast<std::size_t>(wrote);
            }
            ::close(writer);
        };
        const CliResult result = Run(run);
        ASSERT_EQ(result.exitCode, 0) << result.err;
        EXPECT_TRUE(Read("out") == (encrypt ? cipher_ : plain_));
    }
}

struct MidStreamFailure {
    const char* name;
    std::vector<std::string> threads;
};

class CliMidStreamFailureTest : public CliStreamingTest,
                                public ::testing::WithParamInterface<MidStreamFailure> {};

// A failure in the middle of a stream leaves exactly the text of everything before
// it on standard output: for encryption a byte the key lacks, for decryption a
// number beyond the key.
TEST_P(CliMidStreamFailureTest, LeavesExactPrefix) {
    const std::vector<std::string>& threads = GetParam().threads;
    // A key of zeros cannot give the 1 far beyond the first windows.
    WriteKey("zeros", std::string(1000, '\0'));
    const std::size_t failingByte = 2 * LargeInput / 3;
    std::string bad(LargeInput, '\0');
    bad[failingByte] = 1;
    Write("good", bad.substr(0, failingByte));
    const CliResult good =
        Run({"encrypt", "-k", "zeros", "-s", "77", "--threads", "1", "good", "-"});
    ASSERT_EQ(good.exitCode, 0) << good.err;

    std::vector<std::string> encrypt{"encrypt", "-k", "zeros", "-s", "77", "-", "-"};
    encrypt.insert(encrypt.begin() + 1, threads.begin(), threads.end());
    const CliResult encrypted = Run(CliRun{encrypt, bad});
    EXPECT_EQ(encrypted.exitCode, 1);
    EXPECT_EQ(LineCount(encrypted.err), 1u) << encrypted.err;
    EXPECT_TRUE(encrypted.out == good.out)
        << encrypted.out.size() << " bytes instead of " << good.out.size();

    // The same in reverse: a number past the key's end two thirds of the way in.
    std::string cipher = cipher_;
    const std::size_t cut = cipher.find(' ', 2 * cipher.size() / 3) + 1;
    cipher.insert(cut, "999999 ");
    Write("head", cipher.substr(0, cut));
    const CliResult head = Run({"decrypt", "-k", "k", "--threads", "1", "head", "-"});
    ASSERT_EQ(head.exitCode, 0) << head.err;

    std::vector<std::string> decrypt{"decrypt", "-k", "k", "-", "-"};
    decrypt.insert(decrypt.begin() + 1, threads.begin(), threads.end());
    const CliResult decrypted = Run(CliRun{decrypt, cipher});
    EXPECT_EQ(decrypted.exitCode, 1);
    EXPECT_EQ(LineCount(decrypted.err), 1u) << decrypted.err;
    EXPECT_TRUE(decrypted.out == head.out)
        << decrypted.out.size() << " bytes instead of " << head.out.size();
}

INSTANTIATE_TEST_SUITE_P(, CliMidStreamFailureTest,
                         ::testing::Values(MidStreamFailure{"OneThread", {"--threads", "1"}},
                                           MidStreamFailure{"TwoThreads", {"--threads", "2"}},
                                           MidStreamFailure{"AllThreads", {}}),
                         [](const auto& test) { return std::string(test.param.name); });

// A stream has no size to take a share of: the progress line counts bytes instead.
TEST_F(CliStreamingTest, ProgressOfAStreamCountsBytes) {
    CliRun run{{"encrypt", "-k", "k", "-", "out"}, plain_};
    run.standardErrorOnTerminal = true;
    const CliResult result = Run(run);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_NE(result.err.find("\rencrypting standard input  "), std::string::npos) << result.err;
    EXPECT_NE(result.err.find(" MiB"), std::string::npos) << result.err;
    EXPECT_EQ(result.err.find('%'), std::string::npos) << result.err;
}

} // namespace
