// The patterns of the rules' lists in the matcher's own syntax, their compiled matchers,
// and the replacement templates ($1, $&, ...) taken apart once.
#include "text/pattern.h"

#include "base/numtext.h"

#include <QHash>

#include <optional>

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

// Letters with a meaning of their own after a backslash in the script dialect; any other
// escaped letter stands for itself there, but may be an error or a class to the matcher.
bool IsKnownEscape(char16_t u, bool inClass)
{
    if (inClass && u == u'B')
        return false;  // no word boundary inside a class
    return QStringView(u"dDwWsSbBnrtfck").contains(QChar(u));
}

// One pass over a pattern, character by character, writing the matcher's syntax.
class PatternTranslator {
public:
    explicit PatternTranslator(const QString &pattern) : p_(pattern), n_(pattern.size())
    {
        out_.reserve(n_ + 16);
    }

    QString run()
    {
        for (i_ = 0; i_ < n_; ++i_) {
            const QChar c = p_[i_];
            if (c == u'\\')
                escape();
            else if (inClass_)
                classMember(c);
            else if (c == u'[')
                classOpening();
            else if (c == u'.')
                out_ += u"[^\\r\\n]";
            else if (c == u'$')
                out_ += u"\\z";
            else
                out_ += c;
        }
        return out_;
    }

private:
    // The backslash at i_ and what it escapes.
    void escape()
    {
        if (i_ + 1 >= n_) {
            out_ += u'\\';  // a trailing backslash: invalid in both dialects
            return;
        }
        const QChar e = p_[++i_];
        const char16_t u = e.unicode();
        if (u == u'u' || u == u'x') {
            codePoint(e, u == u'u' ? 4 : 2);
        } else if (u == u'v') {
            out_ += u"\\x0B";  // the vertical tab, not a class of line breaks
        } else if (((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z')) && !IsKnownEscape(u, inClass_)) {
            out_ += e;
        } else {
            out_ += u'\\';
            out_ += e;
        }
    }

    // "\uXXXX" or "\xXX" as the matcher's "\x{...}"; without its digits, the letter itself.
    void codePoint(QChar letter, int digits)
    {
        bool hex = i_ + digits < n_;
        for (int k = 1; hex && k <= digits; ++k)
            hex = IsHex(p_[i_ + k]);
        if (!hex) {
            out_ += letter;
            return;
        }
        out_ += u"\\x{";
        out_ += QStringView(p_).mid(i_ + 1, digits);
        out_ += u'}';
        i_ += digits;
    }

    // A character inside a class: "]" ends it; "[" is literal here, but the start of
    // [:name:] to the matcher.
    void classMember(QChar c)
    {
        if (c == u']')
            inClass_ = false;
        if (c == u'[')
            out_ += u"\\[";
        else
            out_ += c;
    }

    // "[" outside a class: "[]" never matches, "[^]" matches anything, else a class
    // starts. A "]" right after the opening ends an empty class in the script dialect but
    // is a literal to the matcher; both cases are handled here.
    void classOpening()
    {
        if (i_ + 1 < n_ && p_[i_ + 1] == u']') {
            out_ += u"(?!)";
            ++i_;
            return;
        }
        if (i_ + 2 < n_ && p_[i_ + 1] == u'^' && p_[i_ + 2] == u']') {
            out_ += u"[\\s\\S]";
            i_ += 2;
            return;
        }
        inClass_ = true;
        out_ += u'[';
        if (i_ + 1 < n_ && p_[i_ + 1] == u'^')
            out_ += p_[++i_];
    }

    const QString &p_;
    const qsizetype n_;
    qsizetype i_ = 0;
    bool inClass_ = false;
    QString out_;
};

}  // namespace

// The pattern in the matcher's own syntax, with the script dialect's meaning: "." stops
// at CR and LF, "$" is the end of the text only, "\uXXXX" names a character, "\v" is the
// vertical tab, an escaped letter without a meaning is that letter, "[]" never matches
// and "[^]" matches anything.
QString TranslatePattern(const QString &pattern) { return PatternTranslator(pattern).run(); }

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

namespace {

bool IsAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A reference of a replacement, and how many characters its text takes.
struct Reference {
    ReplacementPiece::Kind kind;  // Literal: "$$", a dollar
    int group;
    int length;
};

// The reference that the "$" at r[i] starts; nothing when the "$" is literal ("$0", a
// group the pattern lacks, "$" before any other character or at the end).
std::optional<Reference> ReferenceAt(const QString &r, qsizetype i, int groups)
{
    if (i + 1 >= r.size())
        return std::nullopt;
    const QChar d = r[i + 1];
    switch (d.unicode()) {
    case u'$':
        return Reference{ReplacementPiece::Literal, 0, 2};
    case u'&':
        return Reference{ReplacementPiece::Group, 0, 2};
    case u'`':
        return Reference{ReplacementPiece::Before, 0, 2};
    case u'\'':
        return Reference{ReplacementPiece::After, 0, 2};
    default:
        break;
    }
    if (!IsAsciiDigit(d))
        return std::nullopt;
    const int one = d.unicode() - u'0';
    if (i + 2 < r.size() && IsAsciiDigit(r[i + 2])) {
        const int two = one * 10 + (r[i + 2].unicode() - u'0');
        if (two >= 1 && two <= groups)
            return Reference{ReplacementPiece::Group, two, 3};
    }
    if (one >= 1 && one <= groups)
        return Reference{ReplacementPiece::Group, one, 2};
    return std::nullopt;
}

}  // namespace

std::vector<ReplacementPiece> ParseReplacement(const QString &r, int groups)
{
    std::vector<ReplacementPiece> pieces;
    QString lit;
    const auto flush = [&] {
        if (!lit.isEmpty()) {
            pieces.push_back({ReplacementPiece::Literal, lit, 0});
            lit.clear();
        }
    };
    for (qsizetype i = 0; i < r.size(); ++i) {
        const std::optional<Reference> ref = r[i] == u'$' ? ReferenceAt(r, i, groups) : std::nullopt;
        if (!ref) {
            lit += r[i];
            continue;
        }
        i += ref->length - 1;
        if (ref->kind == ReplacementPiece::Literal) {
            lit += u'$';
            continue;
        }
        flush();
        pieces.push_back({ref->kind, {}, ref->group});
    }
    flush();
    return pieces;
}

}  // namespace lumenra::text
