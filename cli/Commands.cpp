#include "cli/Commands.h"
#include "cli/CliError.h"
#include "cli/InputData.h"
#include "cli/OutputFile.h"
#include "cli/TerminalProgress.h"
#include "engine/Cipher.h"
#include "engine/EngineError.h"
#include "engine/RandomSource.h"
#include "keyfile/KeyFileStore.h"
#include "system/Paths.h"
#include "system/StagedOutput.h"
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
    LoadKeyFile(path, *key);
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

// Runs `work` with the terminal's progress line, or with none.
template <typename Work>
void WithProgress(const Options& options, const char* verb, const InputData& input, Work&& work) {
    if (!ShouldShowProgress(options.quiet)) {
        NullProgressSink none;
        work(none);
        return;
    }
    const std::string label = std::string(verb) + " " +
                              (options.input == "-" ? input.Name() : ShortFileName(options.input));
    TerminalProgress progress(label, input.Bytes().size());
    work(progress);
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
    InputData input(options.input);
    const std::unique_ptr<KeyBuffer> key = LoadKey(options.keyFile);
    const std::vector<ProtectedFile> protectedFiles = FilesToProtect(input, options.keyFile);
    OutputFile output(options.output, options.force, protectedFiles);
    input.Load();

    const std::int32_t startNumber =
        options.startNumber ? *options.startNumber : ProgramRandomSource().NewStartNumber();
    const std::int32_t startOffset = StartOffsetFor(startNumber);
    WriteCipherHeader(output.Sink(), startOffset);
    WithProgress(options, "encrypting", input, [&](ProgressSink& progress) {
        OverFile(input.Name(),
                 [&] { EncodeBytes(*key, input.Bytes(), startOffset, output.Sink(), progress); });
    });
    output.Commit();
}

void RunDecrypt(const Options& options) {
    InputData input(options.input);
    const std::unique_ptr<KeyBuffer> key = LoadKey(options.keyFile);
    const std::vector<ProtectedFile> protectedFiles = FilesToProtect(input, options.keyFile);
    OutputFile output(options.output, options.force, protectedFiles);
    input.Load();

    WithProgress(options, "decrypting", input, [&](ProgressSink& progress) {
        OverFile(input.Name(),
                 [&] { DecodeCipherText(*key, input.Bytes(), output.Sink(), progress); });
    });
    output.Commit();
}
