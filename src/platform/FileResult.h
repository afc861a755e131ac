#pragma once

#include <QString>

namespace platform {

// Outcome of an operation on something outside the program (a file, a
// device): ok, or the message to show the user.
struct FileResult {
    bool ok = true;
    QString message;

    static FileResult Success() { return {}; }
    static FileResult Failure(QString text) { return { false, std::move(text) }; }
    explicit operator bool() const noexcept { return ok; }
};

} // namespace platform
