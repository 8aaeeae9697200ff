// The sliced search for the next match of a pattern.
#include "text/slicedsearch.h"

#include <utility>

namespace lumenra::text {

// The match is found in slices: a search over a window of the text in hard partial mode
// is exact when it ends without touching the window's end; a start position whose
// attempt touched it is tried alone over the whole text. A slow slice narrows the
// windows, so one slice stays short even for patterns that backtrack at every start
// position.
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
        const qsizetype e = n - p <= slices.window() ? n : CharBoundary(text, p + slices.window());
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

}  // namespace lumenra::text
