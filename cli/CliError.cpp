/*
 * Turns a failure into the one line the user reads. A CliError carries its finished text from
 * construction, while system and engine errors keep their fields until FailureLine, called inside
 * a catch block, builds the line from them.
 */
#include "cli/CliError.h"
#include "engine/EngineError.h"
#include "rules/QuotedName.h"
#include "system/SystemError.h"
#include <exception>
#include <new>

namespace {

std::string ReasonFor(const zsys::SystemError& error) {
    switch (error.Kind()) {
    case zsys::ErrorKind::AlreadyExists:
        return "already exists (use --force to replace it)";
    case zsys::ErrorKind::IsDevice:
        return "is a device, not a file (give a file, a pipe, or - for standard input)";
    case zsys::ErrorKind::OutOfMemory:
        return "too large to hold in memory";
    default:
        return error.Reason();
    }
}

} // namespace

CliError::CliError(const std::string& file, const std::string& reason)
    : std::runtime_error(QuotedName(file) + ": " + reason) {}

std::string InputName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

std::string OutputName(const std::string& path) {
    return path == "-" ? "standard output" : path;
}

std::string FailureLine() {
    try {
        // Rethrown so the handlers below can sort it by type; std::exception must stay after
        // CliError, which it would otherwise catch first.
        throw;
    } catch (const CliError& error) {
        return error.what();
    } catch (const zsys::SystemError& error) {
        return QuotedName(error.File()) + ": " + ReasonFor(error);
    } catch (const EngineError& error) {
        // An engine error without a file is told by its message alone, with no empty name before
        // it.
        return error.File().empty() ? error.Message()
                                    : QuotedName(error.File()) + ": " + error.Message();
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "unknown failure";
    }
}
