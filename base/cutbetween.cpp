#include "base/cutbetween.h"

namespace lumenra {

QString CutBetween(const QString &text, const QString &startMarker, const QString &endMarker, bool includeStart,
                   bool includeEnd)
{
    if (startMarker.isEmpty() && endMarker.isEmpty())
        return {};

    QStringView piece(text);
    if (!startMarker.isEmpty()) {
        const qsizetype at = piece.indexOf(startMarker, 0, Qt::CaseSensitive);
        if (at < 0)
            return {};
        piece = piece.sliced(includeStart ? at : at + startMarker.size());
        if (endMarker.isEmpty())
            return piece.toString();
    }

    const qsizetype end = piece.indexOf(endMarker, 0, Qt::CaseSensitive);
    if (end < 0)
        return {};
    return piece.first(includeEnd ? end + endMarker.size() : end).toString();
}

}  // namespace lumenra
