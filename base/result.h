#pragma once
// Outcome of an I/O or import step: ok, or an error code with its context (the
// operation that failed, e.g. "ReplaceFileAtomically") and a detail (the path or data
// name and the reason). Both types are [[nodiscard]]: a caller handles the outcome or
// discards it explicitly, saying why.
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

class [[nodiscard]] Status {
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
    static Status NotFound(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::NotFound, context, detail);
    }
    static Status PathNotFound(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::PathNotFound, context, detail);
    }
    static Status AccessDenied(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::AccessDenied, context, detail);
    }
    static Status IoError(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::IoError, context, detail);
    }
    static Status Overflow(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::Overflow, context, detail);
    }
    static Status OutOfRange(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::OutOfRange, context, detail);
    }
    static Status BadFormat(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::BadFormat, context, detail);
    }

    bool ok() const { return code_ == ErrorCode::None; }
    explicit operator bool() const { return ok(); }
    bool IsNotFound() const { return code_ == ErrorCode::NotFound; }
    bool IsPathNotFound() const { return code_ == ErrorCode::PathNotFound; }
    bool IsAccessDenied() const { return code_ == ErrorCode::AccessDenied; }
    bool IsIoError() const { return code_ == ErrorCode::IoError; }
    bool IsOverflow() const { return code_ == ErrorCode::Overflow; }
    bool IsOutOfRange() const { return code_ == ErrorCode::OutOfRange; }
    bool IsBadFormat() const { return code_ == ErrorCode::BadFormat; }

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
struct [[nodiscard]] Result {
    T value{};
    Status status;

    Result() = default;
    Result(T v) : value(std::move(v)) {}  // NOLINT(google-explicit-constructor)
    Result(Status s) : status(std::move(s)) {}  // NOLINT(google-explicit-constructor)
    bool ok() const { return status.ok(); }
};

}  // namespace lumenra
