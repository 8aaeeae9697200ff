#pragma once
// Split, search and replace with the old runtime's edge cases, which rule lists and
// separators rely on. Letter case is told apart.
#include <QString>
#include <QStringList>
#include <QStringView>

namespace lumenra {

// The pieces between separators. An empty text gives no pieces; an empty separator gives
// the whole text as one piece; a separator at the end gives an empty last piece.
QStringList Split(const QString &text, const QString &separator);

// Index (0-based) of the first occurrence of what at or after from, or -1. Searching
// for an empty text, or in an empty text, finds nothing.
qsizetype InStr(QStringView text, QStringView what, qsizetype from = 0);

// True when the text holds CR, LF or NUL, which would end a line of a settings file or
// of a request header and start one of its own.
bool HoldsLineBreak(QStringView text);

// Every occurrence of what replaced, left to right without overlaps. An empty what
// changes nothing.
QString Replace(const QString &text, const QString &what, const QString &with);

}  // namespace lumenra
