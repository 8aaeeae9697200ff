#pragma once
#include <QString>

namespace lumenra {

// The piece of text between the first start marker and the first end marker after it.
// An empty start marker means "from the beginning", an empty end marker "to the end";
// both empty, or a marker not found, give empty text. Case is told apart.
QString CutBetween(const QString &text, const QString &startMarker, const QString &endMarker, bool includeStart,
                   bool includeEnd);

}  // namespace lumenra
