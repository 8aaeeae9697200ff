#pragma once
// The list items of a source and the columns of a list item: pieces of a text between
// occurrences of a separator, taken as views without copying the text.
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace lumenra::extract {

// The pieces of text between occurrences of a non-empty separator, as views, into
// pieces (emptied first; its storage is reused from one list item to the next).
void SplitViewsInto(QStringView text, QStringView separator, std::vector<QStringView> &pieces);
std::vector<QStringView> SplitViews(QStringView text, QStringView separator);

// Piece number n (from 0) of the text split by a non-empty separator, found without
// splitting the rest; nothing when there are fewer pieces.
std::optional<QStringView> NthPiece(QStringView text, QStringView separator, qsizetype n);

// Occurrences of a non-empty text; 0 for an empty one.
qsizetype CountOccurrences(QStringView text, QStringView what);

// True when a non-empty text occurs.
inline bool Contains(QStringView text, QStringView what) { return !what.isEmpty() && text.indexOf(what) >= 0; }

}  // namespace lumenra::extract
