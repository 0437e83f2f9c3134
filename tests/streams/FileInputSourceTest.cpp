/*
 * Exercises input read from files and pipes: reads in turn, reads at offsets, and whole encoding
 * and decoding runs. The fixture gives each test a folder of its own, where the tests write a
 * file, open it and often change its length behind the open input. The size taken at the start is
 * the bound throughout: bytes appended later are not read, and bytes lost later end in an error of
 * kind Shrunk. The engine tests collect the output in memory and compare it with cipher text made
 * from a key simple enough to follow by hand.
 */
#include "streams/FileInputSource.h"
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class FileInputSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time apart, and the test's name
        // does so for the tests within one process.
        folder_ = fs::temp_directory_path() /
                  ("zandrel-streams-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = (folder_ / name).string();
        // The stream is a temporary, destroyed at the end of the statement, so the bytes are
        // flushed and the file is closed before the path is returned. A file already there under
        // that name is replaced.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Everything the source gives, in reads of `chunk` bytes.
    static std::string ReadAll(InputSource& source, std::size_t chunk) {
        std::string all;
        std::vector<std::uint8_t> buffer(chunk);
        // A count of zero is the end of the input. `chunk` must be above zero, or the first read
        // would ask for nothing and the loop could not tell that from the end.
        while (std::size_t got = source.Read(buffer.data(), buffer.size()))
            all.append(reinterpret_cast<const char*>(buffer.data()), got);
        return all;
    }

    fs::path folder_;
};

TEST_F(FileInputSourceTest, AFileIsReadForItsSizeAtTheStart) {
    const std::string path = Write("in", "0123456789");
    RegularFileInput input(path);
    EXPECT_EQ(input.Size(), 10);
    std::ofstream(path, std::ios::binary | std::ios::app) << "appended";
    // Reads of 3 do not divide the 10 bytes: the fourth has one byte left within the size, and
    // would take in two appended ones if the bound were not kept.
    EXPECT_EQ(ReadAll(input.Source(), 3), "0123456789");
}

// The bytes read before the file was cut still count, and then the read fails with
// the position where the file ended.
TEST_F(FileInputSourceTest, ACutFileFailsAfterItsLastBytes) {
    const std::string path = Write("in", std::string(100, 'x'));
    RegularFileInput input(path);
    std::vector<std::uint8_t> buffer(30);
    ASSERT_EQ(input.Source().Read(buffer.data(), buffer.size()), 30u);
    // 30 of 100 bytes are read, so a cut at 40 leaves 10 ahead of the position. The next read
    // comes back short, and the one after it finds nothing although 60 bytes are still due.
    fs::resize_file(path, 40);
    EXPECT_EQ(input.Source().Read(buffer.data(), buffer.size()), 10u);
    try {
        input.Source().Read(buffer.data(), buffer.size());
        FAIL() << "a file cut short was read as if whole";
    } catch (const zsys::SystemError& error) {
        EXPECT_EQ(error.Kind(), zsys::ErrorKind::Shrunk);
        EXPECT_EQ(error.Position(), std::optional<std::uint64_t>(40));
        EXPECT_NE(error.Reason().find("40 of 100 bytes"), std::string::npos) << error.Reason();
    }
}

// Workers read a file at offsets: as far as its size at the start, without moving
// its position; a cut shows as a short read, then as the failure at the cut.
TEST_F(FileInputSourceTest, AFileIsReadAtOffsetsUpToItsSize) {
    const std::string path = Write("in", "0123456789");
    RegularFileInput input(path);
    const PositionalInput* positional = input.Source().Positional();
    ASSERT_NE(positional, nullptr);
    std::ofstream(path, std::ios::binary | std::ios::app) << "appended";
    std::vector<std::uint8_t> buffer(8);
    const auto read = [&](std::uint64_t offset) {
        // The buffer is shared by all calls and may still hold bytes of an earlier read, so the
        // string takes just the count that came back.
        const std::size_t got = positional->ReadAt(buffer, offset);
        return std::string(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    };
    // Offset 6 leaves 4 of the 8 bytes asked for. Offset 10 is the size itself, a plain end and no
    // failure.
    EXPECT_EQ(read(6), "6789");
    EXPECT_EQ(read(10), "");
    EXPECT_EQ(read(1), "12345678");
    EXPECT_EQ(ReadAll(input.Source(), 4), "0123456789"); // from the start still

    // Offset 7 is now the end of the file but still inside the size of 10 taken at the start. That
    // makes an empty read there a failure, unlike the one at offset 10 above.
    fs::resize_file(path, 7);
    EXPECT_EQ(read(5), "56");
    try {
        read(7);
        FAIL() << "a file cut short was read as if whole";
    } catch (const zsys::SystemError& error) {
        EXPECT_EQ(error.Kind(), zsys::ErrorKind::Shrunk);
        EXPECT_EQ(error.Position(), std::optional<std::uint64_t>(7));
    }
}

// Every byte value once, at its own position.
std::unique_ptr<KeyBuffer> CountingKey() {
    auto key = std::make_unique<KeyBuffer>();
    for (std::size_t k = 0; k < 256; ++k)
        key->bytes[k] = static_cast<std::uint8_t>(k);
    key->KeyLength = 256;
    return key;
}

class TextSink : public OutputSink {
public:
    void Write(const void* bytes, std::size_t count) override {
        text.append(static_cast<const char*>(bytes), count);
    }
    std::string text;
};

// Standard input may be a regular file that another program has read part of:
// its bytes from the position on are the input, whether the engine reads them in
// turn (one thread) or its workers read them at offsets.
TEST_F(FileInputSourceTest, AFileIsReadFromItsPosition) {
    const auto key = CountingKey();
    const std::string plain = "ABCDEFGHIJ";
    // The expected cipher text comes from bytes in memory, so the runs over files are compared
    // with a result that no FileInputSource had a part in.
    const auto encode = [&](std::span<const std::uint8_t> bytes) {
        TextSink cipher;
        NullProgressSink quiet;
        WriteCipherHeader(cipher, 5);
        EncodeBytes(*key, bytes, 5, cipher, quiet);
        return cipher.text;
    };
    const auto bytesOf = [](const std::string& text) {
        return std::vector<std::uint8_t>(text.begin(), text.end());
    };
    for (const std::size_t skipped : {std::size_t{0}, std::size_t{3}}) {
        const std::string rest = plain.substr(skipped);
        const std::string cipher = encode(bytesOf(rest));
        const std::string plainFile = Write("plain", plain);
        // With 3 bytes skipped, the source must not give the three # here, nor the ABC of the
        // plain file.
        const std::string cipherFile = Write("cipher", std::string(skipped, '#') + cipher);
        for (const unsigned threads : {1u, 2u, 0u}) {
            SCOPED_TRACE("skipped " + std::to_string(skipped) + ", threads " +
                         std::to_string(threads));
            const auto run = [&](const std::string& path, bool encrypt) {
                zsys::File file = zsys::File::Open(path, zsys::Access::Read, zsys::Lock::Shared);
                file.Seek(static_cast<std::int64_t>(skipped), zsys::SeekFrom::Begin);
                // The size is what remains after the position: with 3 of 10 bytes skipped it is 7.
                // The full size would make the source expect 3 bytes that the file cannot give.
                FileInputSource source(file, file.Size() - skipped);
                TextSink output;
                NullProgressSink quiet;
                // The header is written separately before encoding, whereas decoding takes it, and
                // the start offset with it, from the source.
                if (encrypt) {
                    WriteCipherHeader(output, 5);
                    EncodeStream(*key, source, source.AnnouncedSize(), 5, output, quiet, {threads});
                } else {
                    DecodeStream(*key, source, source.AnnouncedSize(), output, quiet, {threads});
                }
                return output.text;
            };
            EXPECT_EQ(run(plainFile, true), cipher);
            EXPECT_EQ(run(cipherFile, false), rest);
        }
    }
}

// A file cut after it was sized, by its last byte alone or by more: every way of
// reading it fails as having become shorter, with the output of the bytes before.
TEST_F(FileInputSourceTest, AFileCutBeforeItIsReadFailsAtTheCut) {
    const auto key = CountingKey();
    const std::string plain = "ABCDEFGHIJKL";
    // The first 0 is the header with the start offset. A is byte 65 and stands at position 65 of
    // the counting key, hence the distance 65; each later letter stands right after the one before
    // it, hence 0.
    const std::string cipher = "0 65 0 0 0 0 0 0 0 0 0 0 0 ";
    const EngineOptions shapes[] = {{1}, {2}, {0}, {2, 4, 4}, {3, 4, 2}};
    for (const std::size_t cut : {std::size_t{1}, std::size_t{5}})
        for (const EngineOptions& options : shapes)
            for (const bool encrypt : {true, false}) {
                SCOPED_TRACE("cut by " + std::to_string(cut) + ", threads " +
                             std::to_string(options.threads) + ", window " +
                             std::to_string(options.windowBytes) +
                             (encrypt ? ", encrypting" : ", decrypting"));
                const std::string& text = encrypt ? plain : cipher;
                const std::string path = Write("in", text);
                RegularFileInput input(path);
                // The cut falls between the taking of the size and the first read, so the engine
                // is given a size that the file no longer has.
                fs::resize_file(path, text.size() - cut);
                TextSink output;
                NullProgressSink quiet;
                try {
                    if (encrypt)
                        EncodeStream(*key, input.Source(), input.Size(), 0, output, quiet, options);
                    else
                        DecodeStream(*key, input.Source(), input.Size(), output, quiet, options);
                    // Unlike FAIL, this does not return, so the output is still compared and the
                    // remaining combinations still run.
                    ADD_FAILURE() << "a file cut short was taken whole";
                } catch (const zsys::SystemError& error) {
                    EXPECT_EQ(error.Kind(), zsys::ErrorKind::Shrunk);
                }
                // The bytes before the cut, and those only: a token cut is no token.
                const std::string kept = text.substr(0, text.size() - cut);
                // Encoding adds no header here, so the comparison skips the two characters of it.
                // The first letter gives three characters and each later one two: a cut of 5 keeps
                // 7 letters, which make 15 characters. In decoding, each space kept ends a token
                // and the header's is taken off: a cut of 1 leaves 12 spaces and 11 letters, a cut
                // of 5 leaves 10 spaces and 9 letters.
                if (encrypt)
                    EXPECT_EQ(output.text, cipher.substr(2, 2 * kept.size() + 1));
                else
                    EXPECT_EQ(output.text, plain.substr(0, static_cast<std::size_t>(std::count(
                                                               kept.begin(), kept.end(), ' ')) -
                                                               1));
            }
}

TEST_F(FileInputSourceTest, AStreamGivesProbedBytesFirstNoSize) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Six bytes fit into the pipe's buffer, so the write does not wait for a reader. The write end
    // must be closed before the reading starts, or the source would wait for more instead of
    // meeting the end.
    ASSERT_EQ(::write(ends[1], "stream", 6), 6);
    ::close(ends[1]);
    zsys::File pipe = zsys::File::Adopt(ends[0], "pipe");
    FileInputSource source(pipe, std::nullopt, {'p', 'r', 'o', 'b', 'e', ' '});
    EXPECT_EQ(source.AnnouncedSize(), -1);
    EXPECT_EQ(source.Positional(), nullptr);
    // Six probed bytes come before six from the pipe. Reads of 4 do not line up with the seam
    // between them, and the count of bytes read covers both parts.
    EXPECT_EQ(ReadAll(source, 4), "probe stream");
    EXPECT_EQ(source.BytesRead(), 12u);
}

TEST_F(FileInputSourceTest, OnlyARegularFileIsTheWindowsInput) {
    // A folder, a device and a missing path are each refused by the constructor, before any read.
    EXPECT_THROW(RegularFileInput(folder_.string()), zsys::SystemError);
    EXPECT_THROW(RegularFileInput("/dev/null"), zsys::SystemError);
    EXPECT_THROW(RegularFileInput((folder_ / "missing").string()), zsys::SystemError);
}

} // namespace
