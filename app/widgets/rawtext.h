#pragma once
// Multi-line values in text boxes: a box shows one line break per line, while the value
// keeps its own breaks (CR LF, a lone CR or LF). These helpers put a raw value into a
// box, remember what the box showed for it, and give back the raw value with what the
// user typed since, so that a value never round-trips through the widget.
#include <QString>

class QLineEdit;
class QPlainTextEdit;

namespace lumenra::app {

// The text a box shows for raw: CR LF and a lone CR become LF.
QString ForDisplay(const QString &raw);
// What the user typed into a multi-line box, with CR LF line breaks.
QString FromDisplay(const QString &shown);
// Offset in the raw text of a position in its displayed form (CR LF shown as one break).
qsizetype RawOffset(const QString &raw, qsizetype shown);
// The text a box shows, character for character (a no-break space or a line separator
// of the source stays what it is).
QString Shown(const QPlainTextEdit *box);

// Puts a raw value into a box, one line break to a line, and remembers it.
void ShowRaw(QPlainTextEdit *box, const QString &raw);
// Shows raw only when it changed since it was last shown: a long source is not compared
// or laid out again on every refresh, and what the user typed stays until the value
// itself changes. A long text is laid out on a worker thread (SourceBox).
void SetPlain(QPlainTextEdit *box, const QString &raw);
// Forgets the value the box was last given: the next SetPlain shows its value again.
void ForgetShown(QPlainTextEdit *box);
// The raw text of a box filled by ShowRaw or SetPlain (fallback: the value of a box
// that was never filled), with what the user typed into it since.
QString BoxRaw(const QPlainTextEdit *box, const QString &fallback);

// Sets the text of a line box when it differs.
void SetLine(QLineEdit *box, const QString &text);

// Selects the next occurrence of raw (its line breaks as the box shows them) after the
// box's selection; false when there is none.
bool FindInBox(QPlainTextEdit *box, const QString &raw);

}  // namespace lumenra::app
