#pragma once
// zandrel-cli as a child of the fault tests, with the fault layer preloaded where
// a case asks for it. ZANDREL_CLI and FAULT_LIBRARY are the built files' paths.
#include "tests/faults/ChildProcess.h"

#include <cstdlib>
#include <string>
#include <vector>

inline ChildResult Cli(std::vector<std::string> arguments, ChildOptions options = {}) {
    arguments.insert(arguments.begin(), ZANDREL_CLI);
    options.arguments = std::move(arguments);
    return RunChild(options);
}

// The fault layer in front of the child's file calls. A sanitizer runtime would
// otherwise refuse to start behind a preloaded library.
inline std::vector<std::string> FaultEnvironment(const std::string& plan) {
    const char* asan = std::getenv("ASAN_OPTIONS");
    return {"LD_PRELOAD=" FAULT_LIBRARY, "ZANDREL_FAULT=" + plan,
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
}
