#pragma once
#include <QString>
#include <exception>

// The cause of a failed encryption or decryption, as the status line tells it in the
// user's words (StatusTexts), or in the system's own where it has none of ours.
// `keyPath` tells a missing key from a missing input.
QString FailureCause(const std::exception_ptr& failure, const QString& keyPath);
