// The patterns of the rules' lists in the matcher's own syntax, their compiled matchers,
// and the replacement templates ($1, $&, ...) taken apart once.
#include "text/pattern.h"

#include "base/numtext.h"

#include <QHash>

namespace lumenra::text {

namespace {

// PCRE2's JIT runs a match on a stack of bounded size (Qt grows it to 16 MB at most), so a
// repeated group such as "(.|\n)*?" over a long page fails, and a rule entry would then
// silently leave the page as it is. The interpreter keeps its backtracking on the heap
// and stops only at the match limit, so the program matches without JIT. Qt reads the
// switch once, at the first match in the process, which comes after static
// initialisation; a value the user set in the environment is left alone.
[[maybe_unused]] const bool kInterpreterOnly = [] {
    if (!qEnvironmentVariableIsSet("QT_ENABLE_REGEXP_JIT"))
        qputenv("QT_ENABLE_REGEXP_JIT", "0");
    return true;
}();

bool IsHex(QChar c) { return DigitValue(c.unicode()) >= 0; }

}  // namespace

// The pattern in the matcher's own syntax, with the script dialect's meaning: "." stops
// at CR and LF, "$" is the end of the text only, "\uXXXX" names a character, "\v" is the
// vertical tab, an escaped letter without a meaning is that letter, "[]" never matches
// and "[^]" matches anything.
QString TranslatePattern(const QString &pattern)
{
    QString out;
    out.reserve(pattern.size() + 16);
    bool inClass = false;
    const qsizetype n = pattern.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = pattern[i];
        if (c == u'\\') {
            if (i + 1 >= n) {
                out += c;  // a trailing backslash: invalid in both dialects
                continue;
            }
            const QChar e = pattern[++i];
            const char16_t u = e.unicode();
            if (u == u'u' || u == u'x') {
                const int digits = u == u'u' ? 4 : 2;
                bool hex = i + digits < n;
                for (int k = 1; hex && k <= digits; ++k)
                    hex = IsHex(pattern[i + k]);
                if (hex) {
                    out += u"\\x{";
                    out += QStringView(pattern).mid(i + 1, digits);
                    out += u'}';
                    i += digits;
                } else {
                    out += e;  // "\u" or "\x" without its digits is the letter itself
                }
                continue;
            }
            if (u == u'v') {
                out += u"\\x0B";  // the vertical tab, not a class of line breaks
                continue;
            }
            const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
            // Letters with a meaning of their own in the script dialect; any other
            // escaped letter stands for itself there, but may be an error or a class here.
            static constexpr char16_t kKnown[] = u"dDwWsSbBnrtfck";
            bool known = false;
            for (char16_t k : kKnown)
                known = known || (k != 0 && k == u);
            if (inClass && u == u'B')
                known = false;
            if (letter && !known) {
                out += e;
                continue;
            }
            out += c;
            out += e;
            continue;
        }
        if (inClass) {
            if (c == u']')
                inClass = false;
            else if (c == u'[') {
                out += u"\\[";  // literal here, but the start of [:name:] to the matcher
                continue;
            }
            out += c;
            continue;
        }
        if (c == u'[') {
            if (i + 1 < n && pattern[i + 1] == u']') {
                out += u"(?!)";
                ++i;
                continue;
            }
            if (i + 2 < n && pattern[i + 1] == u'^' && pattern[i + 2] == u']') {
                out += u"[\\s\\S]";
                i += 2;
                continue;
            }
            inClass = true;
            out += c;
            if (i + 1 < n && pattern[i + 1] == u'^')
                out += pattern[++i];
            // A "]" right after the opening ends an empty class in the script dialect but
            // is a literal to the matcher; both cases were handled above.
            continue;
        }
        if (c == u'.') {
            out += u"[^\\r\\n]";
            continue;
        }
        if (c == u'$') {
            out += u"\\z";
            continue;
        }
        out += c;
    }
    return out;
}

// The compiled matcher of a pattern. Cleaning runs the same few patterns on every column
// of every row, and compiling one costs far more than matching a short column, so the
// matchers are kept (copies share the compiled code); the cache is emptied when it
// holds many, so user lists cannot grow it without bound.
QRegularExpression CompiledPattern(const QString &pattern)
{
    constexpr qsizetype kMaxCached = 256;
    thread_local QHash<QString, QRegularExpression> cache;
    const auto it = cache.constFind(pattern);
    if (it != cache.constEnd())
        return *it;
    if (cache.size() >= kMaxCached)
        cache.clear();
    QRegularExpression re(TranslatePattern(pattern), QRegularExpression::CaseInsensitiveOption);
    cache.insert(pattern, re);
    return re;
}

std::vector<ReplacementPiece> ParseReplacement(const QString &r, int groups)
{
    std::vector<ReplacementPiece> pieces;
    QString lit;
    auto flush = [&] {
        if (!lit.isEmpty()) {
            pieces.push_back({ReplacementPiece::Literal, lit, 0});
            lit.clear();
        }
    };
    auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    const qsizetype n = r.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = r[i];
        if (c != u'$' || i + 1 >= n) {
            lit += c;
            continue;
        }
        const QChar d = r[i + 1];
        if (d == u'$') {
            lit += u'$';
            ++i;
        } else if (d == u'&') {
            flush();
            pieces.push_back({ReplacementPiece::Group, {}, 0});
            ++i;
        } else if (d == u'`') {
            flush();
            pieces.push_back({ReplacementPiece::Before, {}, 0});
            ++i;
        } else if (d == u'\'') {
            flush();
            pieces.push_back({ReplacementPiece::After, {}, 0});
            ++i;
        } else if (isDigit(d)) {
            const int one = d.unicode() - u'0';
            if (i + 2 < n && isDigit(r[i + 2])) {
                const int two = one * 10 + (r[i + 2].unicode() - u'0');
                if (two >= 1 && two <= groups) {
                    flush();
                    pieces.push_back({ReplacementPiece::Group, {}, two});
                    i += 2;
                    continue;
                }
            }
            if (one >= 1 && one <= groups) {
                flush();
                pieces.push_back({ReplacementPiece::Group, {}, one});
                ++i;
            } else {
                lit += c;  // "$0" or a group the pattern lacks stays as written
            }
        } else {
            lit += c;
        }
    }
    flush();
    return pieces;
}

}  // namespace lumenra::text
