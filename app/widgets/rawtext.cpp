// The raw values of multi-line text boxes: shown one line break per line, read back with
// the user's edits and the value's own line breaks.
#include "app/widgets/rawtext.h"

#include "app/widgets/sourcebox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QVariant>

#include <algorithm>

namespace lumenra::app {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// The raw text after the user edited a box: raw is what was put into the box, before what
// it showed then, shown what it shows now. The part that changed is taken as typed (line
// breaks as CR LF); the rest keeps its raw form, so a lone LF or CR the user did not touch
// stays as it was.
QString EditedRaw(const QString &raw, const QString &before, const QString &shown)
{
    if (before == shown)
        return raw;
    // Positions of the box map to the raw text only when it shows one character for
    // each character or CR LF of the raw text.
    if (before.size() != ForDisplay(raw).size())
        return FromDisplay(shown);
    const qsizetype common = std::min(before.size(), shown.size());
    qsizetype head = 0;
    while (head < common && before.at(head) == shown.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && before.at(before.size() - 1 - tail) == shown.at(shown.size() - 1 - tail))
        ++tail;
    const QString out = raw.left(RawOffset(raw, head)) + FromDisplay(shown.mid(head, shown.size() - head - tail)) +
                        raw.mid(RawOffset(raw, before.size() - tail));
    // Pieces that join into one CR LF would show one break less: then the text as typed.
    return ForDisplay(out).size() == shown.size() ? out : FromDisplay(shown);
}

// The raw value a text box was last given, and the text it showed for it.
const char *const kShownValue = "lumenraShownValue";
const char *const kShownText = "lumenraShownText";

// Remembers raw as the value the box shows now, for BoxRaw.
void RememberShown(QPlainTextEdit *box, const QString &raw, const QString &now)
{
    box->setProperty(kShownValue, raw);
    box->setProperty(kShownText, now);
}

// Puts a raw value into a box, one line break to a line (display: ForDisplay(raw)), and
// remembers it.
void ShowRaw(QPlainTextEdit *box, const QString &raw, const QString &display)
{
    auto *source = qobject_cast<SourceBox *>(box);
    if (source != nullptr)
        source->dropPending();
    box->setPlainText(display);
    RememberShown(box, raw, Shown(box));
}

}  // namespace

// Multi-line values shown in a text box: the box keeps one line break per line (CR LF
// and a lone CR become LF). One pass: QString::replace moves the rest of the text once
// per thousand matches, which for a 20 MB source took longer than the box to show it.
QString ForDisplay(const QString &raw)
{
    if (!raw.contains(u'\r'))
        return raw;
    QString s(raw.size(), Qt::Uninitialized);
    QChar *out = s.data();
    const QChar *in = raw.constData();
    const QChar *const end = in + raw.size();
    for (; in < end; ++in) {
        if (*in != u'\r') {
            *out++ = *in;
            continue;
        }
        *out++ = u'\n';
        if (in + 1 < end && in[1] == u'\n')
            ++in;
    }
    s.truncate(out - s.constData());
    return s;
}

// What the user typed into a multi-line box, with CR LF line breaks.
QString FromDisplay(const QString &shown)
{
    QString s = shown;
    s.replace(QChar(0x2029), u'\n');
    s.replace(QStringLiteral("\n"), CRLF);
    return s;
}

// Offset in the raw text of a position in its displayed form (CR LF shown as one break).
qsizetype RawOffset(const QString &raw, qsizetype shown)
{
    qsizetype i = 0;
    for (qsizetype n = 0; n < shown && i < raw.size(); ++n) {
        if (raw.at(i) == u'\r' && i + 1 < raw.size() && raw.at(i + 1) == u'\n')
            i += 2;
        else
            ++i;
    }
    return i;
}

// The text a box shows, character for character: toPlainText() would give a no-break
// space as a blank and a line separator as LF, which the source itself may hold.
QString Shown(const QPlainTextEdit *box)
{
    if (auto *source = qobject_cast<SourceBox *>(const_cast<QPlainTextEdit *>(box)))
        source->settle();
    QString s = box->document()->toRawText();
    s.replace(QChar(0x2029), u'\n');  // the break between paragraphs
    return s;
}

void ShowRaw(QPlainTextEdit *box, const QString &raw) { ShowRaw(box, raw, ForDisplay(raw)); }


void ForgetShown(QPlainTextEdit *box) { box->setProperty(kShownValue, QVariant()); }

// The raw text of a box filled by ShowRaw or SetPlain, with what the user typed into it
// since.
QString BoxRaw(const QPlainTextEdit *box, const QString &fallback)
{
    const QVariant raw = box->property(kShownValue);
    if (!raw.isValid())
        return EditedRaw(fallback, ForDisplay(fallback), Shown(box));
    QVariant shownThen = box->property(kShownText);
    if (!shownThen.isValid())
        if (auto *source = qobject_cast<SourceBox *>(const_cast<QPlainTextEdit *>(box)))
            shownThen = source->shownWhenSet();
    return EditedRaw(raw.toString(), shownThen.toString(), Shown(box));
}

// A text box shows the value only when the value changed since it was last shown: a
// long source is not compared or laid out again on every refresh, and what the user
// typed into the box stays until the value itself changes.
void SetPlain(QPlainTextEdit *box, const QString &raw)
{
    const QVariant last = box->property(kShownValue);
    if (last.isValid()) {
        const QString previous = last.toString();
        if ((previous.constData() == raw.constData() && previous.size() == raw.size()) || previous == raw)
            return;
    }
    // A long text is turned into lines and laid into a document aside; what the box then
    // shows is asked of the box when it is needed (BoxRaw).
    if (auto *source = qobject_cast<SourceBox *>(box); source != nullptr && raw.size() >= SourceBox::kBuildAside) {
        source->showLater(raw, ForDisplay);
        box->setProperty(kShownValue, raw);
        box->setProperty(kShownText, QVariant());
        return;
    }
    const QString display = ForDisplay(raw);
    if (const QString now = Shown(box); now == display)
        RememberShown(box, raw, now);
    else
        ShowRaw(box, raw, display);
}

void SetLine(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

bool FindInBox(QPlainTextEdit *box, const QString &raw)
{
    if (auto *source = qobject_cast<SourceBox *>(box))
        source->settle();
    QTextCursor cursor = box->textCursor();
    const int from = cursor.selectionEnd();
    const QString text = Shown(box);
    // The box shows each line break as one character: so is the search text.
    const QString what = ForDisplay(raw);
    const qsizetype at = text.indexOf(what, from, Qt::CaseSensitive);
    if (at < 0)
        return false;
    cursor.setPosition(static_cast<int>(at));
    cursor.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    return true;
}

}  // namespace lumenra::app
