// The cleaning of extracted columns: tags, control characters and blanks removed,
// numbers cut out, "\u" escapes decoded, and a stock title looked up as a code.
#include "text/columntext.h"

#include "base/numtext.h"
#include "base/textops.h"
#include "text/clean.h"

namespace lumenra::text {

namespace {

// Reduces extracted text to plain values, each function returning a new string and keeping nothing
// between calls. Tag patterns go through RegexReplace, while single characters are dropped
// directly or by the in-place filter below. In several functions the order of steps decides the
// result, because a later step removes characters that an earlier one must still see.
void RemoveControlCodes(QString &s, char16_t upTo)
{
    qsizetype w = 0;
    QChar *d = s.data();
    for (qsizetype r = 0; r < s.size(); ++r)
        if (d[r].unicode() > upTo)
            d[w++] = d[r];
    s.truncate(w);
}

QString TrimSpaces(const QString &s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b] == u' ')
        ++b;
    while (e > b && s[e - 1] == u' ')
        --e;
    return s.mid(b, e - b);
}

}  // namespace

QString CleanColumnText(const QString &text)
{
    // Most columns are left as they are: no tag or "<", no control character up to CR,
    // no "'", no space at either end. Those are returned without a pass of each step.
    if (text.isEmpty())
        return text;
    if (text.front() != u' ' && text.back() != u' ') {
        const bool plain = std::none_of(text.begin(), text.end(), [](QChar c) {
            const char16_t u = c.unicode();
            return u <= 13 || u == u'<' || u == u'\'';
        });
        if (plain)
            return text;
    }
    // The dot stops at CR and LF, so a tag broken over lines survives this pass and the cut below
    // ends the text there: "a<b", a line feed and "c>d" give "a". Removing control codes first
    // would join that tag and keep the "d".
    QString s = RegexReplace(TrimSpaces(text), QStringLiteral("<.+?>"), {});
    const qsizetype lt = s.indexOf(u'<');
    if (lt >= 0)
        s.truncate(lt);
    RemoveControlCodes(s, 13);
    s.remove(u'\'');
    return s;
}

QString CleanColumnNumber(const QString &text)
{
    QString s = TrimSpaces(text);
    const qsizetype lt = s.indexOf(u'<');
    if (lt >= 0)
        s.truncate(lt);
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if ((u >= u'0' && u <= u'9') || u == u'.' || u == u'-')
            out += c;
    }
    return out;
}

QString UniToChi(const QString &text, const QString &marker)
{
    // Must precede the removal of backslashes at the end, which would leave a bare "rn".
    const QString s = Replace(text, QStringLiteral("\\r\\n"), QStringLiteral("<br>"));
    const QStringList pieces = Split(s, marker);
    QString out;
    if (pieces.size() <= 1) {
        out = pieces.isEmpty() ? QString() : pieces.front();
    } else {
        out.reserve(s.size());
        out += pieces.front();
        for (qsizetype k = 1; k < pieces.size(); ++k) {
            const QString &p = pieces[k];
            if (p.isEmpty() || p[0] < u'0' || p[0] > u'9') {
                out += p;
                continue;
            }
            // For "4e2d" the code grows 4, 78, 1250, 20013, which is 0x4E2D, 中.
            unsigned code = 0;
            for (qsizetype i = 0; i < 4 && i < p.size() && DigitValue(p[i].unicode()) >= 0; ++i)
                code = code * 16 + unsigned(DigitValue(p[i].unicode()));
            out += QChar(char16_t(code));
            out += QStringView(p).mid(4);
        }
    }
    out.remove(u'\\');
    return out;
}

QString RemoveHtml(const QString &text)
{
    QString s = text;
    s.remove(u' ');
    s.remove(QStringLiteral("&nbsp;"));
    // Line breaks go before the patterns run, since their dot would not cross one inside a tag.
    s.remove(u'\r');
    s.remove(u'\n');
    // Script and style blocks go before the general tag pattern, which would strip only their tags
    // and leave the content as text.
    s = RegexReplace(s, QStringLiteral("<script.+?>[\\s\\S]+?<\\/script>"), {});
    s = RegexReplace(s, QStringLiteral("<style.+?>[\\s\\S]+?<\\/style>"), {});
    s = RegexReplace(s, QStringLiteral("<.+?>"), {});
    s.replace(u'<', QChar(0x3008));
    s.replace(u'>', QChar(0x3009));
    return s;
}

QString RemoveSeparatorBreakers(const QString &text)
{
    QString s = text;
    s.remove(u'|');
    s.remove(u'\'');
    s.remove(u',');
    s.remove(u'"');
    s.remove(u' ');
    RemoveControlCodes(s, 31);
    return s;
}

QString StockTitleToCode(const QString &title, const QString &stockList, const QString &dataNumber)
{
    QString t = title;
    for (const QString &drop :
         {QStringLiteral("\r\n"), QString(QChar(0)), QStringLiteral("\t"), QStringLiteral("\n"), QStringLiteral("\r")})
        t.remove(drop);
    for (QChar c : QStringLiteral("0123456789.:- ：“”"))
        t.remove(c);
    if (t.size() <= 2 || stockList.isEmpty())
        return {};
    // All four-character windows are tried before the three-character ones, so a longer name wins.
    for (const int width : {4, 3}) {
        for (qsizetype i = 0; i < t.size(); ++i) {
            const QString w = t.mid(i, width);
            if (w.size() < width)
                break;
            const qsizetype at = stockList.indexOf(w);
            if (at < 0)
                continue;
            // Six characters of code and three skipped ones precede the name: with the name at 20,
            // the code is 11 to 16. A name found before position 9 has no room for a code, and the
            // next window is tried.
            const QString p = at >= 9 ? stockList.mid(at - 9, 6) : QString();
            if (p.size() != 6)
                continue;
            bool ok = false;
            const int number = p.toInt(&ok);
            QString rest = title;
            // The window comes from the stripped title, so if a dropped digit or blank stood
            // inside it, nothing matches here and the whole title stays.
            rest.remove(w);
            // The last three values are filled in one call, so a "%3" within the title is not
            // expanded.
            return QStringLiteral("%1|%2|%3|%4|0.000").arg(ok && number >= 600000 ? 1 : 0).arg(p, dataNumber, rest);
        }
    }
    return {};
}

}  // namespace lumenra::text
