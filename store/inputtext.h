#pragma once
// An importer's input file: its bytes read whole, the UTF-8 byte-order mark taken off,
// and the decoding of the fields that hold non-ASCII text.
#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <optional>

namespace lumenra::store::detail {

// An input file's bytes. Lines and fields are cut on these bytes (base/crlflines.h);
// only fields holding non-ASCII text are decoded.
class InputText {
public:
    QByteArrayView text() const { return view_; }
    bool utf8() const { return utf8_; }  // the file began with the UTF-8 byte-order mark (not in text())
    void release();

private:
    friend Result<InputText> LoadInput(const QString &path, int workers);
    QByteArray bytes_;
    QByteArrayView view_;
    bool utf8_ = false;
};

// workers: threads that may read a large input in pieces at once.
Result<InputText> LoadInput(const QString &path, int workers = 1);

QString DecodeField(QByteArrayView field, bool utf8);
// A field as a log line quotes it: its first 64 characters, then "…" when there are
// more (a line never carries megabytes of input).
QString QuotedField(QByteArrayView field, bool utf8);
// The field as code-page-936 bytes (raw when the file is code page 936).
QByteArray FieldToGbk(QByteArrayView field, bool utf8);
// Characters in the field, as the program's text counts them.
qsizetype CharCount(QByteArrayView field, bool utf8);
// Byte offset after the first n characters of the field.
qsizetype SkipChars(QByteArrayView field, int n, bool utf8);

// The code number of a code field ("SH600000" gives 600000): the code without its first
// two characters, to the nearest integer (a half to the even neighbour). Empty when it
// lies outside 0 ... 999999.
std::optional<int32_t> CodeNumberOf(QByteArrayView codeField, bool utf8);

}  // namespace lumenra::store::detail
