// The replacement of every match of one pattern: literal alternatives by a plain scan,
// any other pattern by the matcher in slices, both within the size limit of built texts
// and the cleaning budget.
#include "text/replace.h"

#include "text/literalscan.h"
#include "text/pattern.h"
#include "text/slicedsearch.h"

#include "base/platform/process.h"

#include <optional>
#include <vector>

namespace lumenra::text {

namespace {

// Characters from which a buffer is large enough to be worth large pages (4 MiB).
constexpr qsizetype kLargeBuffer = qsizetype(2) << 20;
// Texts below this length go to the engine: for a column the pattern's check costs as
// much as the match.
constexpr qsizetype kLiteralScanFrom = 4096;

using Piece = ReplacementPiece;

enum class Outcome { Replaced, Unchanged, TooLong };

// False when the text holds a lone surrogate: the matcher cannot read it.
bool IsWellFormed(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c)) {
            if (i + 1 >= n || !QChar::isLowSurrogate(text[i + 1].unicode()))
                return false;
            ++i;
        } else if (QChar::isLowSurrogate(c)) {
            return false;
        }
    }
    return true;
}

// The literal scan, when the pattern is a list of literal texts, the text long enough to
// be worth it and the replacement free of references; nothing when the engine must do it.
std::optional<Outcome> LiteralReplaceInto(const QString &text, const QString &pattern, const QString &replacement,
                                          qsizetype maxChars, QString &out)
{
    if (text.size() < kLiteralScanFrom || replacement.contains(u'$'))
        return std::nullopt;
    const auto literal = LiteralAlternatives::Of(pattern);
    if (!literal)
        return std::nullopt;
    bool over = false;
    const std::optional<bool> done = literal->replaceInto(text, replacement, maxChars, over, out);
    if (!done)
        return std::nullopt;
    return over ? Outcome::TooLong : *done ? Outcome::Replaced : Outcome::Unchanged;
}

// The length of the match's replacement.
qsizetype ExpandedLength(const std::vector<Piece> &pieces, const QRegularExpressionMatch &m, qsizetype textSize)
{
    qsizetype length = 0;
    for (const Piece &p : pieces) {
        switch (p.kind) {
        case Piece::Literal:
            length += p.text.size();
            break;
        case Piece::Group:
            length += m.capturedLength(p.group);
            break;
        case Piece::Before:
            length += m.capturedStart(0);
            break;
        case Piece::After:
            length += textSize - m.capturedEnd(0);
            break;
        }
    }
    return length;
}

// The match's replacement appended to out.
void AppendExpansion(QString &out, const std::vector<Piece> &pieces, const QRegularExpressionMatch &m,
                     QStringView text)
{
    for (const Piece &p : pieces) {
        switch (p.kind) {
        case Piece::Literal:
            out += p.text;
            break;
        case Piece::Group:
            out += m.capturedView(p.group);
            break;
        case Piece::Before:
            out += text.left(m.capturedStart(0));
            break;
        case Piece::After:
            out += text.mid(m.capturedEnd(0));
            break;
        }
    }
}

// The match after an empty one at end: a non-empty one at the same place, as the global
// match iterator finds it, else the next one a character further on.
Search NextAfterEmpty(const QRegularExpression &re, const QString &pattern, QStringView text, qsizetype end,
                      SliceClock &slices, QRegularExpressionMatch &m)
{
    m = CompiledPattern(QStringLiteral("(*NOTEMPTY_ATSTART)") + pattern)
            .match(text, end, QRegularExpression::NormalMatch,
                   QRegularExpression::DontCheckSubjectStringMatchOption |
                       QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.isValid())
        return Search::Failed;
    return m.hasMatch() ? Search::Found : NextMatch(re, text, CharBoundary(text, end + 1), slices, m);
}

// Every match replaced by the matcher, found in slices under the budget.
Outcome EngineReplaceInto(const QString &text, const QString &pattern, const QString &replacement,
                          CleanBudget *budget, qsizetype maxChars, QString &out)
{
    const QRegularExpression re = CompiledPattern(pattern);
    if (!re.isValid() || !IsWellFormed(text))
        return Outcome::Unchanged;
    const std::vector<Piece> pieces = ParseReplacement(replacement, re.captureCount());
    if (budget && budget->outOfTime())
        return Outcome::Unchanged;
    const QStringView view(text);
    const qsizetype n = view.size();
    qsizetype last = 0;
    bool any = false;
    SliceClock slices(budget);
    QRegularExpressionMatch m;
    Search step = NextMatch(re, view, 0, slices, m);
    while (step == Search::Found) {
        const qsizetype start = m.capturedStart(0);
        const qsizetype end = m.capturedEnd(0);
        // The size the text reaches with this match replaced, before it is built.
        if ((any ? out.size() : 0) + (start - last) + ExpandedLength(pieces, m, n) + (n - end) > maxChars)
            return Outcome::TooLong;
        if (!any) {
            ReserveForPage(out, text.size());
            any = true;
        }
        out += view.mid(last, start - last);
        AppendExpansion(out, pieces, m, view);
        last = end;
        if (start != end)
            step = NextMatch(re, view, end, slices, m);
        else if (end >= n)
            break;
        else
            step = NextAfterEmpty(re, pattern, view, end, slices, m);
    }
    if (step == Search::Failed || !any)
        return Outcome::Unchanged;
    out += view.mid(last);
    return Outcome::Replaced;
}

}  // namespace

void ReserveForPage(QString &out, qsizetype size)
{
    out.resize(0);
    out.reserve(size);
    if (size >= kLargeBuffer)
        platform::PreferLargePages(out.data(), size * qsizetype(sizeof(QChar)));
}

bool ReplaceInto(const QString &text, const QString &pattern, const QString &replacement, QString &out)
{
    if (pattern.isEmpty() && replacement.isEmpty())
        return false;
    CleanBudget *budget = ActiveBudget();
    if (budget && budget->stopped())
        return false;
    const qsizetype maxChars = budget ? budget->maxChars() : kMaxBuiltChars;
    std::optional<Outcome> outcome = LiteralReplaceInto(text, pattern, replacement, maxChars, out);
    if (!outcome)
        outcome = EngineReplaceInto(text, pattern, replacement, budget, maxChars, out);
    if (*outcome == Outcome::TooLong && budget)
        budget->stopForSize();
    return *outcome == Outcome::Replaced;
}

QString RegexReplace(const QString &text, const QString &pattern, const QString &replacement)
{
    QString out;
    return ReplaceInto(text, pattern, replacement, out) ? out : text;
}

}  // namespace lumenra::text
