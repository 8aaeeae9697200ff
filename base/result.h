#pragma once
// Outcome of an I/O or import step: ok, or an error code with "context: detail".
#include <QString>
#include <utility>

namespace lumenra {

enum class ErrorCode {
    None = 0,
    NotFound,        // the file or folder does not exist
    PathNotFound,    // a folder on the way to the file does not exist
    AccessDenied,    // locked by another program or no right to read/write
    IoError,         // any other read or write failure
    Overflow,        // a number outside the range it must fit
    OutOfRange,      // a table limit was passed (e.g. the 100,000-code string table)
    BadFormat,       // input that does not have the required shape
};

class Status {
public:
    Status() = default;
    static Status Ok() { return {}; }
    static Status Error(ErrorCode code, const QString &context, const QString &detail)
    {
        Status s;
        s.code_ = code;
        s.context_ = context;
        s.detail_ = detail;
        return s;
    }

    bool ok() const { return code_ == ErrorCode::None; }
    explicit operator bool() const { return ok(); }
    ErrorCode code() const { return code_; }
    const QString &context() const { return context_; }
    const QString &detail() const { return detail_; }
    // "context: detail", or just the detail when there is no context.
    QString message() const { return context_.isEmpty() ? detail_ : context_ + QStringLiteral(": ") + detail_; }

private:
    ErrorCode code_ = ErrorCode::None;
    QString context_;
    QString detail_;
};

template <class T>
struct Result {
    T value{};
    Status status;

    Result() = default;
    Result(T v) : value(std::move(v)) {}  // NOLINT(google-explicit-constructor)
    Result(Status s) : status(std::move(s)) {}  // NOLINT(google-explicit-constructor)
    bool ok() const { return status.ok(); }
};

}  // namespace lumenra
