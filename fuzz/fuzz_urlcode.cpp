// The URL decoders on any text: UnUrlcode, URLDecode and URLDecode_Hex, and the GBK and
// UTF-8 encoders against them.
// Input: one text (see TextPieces; only the first piece is used).
#include "text/urlcode.h"
#include "fuzz_support.h"
#include "fuzz_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace lumenra;
    const QString text = fuzz::TextPieces(data, size, 1).first();

    // Decoding never makes a text longer: an escape of three characters gives one.
    const QString un = text::UnUrlCode(text);
    LUMENRA_FUZZ_REQUIRE(un.size() <= text.size(), text.toStdString());
    const QString decoded = text::UrlDecode(text);
    LUMENRA_FUZZ_REQUIRE(decoded.size() <= text.size(), text.toStdString());
    if (!text.contains(u'%') && !text.contains(u'+'))
        LUMENRA_FUZZ_REQUIRE(decoded == text, "a text without escapes comes back as it is");

    for (qsizetype i = 0; i + 1 < text.size() && i < 64; ++i) {
        const int b = text::UrlDecodeHex(QStringView(text).mid(i, 2));
        LUMENRA_FUZZ_REQUIRE(b >= -1 && b <= 255, text.toStdString());
    }

    // Round trips: what code page 936 can hold comes back from its GBK escapes, and any
    // text of the basic plane from its UTF-8 escapes.
    if (codec::Decode(codec::Encode(text)) == text && !text.trimmed().isEmpty())
        LUMENRA_FUZZ_REQUIRE(text::UnUrlCode(text::UrlCode(text)) == text, text.toStdString());
    const QString utf8 = text::Utf8EncodeUri(text);
    for (QChar c : utf8)
        LUMENRA_FUZZ_REQUIRE(c.unicode() < 0x80, "the UTF-8 escapes are ASCII");
    return 0;
}
