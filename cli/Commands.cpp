#include "cli/Commands.h"
#include "cli/CliError.h"
#include "cli/InputData.h"
#include "cli/OutputFile.h"
#include "cli/TerminalProgress.h"
#include "engine/Cipher.h"
#include "engine/CipherStream.h"
#include "engine/EngineError.h"
#include "engine/RandomSource.h"
#include "keyfile/KeyFileStore.h"
#include "system/Cores.h"
#include "system/Paths.h"
#include "system/StagedOutput.h"
#include "system/SystemError.h"
#include <memory>
#include <vector>

namespace {

// Runs one engine call over the bytes of `file`; its failures are told as failures
// of that file.
template <typename Call> void OverFile(const std::string& file, Call&& call) {
    try {
        call();
    } catch (const EngineError& error) {
        throw error.InFile(file);
    }
}

std::unique_ptr<KeyBuffer> LoadKey(const std::string& path) {
    auto key = std::make_unique<KeyBuffer>();
    try {
        LoadKeyFile(path, *key);
    } catch (const zsys::SystemError& error) {
        // What a key may be, rather than what an input may be.
        if (error.Kind() == zsys::ErrorKind::IsDevice)
            throw CliError(path, "is a device; a key file must be a regular file");
        if (error.Kind() == zsys::ErrorKind::NotRegular)
            throw CliError(path, "is not a regular file; a key file must be one");
        throw;
    }
    return key;
}

std::vector<ProtectedFile> FilesToProtect(const InputData& input, const std::string& keyPath) {
    std::vector<ProtectedFile> files;
    if (input.Identity())
        files.push_back({*input.Identity(), "the input file"});
    if (const std::optional<zsys::EntryStatus> key = zsys::StatusOf(keyPath))
        files.push_back({key->identity, "the key file"});
    return files;
}

// What one direction reads and writes, for its messages.
struct Direction {
    const char* verb;      // for the progress line
    const char* inputText; // what a user would have to type into a terminal
    bool writesBytes;      // arbitrary bytes, which a terminal would take for commands
};

// Bytes typed at a terminal are rarely meant, and bytes written to one can set it
// into any state; --force allows both.
void RefuseTerminals(const Options& options, const Direction& direction, const InputData& input,
                     const OutputFile& output) {
    if (options.force)
        return;
    if (input.IsTerminal())
        throw CliError(input.Name(), std::string("is a terminal; give INPUT, or --force to type ") +
                                         direction.inputText + " in");
    if (direction.writesBytes && output.IsTerminal())
        throw CliError(output.Name(),
                       "is a terminal; give OUTPUT, or --force to write the bytes to it");
}

// Opens and checks everything an encryption or decryption needs, in the order a
// user fixes them, and runs `work` over the input as it is read, with the terminal's
// progress line (or none); the output takes its place only when `work` succeeds.
template <typename Work>
void RunCipher(const Options& options, const Direction& direction, Work&& work) {
    InputData input(options.input);
    const std::unique_ptr<KeyBuffer> key = LoadKey(options.keyFile);
    OutputFile output(options.output, options.force, FilesToProtect(input, options.keyFile));
    RefuseTerminals(options, direction, input, output);
    input.Start();

    EngineOptions engine;
    // Left out: one worker per core this process may use (its affinity, its
    // cgroup's quota), not per core of the machine.
    engine.threads = options.threads != 0 ? options.threads : zsys::UsableCores();
    auto run = [&](ProgressSink& progress) {
        OverFile(input.Name(), [&] {
            work(*key, input.Source(), input.AnnouncedSize(), engine, output.Sink(), progress);
        });
    };
    if (ShouldShowProgress(options.quiet)) {
        const std::string label =
            std::string(direction.verb) + " " +
            (options.input == "-" ? input.Name() : ShortFileName(options.input));
        TerminalProgress progress(label, input.AnnouncedSize());
        run(progress);
    } else {
        NullProgressSink none;
        run(none);
    }
    output.Commit();
}

} // namespace

void RunKeygen(const Options& options) {
    zsys::StagedOutput staged(options.keyFile, options.keyFile, options.force, 0600);
    auto key = std::make_unique<KeyBuffer>();
    GenerateKey(*key);
    WriteKeyFile(staged.Output(), *key);
    staged.Commit(true);
}

void RunEncrypt(const Options& options) {
    RunCipher(options, {"encrypting", "the bytes", false},
              [&](const KeyBuffer& key, InputSource& input, std::int64_t inputSize,
                  const EngineOptions& engine, OutputSink& output, ProgressSink& progress) {
                  const std::int32_t startNumber = options.startNumber
                                                       ? *options.startNumber
                                                       : ProgramRandomSource().NewStartNumber();
                  const std::int32_t startOffset = StartOffsetFor(startNumber);
                  WriteCipherHeader(output, startOffset);
                  EncodeStream(key, input, inputSize, startOffset, output, progress, engine);
              });
}

void RunDecrypt(const Options& options) {
    RunCipher(options, {"decrypting", "the cipher text", true},
              [](const KeyBuffer& key, InputSource& input, std::int64_t inputSize,
                 const EngineOptions& engine, OutputSink& output, ProgressSink& progress) {
                  DecodeStream(key, input, inputSize, output, progress, engine);
              });
}
