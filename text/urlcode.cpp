// URL coding of addresses and pages: percent-encoding in code page 936 or UTF-8 and the
// decoding of escapes.
#include "text/urlcode.h"

#include "base/codec.h"
#include "base/numtext.h"

#include <QByteArray>

namespace lumenra::text {

namespace {

const char kHex[] = "0123456789ABCDEF";

void AppendEscape(QString &out, unsigned byte)
{
    out += u'%';
    out += QLatin1Char(kHex[(byte >> 4) & 0xF]);
    out += QLatin1Char(kHex[byte & 0xF]);
}

bool IsAsciiAlnum(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The byte of the escape "%XX" at text[i], or -1 when there is none (including a "%"
// too near the end for its two digits).
int EscapeAt(QStringView text, qsizetype i)
{
    if (i < 0 || i + 2 >= text.size() || text[i] != u'%')
        return -1;
    const int hi = DigitValue(text[i + 1].unicode());
    const int lo = DigitValue(text[i + 2].unicode());
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

bool IsGbkLead(int b) { return b >= 0x81 && b <= 0xFE; }
bool IsGbkTrail(int b) { return b >= 0x40 && b <= 0xFE && b != 0x7F; }

QString DecodeGbkPair(int lead, int trail)
{
    const char bytes[2] = {char(lead), char(trail)};
    return codec::Decode(QByteArrayView(bytes, 2));
}

// A run of escaped bytes as code page 936: a byte below 0x80 is that character, a lead
// byte with its trail byte one character, the single byte 0x80 the euro sign. Any other
// byte (a lead byte whose trail is missing, 0xFF) is copied as its escape text.
void AppendGbkRun(QString &out, QStringView text, qsizetype runStart, const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    for (qsizetype k = 0; k < bytes.size();) {
        const int b = static_cast<unsigned char>(bytes[k]);
        if (b < 0x80) {
            out += QChar(char16_t(b));
            ++k;
        } else if (codec::CharLengthAt(view, k) == 2) {
            out += codec::Decode(view.sliced(k, 2));
            k += 2;
        } else if (b == 0x80) {
            out += codec::Decode(view.sliced(k, 1));
            ++k;
        } else {
            out += text.mid(runStart + 3 * k, 3);
            ++k;
        }
    }
}

}  // namespace

QString UrlCode(QStringView text)
{
    const QByteArray gbk = codec::Encode(text);
    QString out;
    out.reserve(gbk.size() * 3);
    for (qsizetype i = 0; i < gbk.size();) {
        const int len = codec::CharLengthAt(gbk, i);
        const auto b = static_cast<unsigned char>(gbk[i]);
        if (len == 1 && b < 0x80 && IsAsciiAlnum(char16_t(b))) {
            out += QChar(char16_t(b));
        } else {
            for (int k = 0; k < len; ++k)
                AppendEscape(out, static_cast<unsigned char>(gbk[i + k]));
        }
        i += len;
    }
    return out;
}

QString Utf8EncodeUri(QStringView text)
{
    QString out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = text[i].unicode();
        if (c < 0x80) {
            out += QChar(char16_t(c));
        } else if (c < 0x800) {
            AppendEscape(out, 0xC0 | (c >> 6));
            AppendEscape(out, 0x80 | (c & 0x3F));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // A character outside the basic plane: its real four-byte UTF-8 form.
            const char32_t cp = QChar::surrogateToUcs4(char16_t(c), text[i + 1].unicode());
            ++i;
            AppendEscape(out, 0xF0 | (cp >> 18));
            AppendEscape(out, 0x80 | ((cp >> 12) & 0x3F));
            AppendEscape(out, 0x80 | ((cp >> 6) & 0x3F));
            AppendEscape(out, 0x80 | (cp & 0x3F));
        } else {
            AppendEscape(out, 0xE0 | (c >> 12));
            AppendEscape(out, 0x80 | ((c >> 6) & 0x3F));
            AppendEscape(out, 0x80 | (c & 0x3F));
        }
    }
    return out;
}

QString UnUrlCode(QStringView text)
{
    bool onlySpaces = true;
    for (QChar c : text)
        onlySpaces = onlySpaces && c == u' ';
    if (onlySpaces)
        return {};
    QString out;
    out.reserve(text.size());
    QByteArray run;
    for (qsizetype i = 0; i < text.size();) {
        if (EscapeAt(text, i) < 0) {
            out += text[i];
            ++i;
            continue;
        }
        const qsizetype runStart = i;
        run.clear();
        for (int b; (b = EscapeAt(text, i)) >= 0; i += 3)
            run.append(char(b));
        AppendGbkRun(out, text, runStart, run);
    }
    return out;
}

int UrlDecodeHex(QStringView twoChars)
{
    const QStringView t = twoChars.trimmed();
    if (t.size() != 2)
        return -1;
    const int hi = DigitValue(t[0].unicode());
    const int lo = DigitValue(t[1].unicode());
    return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
}

namespace {

enum class Mode { Undecided, Utf8, Gbk, TwoByte };

const int kLeads[] = {192, 224, 240, 248, 252, 254};

// Rank 0..4 of a UTF-8 lead byte (the number of continuation bytes minus one), or -1.
int LeadRank(int b)
{
    for (int n = 0; n < 5; ++n)
        if (b >= kLeads[n] && b < kLeads[n + 1])
            return n;
    return -1;
}

// What the sequence started by the escape at text[p] looks like.
Mode TestSequence(QStringView text, qsizetype p, int b)
{
    const int n = LeadRank(b);
    if (n < 0)
        return Mode::Gbk;
    for (int k = 1; k <= n + 1; ++k) {
        const int v = EscapeAt(text, p + 3 * k);
        if (v < 128 || v > 191)
            return Mode::Gbk;
    }
    return n == 0 ? Mode::TwoByte : Mode::Utf8;
}

// The UTF-8 sequence whose lead byte b is the escape at text[lead]: its character
// appended; a byte that leads no sequence is kept as its escape text, a sequence cut
// short or of code point 0 gives nothing. The index after what was read.
qsizetype DecodeUtf8Sequence(QStringView text, qsizetype lead, int b, QString &out)
{
    qsizetype i = lead + 3;
    const int n = LeadRank(b);
    if (n < 0) {
        out += text.mid(lead, 3);
        return i;
    }
    char32_t cp = char32_t(b ^ kLeads[n]);
    for (int k = 0; k <= n; ++k) {
        const int v = EscapeAt(text, i);
        if (v < 128 || v > 191)
            return i;
        cp = (cp << 6) | char32_t(v & 0x3F);
        i += 3;
    }
    if (cp == 0)
        return i;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    out += QStringView(QChar::fromUcs4(cp));
    return i;
}

// The GBK (or two-byte) character whose lead byte b is the escape at text[lead]: the
// trail byte is the next escape, or else the next character. The single byte 0x80 is the
// euro sign; a lead byte without its trail byte is kept as its escape text. The index
// after what was read.
qsizetype DecodeGbkSequence(QStringView text, qsizetype lead, int b, QString &out)
{
    const qsizetype i = lead + 3;
    const int t = EscapeAt(text, i);
    if (t > 0 && IsGbkLead(b) && IsGbkTrail(t)) {
        out += DecodeGbkPair(b, t);
        return i + 3;
    }
    if (t <= 0 && i < text.size() && text[i] != u'%' && IsGbkLead(b) && text[i].unicode() < 0x80 &&
        IsGbkTrail(text[i].unicode())) {
        out += DecodeGbkPair(b, text[i].unicode());
        return i + 1;
    }
    if (b == 0x80)
        out += QChar(0x20AC);
    else
        out += text.mid(lead, 3);
    return i;
}

// The mode for the sequence that the byte b at text[lead] starts, tested while the mode
// is undecided or a two-byte guess; false when the guess must be given up (mode is then
// the new one).
bool SettleMode(QStringView text, qsizetype lead, int b, Mode &mode)
{
    if (mode != Mode::Undecided && mode != Mode::TwoByte)
        return true;
    const Mode tested = TestSequence(text, lead, b);
    const bool keeps = mode != Mode::TwoByte || tested == Mode::TwoByte;
    mode = tested;
    return keeps;
}

// One decoding pass from start; false when a two-byte guess must be given up, with
// the new mode in mode.
bool DecodePass(QStringView text, qsizetype start, Mode &mode, QString &out)
{
    for (qsizetype i = start; i < text.size();) {
        const QChar c = text[i];
        // A "%" too near the end for its digits, or not before two of them, is kept.
        const int b = c == u'%' && i + 2 < text.size() ? UrlDecodeHex(text.mid(i + 1, 2)) : -1;
        if (b < 0) {
            out += c;
            ++i;
        } else if (b < 32) {
            ++i;  // an escaped control character: the "%" is dropped
        } else if (b < 128) {
            out += QChar(char16_t(b));
            i += 3;
        } else if (!SettleMode(text, i, b, mode)) {
            return false;
        } else {
            i = mode == Mode::Utf8 ? DecodeUtf8Sequence(text, i, b, out) : DecodeGbkSequence(text, i, b, out);
        }
    }
    return true;
}

}  // namespace

QString UrlDecode(QStringView input)
{
    QString text = input.toString();
    text.replace(u'+', u' ');
    const qsizetype first = text.indexOf(u'%');
    if (text.size() < 3 || first < 0)
        return text;

    Mode mode = Mode::Undecided;
    QString out;
    out.reserve(text.size());
    out += QStringView(text).left(first);
    // A two-byte guess that later escapes contradict starts the work over once, with
    // the mode they show; that mode is final.
    while (!DecodePass(text, first, mode, out)) {
        out.truncate(first);
    }
    return out;
}

}  // namespace lumenra::text
