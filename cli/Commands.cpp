#include "Commands.h"
#include "Cipher.h"
#include "CliError.h"
#include "EngineError.h"
#include "InputData.h"
#include "KeyFile.h"
#include "OutputFile.h"
#include "RandomSource.h"
#include "StagedFile.h"
#include "TerminalProgress.h"
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

// Runs one engine call; its failures are told as failures of `file`. The key file
// messages name their file already, the temporary one of keygen included, which
// the user knows by the name they gave.
template <typename Call>
void Engine(const std::string& file, Call&& call, const std::string& workingName = {}) {
    try {
        call();
    } catch (const EngineError& error) {
        std::string message = error.what();
        if (!workingName.empty()) {
            const std::string working = "'" + workingName + "'";
            const std::string given = "'" + file + "'";
            for (std::size_t at = message.find(working); at != std::string::npos;
                 at = message.find(working, at + given.size())) {
                message.replace(at, working.size(), given);
            }
        }
        if (message.find("'" + file + "'") != std::string::npos) {
            throw CliError(CliError::Whole{}, message);
        }
        throw CliError(file, message);
    }
}

std::unique_ptr<KeyBuffer> LoadKey(const std::string& path) {
    auto key = std::make_unique<KeyBuffer>();
    Engine(path, [&] { LoadKeyFile(path, *key); });
    return key;
}

std::vector<ProtectedFile> FilesToProtect(const InputData& input, const std::string& keyPath) {
    std::vector<ProtectedFile> files;
    if (input.Identity()) {
        files.push_back({*input.Identity(), "the input file"});
    }
    if (std::optional<FileIdentity> key = IdentityOfPath(keyPath.c_str())) {
        files.push_back({*key, "the key file"});
    }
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
    std::string label = std::string(verb) + " " +
                        (options.input == "-" ? input.Name() : ShortFileName(options.input));
    TerminalProgress progress(STDERR_FILENO, label, input.Bytes().size());
    work(progress);
}

} // namespace

void RunKeygen(const Options& options) {
    StagedFile staged(options.keyFile, options.keyFile, options.force, 0600);
    auto key = std::make_unique<KeyBuffer>();
    Engine(
        options.keyFile,
        [&] {
            GenerateKey(*key);
            SaveKeyFile(staged.WorkingPath(), *key); // the key file writer opens it itself
        },
        staged.WorkingPath());
    staged.Commit(true);
}

void RunEncrypt(const Options& options) {
    InputData input(options.input);
    std::unique_ptr<KeyBuffer> key = LoadKey(options.keyFile);
    std::vector<ProtectedFile> protectedFiles = FilesToProtect(input, options.keyFile);
    OutputFile output(options.output, options.force, protectedFiles);
    input.Load();

    std::int32_t startNumber =
        options.startNumber ? *options.startNumber : ProgramRandomSource().NewStartNumber();
    std::int32_t startOffset = StartOffsetFor(startNumber);
    WriteCipherHeader(output.Sink(), startOffset);
    WithProgress(options, "encrypting", input, [&](ProgressSink& progress) {
        Engine(input.Name(),
               [&] { EncodeBytes(*key, input.Bytes(), startOffset, output.Sink(), progress); });
    });
    output.Commit();
}

void RunDecrypt(const Options& options) {
    InputData input(options.input);
    std::unique_ptr<KeyBuffer> key = LoadKey(options.keyFile);
    std::vector<ProtectedFile> protectedFiles = FilesToProtect(input, options.keyFile);
    OutputFile output(options.output, options.force, protectedFiles);
    input.Load();

    WithProgress(options, "decrypting", input, [&](ProgressSink& progress) {
        Engine(input.Name(),
               [&] { DecodeCipherText(*key, input.Bytes(), output.Sink(), progress); });
    });
    output.Commit();
}
