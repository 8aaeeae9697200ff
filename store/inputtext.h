#pragma once
// An importer's input file: its bytes read whole and brought into one form (lines ending
// in CR LF, fields cut at TAB, code page 936 or UTF-8), and the decoding of the fields
// that hold non-ASCII text.
#include "base/result.h"
#include "store/inputcheck.h"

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
    bool utf8() const { return utf8_; }  // the text is UTF-8 (else code page 936)
    void release();

private:
    friend Result<InputText> LoadInput(const QString &path, InputKind kind, int workers);
    QByteArray bytes_;
    QByteArrayView view_;
    bool utf8_ = false;
};

// The reasons LoadInput gives for a file that is no input at all.
QString EmptyFileText();    // "文件是空的"
QString NotTextFileText();  // "不是文本文件，请在 Excel 中另存为“文本文件(制表符分隔)”"

// Reads the file and brings it into the one form the importers parse:
// - encoding: UTF-16 LE or BE with its byte-order mark is converted to UTF-8; UTF-8
//   with its mark loses the mark; a file that is valid UTF-8 throughout and holds
//   non-ASCII bytes is UTF-8; anything else is code page 936;
// - line ends: CR LF, a lone LF and a lone CR all become CR LF;
// - separators: a file without any TAB whose non-empty lines all split into at least
//   the kind's field count at commas (quotes as Excel writes them, "" inside quotes)
//   becomes TAB-separated.
// A well-formed file (CR LF, TABs, code page 936 or UTF-8 with its mark) is taken as it
// is. An empty file and one that is not text (NUL bytes in its first 4 KiB, a zip or OLE
// signature) are BadFormat with the reasons above.
// workers: threads that may read and check a large input in pieces at once.
Result<InputText> LoadInput(const QString &path, InputKind kind, int workers = 1);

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

// A code field read as a stock code: two characters of prefix that hold no digit
// ("SH", "sz", "沪市"), then at least six digits, the code number being LeadingNumber of
// what follows the prefix to the nearest integer (a half to the even neighbour); or six
// digits with a market suffix ("600000.SH"). Refused: a code whose first two characters
// hold a digit ("300750", "1": the prefix would swallow digits) or with fewer than six
// digits after its prefix. OutOfRange: a number outside 0 ... 999999.
struct CodeRead {
    enum class Verdict { Ok, Refused, OutOfRange };
    Verdict verdict = Verdict::Refused;
    int32_t number = 0;
    bool ok() const { return verdict == Verdict::Ok; }
};
CodeRead ReadCode(QByteArrayView codeField, bool utf8);
// The prefixed form of a code in the suffix form ("600000.sh" gives "SH600000"); empty for
// any other code.
QByteArray PrefixedCode(QByteArrayView codeField);
// True when the field holds an ASCII digit (a header's "代码" holds none).
bool HasDigit(QByteArrayView field);

// Why a line of an input was not stored.
enum class SkipReason { NoTab, BadCode, BadValue };
inline constexpr int kSkipReasons = 3;
QString SkipReasonText(SkipReason why);

// The lines of one input that were not stored: how many, how many for each reason, and
// the first of them by line number with its text.
struct SkippedLines {
    qsizetype count = 0;
    qsizetype byReason[kSkipReasons] = {};
    qsizetype firstLine = 0;  // from 1; 0 when none
    SkipReason firstReason = SkipReason::NoTab;
    QString firstText;  // cut to 64 characters

    void add(SkipReason why, qsizetype lineNumber, QByteArrayView piece, bool utf8);
    // Adds the lines of another part of the same input.
    void merge(const SkippedLines &other);
};

// True when the piece holds nothing but blanks (an empty line is no data line).
bool IsBlankPiece(QByteArrayView piece);

}  // namespace lumenra::store::detail
