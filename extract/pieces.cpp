// Splitting a source into list items and a list item into columns, on views.
#include "extract/pieces.h"

namespace lumenra::extract {

void SplitViewsInto(QStringView text, QStringView separator, std::vector<QStringView> &pieces)
{
    pieces.clear();
    qsizetype from = 0;
    for (;;) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseSensitive);
        if (at < 0) {
            pieces.push_back(text.mid(from));
            return;
        }
        pieces.push_back(text.mid(from, at - from));
        from = at + separator.size();
    }
}

std::vector<QStringView> SplitViews(QStringView text, QStringView separator)
{
    std::vector<QStringView> pieces;
    SplitViewsInto(text, separator, pieces);
    return pieces;
}

std::optional<QStringView> NthPiece(QStringView text, QStringView separator, qsizetype n)
{
    if (n < 0)
        return std::nullopt;
    qsizetype from = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype at = text.indexOf(separator, from, Qt::CaseSensitive);
        if (at < 0)
            return std::nullopt;
        from = at + separator.size();
    }
    const qsizetype end = text.indexOf(separator, from, Qt::CaseSensitive);
    return end < 0 ? text.mid(from) : text.mid(from, end - from);
}

qsizetype CountOccurrences(QStringView text, QStringView what)
{
    if (what.isEmpty())
        return 0;
    qsizetype n = 0;
    for (qsizetype at = text.indexOf(what); at >= 0; at = text.indexOf(what, at + what.size()))
        ++n;
    return n;
}

}  // namespace lumenra::extract
