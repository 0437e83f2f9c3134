#include "cli/Program.h"
#include "cli/CliError.h"
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "system/File.h"
#include "system/Signals.h"
#include <string_view>

namespace {

constexpr int Failed = 1;
constexpr int UsageFailed = 2;

// Through the layer's File, so that a full disk or a closed stream fails the way
// it fails every other command.
void PrintToStandardOutput(std::string_view text) {
    zsys::File out = zsys::File::StandardOutput(OutputName("-"));
    out.Write(text.data(), text.size());
}

void Run(const Options& options) {
    switch (options.command) {
    case Command::Help:
        PrintToStandardOutput(HelpText());
        break;
    case Command::Version:
        PrintToStandardOutput("zandrel-cli " ZANDREL_VERSION "\n");
        break;
    case Command::Keygen:
        RunKeygen(options);
        break;
    case Command::Encrypt:
        RunEncrypt(options);
        break;
    case Command::Decrypt:
        RunDecrypt(options);
        break;
    }
}

} // namespace

int RunProgram(std::span<const std::string> args) {
    auto parsed = ParseCommandLine(args);
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        // Through the layer: the message may quote an argument in any script.
        zsys::WriteToStandardError(UsageErrorText(*usage));
        return UsageFailed;
    }

    zsys::InstallCleanupSignals();
    // The one place where a failure becomes its line.
    try {
        Run(std::get<Options>(parsed));
        return 0;
    } catch (...) {
        zsys::WriteToStandardError("zandrel-cli: " + FailureLine() + "\n");
    }
    return Failed;
}
