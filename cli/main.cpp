// zandrel-cli: the cipher engine for scripts and batch jobs.
#include "CliError.h"
#include "CommandLine.h"
#include "Commands.h"
#include "TemporaryFileCleanup.h"
#include <cstdio>
#include <new>
#include <string>
#include <vector>

namespace {

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

int Print(std::FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    return std::fflush(stream) == 0 && !std::ferror(stream) ? 0 : kFailed;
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
    return kFailed;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    auto parsed = ParseCommandLine(args);
    if (const UsageError* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "zandrel-cli: %s\n", usage->message.c_str());
        Print(stderr, UsageText());
        return kUsageError;
    }

    InstallTemporaryFileCleanup();
    try {
        return Run(std::get<Options>(parsed));
    } catch (const CliError& error) {
        std::fprintf(stderr, "zandrel-cli: %s\n", error.what());
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "zandrel-cli: out of memory\n");
    }
    return kFailed;
}
