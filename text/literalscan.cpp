// The replacement of literal alternatives by a plain scan of the text.
#include "text/literalscan.h"

#include "text/replace.h"

#include <algorithm>
#include <utility>

namespace lumenra::text {

namespace {

char16_t Fold(char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u; }

bool HasSurrogate(const char16_t *d, qsizetype n)
{
    bool any = false;
    for (qsizetype i = 0; i < n; ++i)
        any |= (d[i] & 0xF800) == 0xD800;
    return any;
}

// A character a literal text may hold: no pattern syntax, and a case-insensitive match
// that is ASCII folding or none.
bool Plain(char16_t u)
{
    if (u < 128) {
        if (u == u'k' || u == u'K' || u == u's' || u == u'S')
            return false;
        if (u == u'\t' || u == u'\n' || u == u'\r')
            return true;
        return u >= 0x20 && u < 0x7F && !QStringView(u"\\^$.|?*+()[]{}").contains(QChar(u));
    }
    // CJK punctuation, ideographs, and fullwidth punctuation and digits: no case.
    return (u >= 0x3000 && u <= 0x303F) || (u >= 0x3400 && u <= 0x4DBF) || (u >= 0x4E00 && u <= 0x9FFF) ||
           (u >= 0xFF01 && u <= 0xFF20);
}

bool MatchesAt(const char16_t *at, const QString &folded)
{
    const char16_t *f = reinterpret_cast<const char16_t *>(folded.constData());
    for (qsizetype k = 0; k < folded.size(); ++k)
        if ((at[k] < 128 ? Fold(at[k]) : at[k]) != f[k])
            return false;
    return true;
}

}  // namespace

std::optional<LiteralAlternatives> LiteralAlternatives::Of(const QString &pattern)
{
    LiteralAlternatives a;
    for (QStringView alt : QStringView(pattern).split(u'|')) {
        if (alt.isEmpty())
            return std::nullopt;
        QString folded;
        folded.reserve(alt.size());
        for (QChar c : alt) {
            const char16_t u = c.unicode();
            if (!Plain(u))
                return std::nullopt;
            folded += QChar(Fold(u));
        }
        if (folded.front().unicode() < 128)
            a.firstAscii_[folded.front().unicode()] = true;
        else
            a.firstOther_.push_back(folded.front().unicode());
        a.alternatives_.push_back(std::move(folded));
    }
    // One first character for all, and not a letter (whose other case would start a
    // match too).
    const char16_t first = a.alternatives_.front().front().unicode();
    const bool letter = first >= u'a' && first <= u'z';
    if (!letter && std::all_of(a.alternatives_.begin(), a.alternatives_.end(),
                               [&](const QString &alt) { return alt.front().unicode() == first; }))
        a.singleFirst_ = first;
    return a;
}

std::optional<bool> LiteralAlternatives::replaceInto(const QString &text, QStringView replacement, qsizetype maxChars,
                                                     bool &over, QString &out) const
{
    const char16_t *d = reinterpret_cast<const char16_t *>(text.constData());
    const qsizetype n = text.size();
    qsizetype last = 0;
    bool any = false;
    // Without surrogates in the text and with one first character of every
    // alternative that has no other case, the scan jumps from one of those characters
    // to the next with the vector search; otherwise it looks at every character.
    const bool jump = singleFirst_ && !HasSurrogate(d, n);
    for (qsizetype i = 0; i < n; ++i) {
        if (jump) {
            i = QStringView(text).indexOf(QChar(*singleFirst_), i);
            if (i < 0)
                break;
        } else if (const char16_t c = d[i]; c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i + 1 < n && d[i + 1] >= 0xDC00 && d[i + 1] <= 0xDFFF) {
                ++i;  // a pair: no text of the pattern starts or ends within it
                continue;
            }
            return std::nullopt;
        } else if (c < 128 ? !firstAscii_[Fold(c)]
                           : std::find(firstOther_.begin(), firstOther_.end(), c) == firstOther_.end()) {
            continue;
        }
        for (const QString &alt : alternatives_) {
            const qsizetype len = alt.size();
            if (len > n - i || !MatchesAt(d + i, alt))
                continue;
            if ((any ? out.size() : 0) + (i - last) + replacement.size() + (n - i - len) > maxChars) {
                over = true;
                return false;
            }
            if (!any) {
                ReserveForPage(out, text.size());
                any = true;
            }
            out.append(text.constData() + last, i - last);
            out += replacement;
            last = i + len;
            i = last - 1;
            break;
        }
    }
    if (!any)
        return false;
    out.append(text.constData() + last, n - last);
    return true;
}

}  // namespace lumenra::text
