// The plain-text box of the collection windows: its events, and long texts laid out on a
// worker thread before the box takes them.
#include "app/widgets/sourcebox.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QThread>

#include <chrono>

namespace lumenra::app {

SourceBox::~SourceBox()
{
    dropPending();
    for (std::future<void> &d : disposals_)
        d.wait();
}

namespace {

// An empty document with the settings of like.
QTextDocument *NewDocument(const QFont &font, const QTextOption &option, qreal margin)
{
    auto *doc = new QTextDocument;
    doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
    doc->setDefaultFont(font);
    doc->setDefaultTextOption(option);
    doc->setDocumentMargin(margin);
    return doc;
}

}  // namespace

void SourceBox::showLater(const QString &raw, QString (*toDisplay)(const QString &))
{
    dropPending();
    // The new document takes the settings of the one the box has now.
    const QTextDocument *now = document();
    const QFont font = now->defaultFont();
    const QTextOption option = now->defaultTextOption();
    const qreal margin = now->documentMargin();
    QThread *const gui = thread();
    const quint64 generation = ++generation_;
    pending_ = std::async(std::launch::async, [=, this]() -> Built {
        Built built;
        built.shown = toDisplay(raw);
        QTextDocument *doc = NewDocument(font, option, margin);
        doc->setPlainText(built.shown);
        doc->setModified(false);
        // A document turns these into paragraph breaks: then the box shows the text as read back.
        if (built.shown.contains(QChar::ParagraphSeparator) || built.shown.contains(QChar(0xfdd0)) ||
            built.shown.contains(QChar(0xfdd1))) {
            built.shown = doc->toRawText();
            built.shown.replace(QChar::ParagraphSeparator, u'\n');
        }
        // Each line's layout object is made here: the box, taking the document, only
        // clears them.
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
            block.layout();
        doc->moveToThread(gui);
        built.doc = doc;
        // The box takes the document in its own thread at the next event-loop pass; the
        // box waits for this thread before it goes away, so it is there to take it.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation_ == generation)
                    settle();
            },
            Qt::QueuedConnection);
        return built;
    });
}

void SourceBox::settle()
{
    if (!pending_.valid())
        return;
    Built built = pending_.get();
    built.doc->setUndoRedoEnabled(document()->isUndoRedoEnabled());
    built.doc->setParent(this);
    replaceDocument(built.doc);
    shownWhenSet_ = built.shown;
}

QString SourceBox::shownWhenSet()
{
    settle();
    return shownWhenSet_;
}

void SourceBox::clearAside()
{
    dropPending();
    const QTextDocument *now = document();
    if (now->characterCount() < kBuildAside) {
        clear();
        return;
    }
    QTextDocument *doc = NewDocument(now->defaultFont(), now->defaultTextOption(), now->documentMargin());
    doc->setUndoRedoEnabled(now->isUndoRedoEnabled());
    doc->setParent(this);
    replaceDocument(doc);
}

void SourceBox::replaceDocument(QTextDocument *doc)
{
    QTextDocument *old = document();
    // Taken from the text control, which would delete it in setDocument.
    old->setParent(nullptr);
    setDocument(doc);
    // A long document takes a while to free: that is done on a worker thread.
    std::erase_if(disposals_, [](const std::future<void> &d) {
        return d.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    if (old->characterCount() < kBuildAside) {
        delete old;
        return;
    }
    old->moveToThread(nullptr);
    disposals_.push_back(std::async(std::launch::async, [old] { delete old; }));
}

void SourceBox::dropPending()
{
    if (pending_.valid())
        delete pending_.get().doc;
}

bool SourceBox::event(QEvent *event)
{
    settleForInput(event);
    return QPlainTextEdit::event(event);
}

bool SourceBox::viewportEvent(QEvent *event)
{
    settleForInput(event);
    return QPlainTextEdit::viewportEvent(event);
}

void SourceBox::settleForInput(const QEvent *event)
{
    // Input reaches the box only with its document in place.
    if (pending_.valid()) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::InputMethod:
        case QEvent::InputMethodQuery:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
        case QEvent::FocusIn:
            settle();
            break;
        default:
            break;
        }
    }
}

void SourceBox::keyPressEvent(QKeyEvent *event)
{
    QPlainTextEdit::keyPressEvent(event);
    emit keyPressed(event->key(), event->modifiers());
}

void SourceBox::keyReleaseEvent(QKeyEvent *event)
{
    QPlainTextEdit::keyReleaseEvent(event);
    emit keyReleased(event->key(), event->modifiers());
}

}  // namespace lumenra::app
