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
    NotFound,       // the file or folder does not exist
    PathNotFound,   // a folder on the way to the file does not exist
    AccessDenied,   // locked by another program or no right to read/write
    IoError,        // any other read or write failure
    Overflow,       // a number outside the range it must fit
    OutOfRange,     // a table limit was passed (e.g. the 100,000-code string table)
    BadFormat,      // input that does not have the required shape
    BadAddress,     // an address that may not be fetched (not http:// or https://, too short)
    Refused,        // a value refused before anything was done (a line break in a header)
    Busy,           // the resource is in use (a request still under way)
    NotConfigured,  // a setting the step needs is not set
    NetworkError,   // a request that failed: transport, deadline, no answer, HTTP status
    Cancelled,      // stopped by its caller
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

    static Status BadAddress(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::BadAddress, context, detail);
    }
    static Status Refused(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::Refused, context, detail);
    }
    static Status Busy(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::Busy, context, detail);
    }
    static Status NotConfigured(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::NotConfigured, context, detail);
    }
    static Status NetworkError(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::NetworkError, context, detail);
    }
    static Status Cancelled(const QString &context, const QString &detail)
    {
        return Error(ErrorCode::Cancelled, context, detail);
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
    bool IsBadAddress() const { return code_ == ErrorCode::BadAddress; }
    bool IsRefused() const { return code_ == ErrorCode::Refused; }
    bool IsBusy() const { return code_ == ErrorCode::Busy; }
    bool IsNotConfigured() const { return code_ == ErrorCode::NotConfigured; }
    bool IsNetworkError() const { return code_ == ErrorCode::NetworkError; }
    bool IsCancelled() const { return code_ == ErrorCode::Cancelled; }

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
    Result(T v) : value(std::move(v)) {}        // NOLINT(google-explicit-constructor)
    Result(Status s) : status(std::move(s)) {}  // NOLINT(google-explicit-constructor)
    bool ok() const { return status.ok(); }
};

}  // namespace lumenra
