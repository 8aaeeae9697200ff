#include "store/inputtext.h"

#include "base/codec.h"
#include "base/textfile.h"
#include "base/textrules.h"
#include "store/fastparse.h"
#include "store/storepaths.h"

#include <algorithm>
#include <cmath>

namespace lumenra::store::detail {

Result<InputText> LoadInput(const QString &path, int workers)
{
    // Read rather than mapped: a mapped file that another program shortens meanwhile
    // would end the process, and reading costs no more here.
    auto bytes = ReadFileBytesOnWorkers(path, workers);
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

QString QuotedField(QByteArrayView field, bool utf8)
{
    constexpr qsizetype kMaxChars = 64;
    // No character takes more than four bytes: only the start needs decoding.
    QString text = DecodeField(field.first(std::min<qsizetype>(field.size(), kMaxChars * 4 + 4)), utf8);
    if (text.size() <= kMaxChars && field.size() <= kMaxChars * 4 + 4)
        return text;
    qsizetype cut = kMaxChars;
    if (text.size() > cut && text[cut - 1].isHighSurrogate())
        --cut;
    if (text.size() <= cut)
        return text;
    return text.left(cut) + QStringLiteral("…");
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

std::optional<int32_t> CodeNumberOf(QByteArrayView codeField, bool utf8)
{
    int32_t code = 0;
    const double number = FastCodeNumber(codeField, code)
                              ? double(code)
                              : std::nearbyint(LeadingNumber(codeField.sliced(SkipChars(codeField, 2, utf8))));
    if (!(number >= 0 && number <= kMaxCodeNumber))
        return std::nullopt;
    return int32_t(number);
}

}  // namespace lumenra::store::detail
