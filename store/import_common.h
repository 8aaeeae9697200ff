#pragma once
// Pieces shared by the three importers: reading the input, cutting it at CR LF,
// decoding fields and the texts of their log lines.
#include "base/codec.h"
#include "base/result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <cstring>

namespace lumenra::store::detail {

// An input file's bytes. TAB, CR and LF never occur inside a double-byte character of
// code page 936 (nor inside a UTF-8 sequence), so lines and fields are cut on bytes;
// only fields holding non-ASCII text are decoded.
struct InputText {
    QByteArray bytes;
    bool utf8 = false;  // the file began with the UTF-8 byte-order mark (dropped from bytes)
};

Result<InputText> LoadInput(const QString &path);

QString DecodeField(QByteArrayView field, bool utf8);
// The field as code-page-936 bytes (raw when the file is code page 936).
QByteArray FieldToGbk(QByteArrayView field, bool utf8);
// Characters in the field, as the program's text counts them.
qsizetype CharCount(QByteArrayView field, bool utf8);
// Byte offset after the first n characters of the field.
qsizetype SkipChars(QByteArrayView field, int n, bool utf8);

// Number of CR LF pairs, i.e. the number of pieces minus one.
qsizetype CountCrLf(QByteArrayView text);

// Offset of the next CR LF at or after from, or -1.
inline qsizetype FindCrLf(QByteArrayView text, qsizetype from)
{
    const char *base = text.data();
    const char *end = base + text.size();
    const char *p = base + from;
    while (p < end) {
        const auto *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        if (!lf)
            return -1;
        if (lf > base && lf[-1] == '\r' && lf - 1 >= base + from)
            return lf - 1 - base;
        p = lf + 1;
    }
    return -1;
}

inline qsizetype FindTab(QByteArrayView text, qsizetype from = 0)
{
    if (from >= text.size())
        return -1;
    const auto *t = static_cast<const char *>(std::memchr(text.data() + from, '\t', size_t(text.size() - from)));
    return t ? t - text.data() : -1;
}

// The field between from and the next TAB (or the end).
inline QByteArrayView FieldAt(QByteArrayView piece, qsizetype from)
{
    const qsizetype tab = FindTab(piece, from);
    return piece.sliced(from, (tab < 0 ? piece.size() : tab) - from);
}

// Characters of a time in decimal, its sign included.
inline int DecimalLength(int32_t t)
{
    int64_t v = t;
    int n = v < 0 ? 1 : 0;
    if (v < 0)
        v = -v;
    do {
        ++n;
        v /= 10;
    } while (v != 0);
    return n;
}

// A merged entry is written only when its text (time, ",", value text) is longer than
// ten characters.
inline bool PassesLengthRule(int32_t time, qsizetype valueChars)
{
    return DecimalLength(time) + 1 + valueChars > 10;
}

// The log word of each kind, as in " 开始导入【序列】数据名：".
inline QString KindWord(const char16_t *word) { return QString::fromUtf16(word); }

// " 导入失败【序列】数据名：name\tdetail"
inline QString FailureText(const QString &word, const QString &name, const QString &detail)
{
    return QStringLiteral(" 导入失败") + word + QStringLiteral("数据名：") + name + QLatin1Char('\t') + detail;
}

// " 警告【序列】数据名：name\tdetail"
inline QString WarningText(const QString &word, const QString &name, const QString &detail)
{
    return QStringLiteral(" 警告") + word + QStringLiteral("数据名：") + name + QLatin1Char('\t') + detail;
}

inline QString LineDetail(qsizetype lineNumber, const QString &cause)
{
    return QStringLiteral("第") + QString::number(lineNumber) + QStringLiteral("行：") + cause;
}

QString NoLineBreakDetail(const QString &path);
QString InvalidDatesDetail(qsizetype count);

}  // namespace lumenra::store::detail
