#include "store/import_common.h"

#include "base/textfile.h"
#include "store/importers.h"

namespace lumenra::store::detail {

Result<InputText> LoadInput(const QString &path)
{
    // Read rather than mapped: a mapped file that another program shortens meanwhile
    // would end the process, and reading costs no more here.
    auto bytes = ReadFileBytes(path);
    if (!bytes.ok())
        return bytes.status;
    InputText in;
    in.bytes_ = std::move(bytes.value);
    in.view_ = in.bytes_;
    in.utf8_ = codec::HasUtf8Bom(in.view_);
    if (in.utf8_)
        in.view_ = in.view_.sliced(3);
    return in;
}

void InputText::release()
{
    view_ = {};
    bytes_ = QByteArray();
}

QString DecodeField(QByteArrayView field, bool utf8)
{
    return utf8 ? QString::fromUtf8(field) : codec::Decode(field);
}

QByteArray FieldToGbk(QByteArrayView field, bool utf8)
{
    if (!utf8 || codec::IsAscii(field))
        return field.toByteArray();
    return codec::Encode(QString::fromUtf8(field));
}

qsizetype CharCount(QByteArrayView field, bool utf8)
{
    if (codec::IsAscii(field))
        return field.size();
    return DecodeField(field, utf8).size();
}

qsizetype SkipChars(QByteArrayView field, int n, bool utf8)
{
    qsizetype i = 0;
    for (int k = 0; k < n && i < field.size(); ++k) {
        const auto c = static_cast<unsigned char>(field[i]);
        if (c < 0x80) {
            ++i;
        } else if (!utf8) {
            i += codec::CharLengthAt(field, i);
        } else {
            // One UTF-8 sequence; a four-byte one is two characters of program text.
            const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (len == 4 && k + 1 < n)
                ++k;
            i = std::min(field.size(), i + len);
        }
    }
    return i;
}

qsizetype CountCrLf(QByteArrayView text)
{
    qsizetype n = 0;
    for (qsizetype at = FindCrLf(text, 0); at >= 0; at = FindCrLf(text, at + 2))
        ++n;
    return n;
}

QString NoLineBreakDetail(const QString &path)
{
    return QStringLiteral("文件中没有回车换行（CR LF），未导入任何数据：") + path;
}

QString InvalidDatesDetail(qsizetype count)
{
    return QString::number(count) + QStringLiteral("行的日期不是有效日期，已按读取时的当前时间导入");
}

}  // namespace lumenra::store::detail

namespace lumenra::store {

QString SecondsText(qint64 milliseconds)
{
    const bool negative = milliseconds < 0;
    const qint64 ms = negative ? -milliseconds : milliseconds;
    QString text = QString::number(ms / 1000);
    if (const qint64 frac = ms % 1000; frac != 0) {
        QString f = QStringLiteral("%1").arg(frac, 3, 10, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0')))
            f.chop(1);
        text += QLatin1Char('.') + f;
    }
    return negative ? QLatin1Char('-') + text : text;
}

}  // namespace lumenra::store
