// zandrel-cli: the cipher engine for scripts and batch jobs.
#include "cli/CliError.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "system/Arguments.h"
#include "system/File.h"
#include "system/Signals.h"
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int Failed = 1;
constexpr int UsageFailed = 2;

int Print(std::FILE* stream, std::string_view text) {
    // Our placeholder for a closed standard output would swallow the text silently.
    if (stream == stdout && zsys::StandardOutputWasClosed()) {
        zsys::WriteToStandardError("zandrel-cli: standard output: is closed\n");
        return Failed;
    }
    std::fwrite(text.data(), 1, text.size(), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream) ? 0 : Failed;
}

int Run(const Options& options) {
    switch (options.command) {
    case Command::Help:
        return Print(stdout, HelpText());
    case Command::Version:
        return Print(stdout, "zandrel-cli " ZANDREL_VERSION "\n");
    case Command::Keygen:
        RunKeygen(options);
        return 0;
    case Command::Encrypt:
        RunEncrypt(options);
        return 0;
    case Command::Decrypt:
        RunDecrypt(options);
        return 0;
    }
    return Failed;
}

} // namespace

int main(int argc, char** argv) {
    // First of all: a closed standard stream must not lend its number to a file.
    zsys::ReserveStandardStreams();
    const std::vector<std::string> args = zsys::ProgramArguments(argc, argv);
    auto parsed = ParseCommandLine(args);
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        // Through the layer: the message may quote an argument in any script.
        zsys::WriteToStandardError("zandrel-cli: " + usage->message + "\n");
        Print(stderr, UsageText());
        return UsageFailed;
    }

    zsys::InstallCleanupSignals();
    // The one place where a failure becomes its line.
    try {
        return Run(std::get<Options>(parsed));
    } catch (...) {
        zsys::WriteToStandardError("zandrel-cli: " + FailureLine() + "\n");
    }
    return Failed;
}
