#include "app/FailureCause.h"

#include "app/CommandError.h"
#include "app/StatusTexts.h"
#include "engine/EngineError.h"
#include "platform/FileUtils.h" // zsys::SystemError, which the files raise

#include <new>

namespace {

QString CauseOf(const EngineError& error) {
    switch (error.Kind()) {
    case EngineErrorKind::KeyFormat:
    case EngineErrorKind::KeyLength:
        return StatusTexts::KeyNotValid();
    case EngineErrorKind::CipherText:
        return StatusTexts::InputNotCipherText();
    case EngineErrorKind::Unencodable:
        return StatusTexts::ByteNotInKey();
    case EngineErrorKind::Other:
        break;
    }
    return QString::fromStdString(error.Message());
}

QString CauseOf(const zsys::SystemError& error, const QString& keyPath) {
    const bool key = error.File() == FileSystemPath(keyPath).toStdString();
    switch (error.Kind()) {
    case zsys::ErrorKind::NotFound:
        return key ? StatusTexts::KeyMissing() : StatusTexts::InputMissing();
    case zsys::ErrorKind::InUse:
        return StatusTexts::FileInUse();
    case zsys::ErrorKind::AccessDenied:
        return StatusTexts::AccessDenied();
    case zsys::ErrorKind::IsDirectory:
    case zsys::ErrorKind::IsDevice:
    case zsys::ErrorKind::NotRegular:
        return key ? StatusTexts::KeyNotAFile() : StatusTexts::InputNotAFile();
    case zsys::ErrorKind::Shrunk:
        return StatusTexts::InputChanged();
    case zsys::ErrorKind::NoSpace:
        return StatusTexts::NoSpace();
    case zsys::ErrorKind::FileTooLarge:
        return StatusTexts::TooLarge();
    case zsys::ErrorKind::OutOfMemory:
        return StatusTexts::OutOfMemory();
    default:
        break;
    }
    return QString::fromStdString(error.Reason());
}

// The output's failures in the system's terms where it gave one: a full disk is said
// as such, not as a write that failed.
QString CauseOf(const CommandError& error, const QString& keyPath) {
    const CommandError::Cause cause = error.WhatFailed();
    switch (cause) {
    case CommandError::Cause::OutputNotMoved:
        return StatusTexts::OutputNotMoved();
    case CommandError::Cause::OutputNameTaken:
        return StatusTexts::OutputNameTaken();
    case CommandError::Cause::OutputNotCreated:
    case CommandError::Cause::OutputNotWritten:
        if (const auto& system = error.SystemError()) {
            if (system->Kind() == zsys::ErrorKind::NotFound)
                return StatusTexts::OutputFolderMissing();
            return CauseOf(*system, keyPath);
        }
        return cause == CommandError::Cause::OutputNotCreated ? StatusTexts::OutputNotCreated()
                                                              : StatusTexts::OutputNotWritten();
    case CommandError::Cause::Other:
        break;
    }
    return StatusTexts::Unknown();
}

} // namespace

QString FailureCause(const std::exception_ptr& failure, const QString& keyPath) {
    try {
        std::rethrow_exception(failure);
    } catch (const CommandError& error) {
        return CauseOf(error, keyPath);
    } catch (const EngineError& error) {
        return CauseOf(error);
    } catch (const zsys::SystemError& error) {
        return CauseOf(error, keyPath);
    } catch (const std::bad_alloc&) {
        return StatusTexts::OutOfMemory();
    } catch (...) {
        return StatusTexts::Unknown();
    }
}
