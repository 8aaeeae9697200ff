#include "app/collectui/panels.h"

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

namespace {

void Name(QObject *o, const char *array, int index)
{
    o->setObjectName(QString::fromUtf8(array) + u'(' + QString::number(index) + u')');
}

}  // namespace

ExtractPanel::ExtractPanel(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    Name(ui.Label1_7, "Label1", 7);
    Name(ui.Label1_8, "Label1", 8);
    Name(ui.Label1_9, "Label1", 9);
    Name(ui.Label1_10, "Label1", 10);
    Name(ui.Label1_11, "Label1", 11);
    Name(ui.Label1_12, "Label1", 12);
    ui.测试结果->setPlainText(QStringLiteral("序号测试结果\r\n"));
}

RecordPanel::RecordPanel(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    Name(ui.Label1_15, "Label1", 15);
}

RulePanels::RulePanels(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    panels = {ui.Frame2_1, ui.Frame2_2, ui.Frame2_3, ui.Frame2_4, ui.Frame2_5, ui.Frame2_6};
    switches = {ui.Command16, ui.Command14, ui.Command15, ui.Command17, ui.Command18, ui.Command21};
    for (int i = 0; i < 6; ++i)
        Name(panels[static_cast<size_t>(i)], "Frame2", i + 1);
    Name(ui.操作按钮_0, "操作按钮", 0);
    Name(ui.操作按钮_1, "操作按钮", 1);
    Name(ui.操作按钮_2, "操作按钮", 2);
}

Form3Window::Form3Window(QWidget *parent) : QWidget(parent, Qt::Window)
{
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
}

Form5Window::Form5Window(QWidget *parent) : QWidget(parent, Qt::Window)
{
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    boxes = {ui.Text1_0, ui.Text1_1, ui.Text1_2, ui.Text1_3};
    markers = {ui.分隔符_0, ui.分隔符_1, ui.分隔符_2, ui.分隔符_3};
    for (int i = 0; i < 4; ++i) {
        Name(boxes[static_cast<size_t>(i)], "Text1", i);
        Name(markers[static_cast<size_t>(i)], "分隔符", i);
    }
    Name(ui.Command2_0, "Command2", 0);
    Name(ui.Command2_1, "Command2", 1);
}

void Form5Window::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

}  // namespace lumenra::app
