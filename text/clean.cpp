// The filter and replacement lists of a rule: each entry's matches replaced in slices
// under the cleaning budget, the whole-content filter and the final lists.
#include "text/clean.h"

#include "text/pattern.h"

#include "base/numtext.h"
#include "base/platform/process.h"
#include "base/textops.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace lumenra::text {

namespace {

const QString kReplaceMark = QStringLiteral("{h}");
// Characters from which a buffer is large enough to be worth large pages (4 MiB).
constexpr qsizetype kLargeBuffer = qsizetype(2) << 20;

using Piece = ReplacementPiece;

thread_local CleanBudget *activeBudget = nullptr;

// The matcher of a pattern that must not match the empty text at its start offset, for
// the search that follows an empty match (as the global match iterator does it).
QRegularExpression CompiledNotEmptyAtStart(const QString &pattern)
{
    return CompiledPattern(QStringLiteral("(*NOTEMPTY_ATSTART)") + pattern);
}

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

// The offset moved off the second half of a surrogate pair.
qsizetype CharBoundary(QStringView text, qsizetype i)
{
    return i > 0 && i < text.size() && QChar::isLowSurrogate(text[i].unicode()) ? i + 1 : i;
}

enum class Search { Found, None, Failed };

// The pace of the sliced search: the window each slice searches, narrowed when slices
// are slow and widened when they are quick, and the budget looked at after every group
// of slices. The clock is read once per group, not per match; a slow group makes the
// groups short again, so that one slow slice is followed by a look at the budget.
struct SliceClock {
    static constexpr qsizetype kMaxWindow = 1 << 16;
    static constexpr int kMaxGroup = 16;
    qsizetype window = 64;
    int group = 1;
    int count = 0;
    QElapsedTimer clock;

    SliceClock() { clock.start(); }
    // True when the search must stop: the budget is used up.
    bool tick()
    {
        if (++count < group)
            return false;
        count = 0;
        const qint64 took = clock.restart();
        if (took > 20) {
            window = std::max<qsizetype>(1, window / 16);
            group = 1;
        } else if (took < 2) {
            if (window < kMaxWindow)
                window *= 2;
            group = std::min(kMaxGroup, group * 2);
        }
        return activeBudget && activeBudget->outOfTime();
    }
};

// The first match that starts at or after from, as one search over the whole text would
// find it, found in slices so that the time can be looked at between them: a search
// over a window of the text in hard partial mode is exact when it ends without touching
// the window's end; a start position whose attempt touched it is tried alone over the
// whole text. A slow slice narrows the windows, so one slice stays short even for
// patterns that backtrack at every start position. Failed: a matcher error, or the
// budget ran out.
Search NextMatch(const QRegularExpression &re, QStringView text, qsizetype from, SliceClock &slices,
                 QRegularExpressionMatch &found)
{
    constexpr auto kUnchecked = QRegularExpression::DontCheckSubjectStringMatchOption;
    const qsizetype n = text.size();
    qsizetype p = from;
    for (;;) {
        if (slices.tick())
            return Search::Failed;
        if (p > n)
            return Search::None;
        const qsizetype e = n - p <= slices.window ? n : CharBoundary(text, p + slices.window);
        if (e == n) {
            found = re.match(text, p, QRegularExpression::NormalMatch, kUnchecked);
            if (!found.isValid())
                return Search::Failed;
            return found.hasMatch() ? Search::Found : Search::None;
        }
        QRegularExpressionMatch m = re.match(text.left(e), p, QRegularExpression::PartialPreferFirstMatch, kUnchecked);
        if (!m.isValid())
            return Search::Failed;
        if (m.hasMatch()) {
            found = std::move(m);
            return Search::Found;
        }
        if (!m.hasPartialMatch()) {
            p = e;  // no start position before e can match
            continue;
        }
        // Start positions before the partial one failed without looking past the window.
        const qsizetype s = std::max(p, m.capturedStart(0));
        if (slices.tick())
            return Search::Failed;
        found = re.match(text, s, QRegularExpression::NormalMatch,
                         kUnchecked | QRegularExpression::AnchorAtOffsetMatchOption);
        if (!found.isValid())
            return Search::Failed;
        if (found.hasMatch())
            return Search::Found;
        p = CharBoundary(text, s + 1);
    }
}

// Empties out and makes room for size characters; a page-sized buffer is asked for
// in large pages, so that filling it takes a few faults instead of one per 4 KiB.
void ReserveForPage(QString &out, qsizetype size)
{
    out.resize(0);
    out.reserve(size);
    if (size >= kLargeBuffer)
        platform::PreferLargePages(out.data(), size * qsizetype(sizeof(QChar)));
}

// A pattern of one or more literal texts between "|" (such as "<tr>|</tr>"), matched
// without the regular-expression engine: a whole-page filter of such texts took a third
// of a test import, one match object per hit. Only characters whose case-insensitive
// match is ASCII folding or nothing at all are taken (not k and s, which also match the
// Kelvin sign and the long s), so the matches are the engine's: the leftmost position
// first, and there the first text in the order given.
class LiteralAlternatives {
public:
    static std::optional<LiteralAlternatives> Of(const QString &pattern)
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

    // Every match replaced by the literal replacement, into out, as ReplaceInto does;
    // nothing when the text holds a lone surrogate, which the engine refuses to read.
    // False with over set when the result would pass maxChars.
    std::optional<bool> replaceInto(const QString &text, QStringView replacement, qsizetype maxChars, bool &over,
                                    QString &out) const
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

private:
    static char16_t Fold(char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u; }
    static bool HasSurrogate(const char16_t *d, qsizetype n)
    {
        bool any = false;
        for (qsizetype i = 0; i < n; ++i)
            any |= (d[i] & 0xF800) == 0xD800;
        return any;
    }
    static bool Plain(char16_t u)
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
    static bool MatchesAt(const char16_t *at, const QString &folded)
    {
        const char16_t *f = reinterpret_cast<const char16_t *>(folded.constData());
        for (qsizetype k = 0; k < folded.size(); ++k)
            if ((at[k] < 128 ? Fold(at[k]) : at[k]) != f[k])
                return false;
        return true;
    }

    std::vector<QString> alternatives_;
    bool firstAscii_[128] = {};
    std::vector<char16_t> firstOther_;
    std::optional<char16_t> singleFirst_;
};

// Texts below this length go to the engine: for a column the pattern's check costs as
// much as the match.
constexpr qsizetype kLiteralScanFrom = 4096;

// Every match of the pattern replaced, written into out (whose buffer is reused when it
// is large enough). False when the text stays as it is: no match, an invalid pattern, a
// matcher error, a result over the size limit or a budget that stopped; out is then of
// no use. An empty text is matched as well: "^$" or "^" match it once, which is how a
// rule fills an empty column.
bool ReplaceInto(const QString &text, const QString &pattern, const QString &replacement, QString &out)
{
    if (pattern.isEmpty() && replacement.isEmpty())
        return false;
    CleanBudget *budget = activeBudget;
    if (budget && budget->stopped())
        return false;
    const qsizetype maxChars = budget ? budget->maxChars() : kMaxBuiltChars;
    const auto tooLong = [&] {
        if (budget)
            budget->stopForSize();
        return false;
    };
    if (text.size() >= kLiteralScanFrom && !replacement.contains(u'$')) {
        if (const auto literal = LiteralAlternatives::Of(pattern)) {
            bool over = false;
            if (const std::optional<bool> done = literal->replaceInto(text, replacement, maxChars, over, out))
                return over ? tooLong() : *done;
        }
    }
    const QRegularExpression re = CompiledPattern(pattern);
    if (!re.isValid() || !IsWellFormed(text))
        return false;
    const std::vector<Piece> pieces = ParseReplacement(replacement, re.captureCount());

    const QStringView view(text);
    const qsizetype n = view.size();
    qsizetype last = 0;
    bool any = false;
    if (budget && budget->outOfTime())
        return false;
    SliceClock slices;
    QRegularExpressionMatch m;
    Search step = NextMatch(re, view, 0, slices, m);
    while (step == Search::Found) {
        const qsizetype start = m.capturedStart(0);
        const qsizetype end = m.capturedEnd(0);
        // The size the text reaches with this match replaced, before it is built.
        qsizetype grown = (any ? out.size() : 0) + (start - last);
        for (const Piece &p : pieces) {
            switch (p.kind) {
            case Piece::Literal:
                grown += p.text.size();
                break;
            case Piece::Group:
                grown += m.capturedLength(p.group);
                break;
            case Piece::Before:
                grown += start;
                break;
            case Piece::After:
                grown += n - end;
                break;
            }
        }
        if (grown + (n - end) > maxChars)
            return tooLong();
        if (!any) {
            ReserveForPage(out, text.size());
            any = true;
        }
        out += view.mid(last, start - last);
        for (const Piece &p : pieces) {
            switch (p.kind) {
            case Piece::Literal:
                out += p.text;
                break;
            case Piece::Group:
                out += m.capturedView(p.group);
                break;
            case Piece::Before:
                out += view.left(start);
                break;
            case Piece::After:
                out += view.mid(end);
                break;
            }
        }
        last = end;
        if (start != end) {
            step = NextMatch(re, view, end, slices, m);
            continue;
        }
        // After an empty match: a non-empty one at the same place, else the search goes
        // on one character further.
        if (end >= n)
            break;
        m = CompiledNotEmptyAtStart(pattern).match(view, end, QRegularExpression::NormalMatch,
                                                   QRegularExpression::DontCheckSubjectStringMatchOption |
                                                       QRegularExpression::AnchorAtOffsetMatchOption);
        if (!m.isValid())
            return false;
        step = m.hasMatch() ? Search::Found : NextMatch(re, view, CharBoundary(view, end + 1), slices, m);
    }
    if (step == Search::Failed || !any)
        return false;
    out += view.mid(last);
    return true;
}

// One list entry: "pattern{h}replacement" replaces, anything else removes its matches.
bool ApplyEntryInto(const QString &text, const QString &entry, QString &out)
{
    const qsizetype mark = entry.indexOf(kReplaceMark);
    if (mark < 0)
        return ReplaceInto(text, entry, {}, out);
    const QString pattern = entry.left(mark);
    const qsizetype from = mark + kReplaceMark.size();
    const qsizetype next = entry.indexOf(kReplaceMark, from);
    const QString replacement = next < 0 ? entry.mid(from) : entry.mid(from, next - from);
    return ReplaceInto(text, pattern, replacement, out);
}

QString ApplyEntry(const QString &text, const QString &entry)
{
    QString out;
    return ApplyEntryInto(text, entry, out) ? out : text;
}

}  // namespace

CleanBudget::CleanBudget(qsizetype maxChars, qint64 budgetMs) : maxChars_(maxChars), budgetMs_(budgetMs)
{
    clock_.start();
}

bool CleanBudget::outOfTime()
{
    if (stopped())
        return true;
    if (clock_.elapsed() <= budgetMs_)
        return false;
    problem_ = QStringLiteral("过滤用时超过 %1 秒，已停止：").arg(budgetMs_ / 1000.0) + entry_;
    return true;
}

void CleanBudget::stopForSize()
{
    if (stopped())
        return;
    const double mb = double(maxChars_) / (1024.0 * 1024.0);
    problem_ = QStringLiteral("过滤结果超过 %1 MB，已停止：").arg(mb) + entry_;
}

CleanBudgetScope::CleanBudgetScope(CleanBudget &budget) : previous_(activeBudget) { activeBudget = &budget; }

CleanBudgetScope::~CleanBudgetScope() { activeBudget = previous_; }

bool WithinBuiltLimit(qsizetype chars)
{
    if (chars <= (activeBudget ? activeBudget->maxChars() : kMaxBuiltChars))
        return true;
    if (activeBudget)
        activeBudget->stopForSize();
    return false;
}

QString RegexReplace(const QString &text, const QString &pattern, const QString &replacement)
{
    QString out;
    return ReplaceInto(text, pattern, replacement, out) ? out : text;
}

namespace {

QString EntryName(int number) { return QStringLiteral("第 %1 项").arg(number); }

void NameEntry(const QString &name)
{
    if (activeBudget)
        activeBudget->setEntry(name);
}

}  // namespace

QString ApplyFilterList(const QString &text, const QString &list, const Clock &clock)
{
    const QString entries = ReplaceDateVariables(list, clock);
    NameEntry(EntryName(1));
    if (!entries.contains(kReplaceMark))
        return RegexReplace(text, entries, {});
    if (!entries.contains(u'|'))
        return ApplyEntry(text, entries);
    // Two buffers take turns, so a large page is not copied into fresh memory per entry.
    QString current = text, spare;
    int number = 0;
    for (const QString &entry : Split(entries, QStringLiteral("|"))) {
        NameEntry(EntryName(++number));
        if (ApplyEntryInto(current, entry, spare))
            std::swap(current, spare);
    }
    return current;
}

Result<QString> ApplyFilterListBounded(const QString &text, const QString &list, const Clock &clock,
                                       CleanBudget &budget)
{
    const CleanBudgetScope scope(budget);
    QString out = ApplyFilterList(text, list, clock);
    if (budget.stopped())
        return Status::OutOfRange(QString(), budget.problem());
    return out;
}

QString FinalReplace(const QString &text, int mode, const FinalLists &lists, const Clock &clock)
{
    const bool value = mode == kFinalModeValue;
    const QString filter = ReplaceDateVariables(value ? lists.valueList : lists.textFilter, clock);
    const QString replace = ReplaceDateVariables(value ? lists.valueList : lists.textReplace, clock);
    const QString filterBox = value ? QStringLiteral("数值最终过滤 ") : QStringLiteral("字符最终过滤 ");
    const QString replaceBox = value ? QStringLiteral("数值最终过滤 ") : QStringLiteral("字符最终替换 ");

    QString out = text;
    if (!filter.isEmpty()) {
        NameEntry(filterBox + EntryName(1));
        out = RegexReplace(out, filter, {});
    }
    if (!replace.isEmpty()) {
        NameEntry(replaceBox + EntryName(1));
        if (!replace.contains(kReplaceMark)) {
            out = RegexReplace(out, replace, {});
        } else if (replace.contains(u'|')) {
            int number = 0;
            for (const QString &entry : Split(replace, QStringLiteral("|"))) {
                NameEntry(replaceBox + EntryName(++number));
                if (entry.contains(kReplaceMark))
                    out = ApplyEntry(out, entry);
            }
        } else {
            out = ApplyEntry(out, replace);
        }
    }
    NameEntry(QStringLiteral("列的清理"));
    return ReplaceDateVariables(out, clock);
}

}  // namespace lumenra::text
