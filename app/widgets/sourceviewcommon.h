#pragma once
// What the files of the source view share: the margin around its text and what counts
// as a line break. For those files only, not for the box's users.
#include <QChar>
#include <QtGlobal>

namespace lumenra::app::sourceviewcommon {

// The margin around the text, as a QTextDocument's default.
inline constexpr qreal kMargin = 4;

inline bool IsBreak(QChar c) { return c == u'\n' || c == u'\r'; }

}  // namespace lumenra::app::sourceviewcommon
