#include "app/collectui/panels.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QTextDocument>
#include <QThread>

namespace lumenra::app {

SourceBox::~SourceBox() { dropPending(); }

void SourceBox::showLater(const QString &text)
{
    dropPending();
    // The new document takes the settings of the one the box has now.
    const QTextDocument *now = document();
    const QFont font = now->defaultFont();
    const QTextOption option = now->defaultTextOption();
    const qreal margin = now->documentMargin();
    QThread *const gui = thread();
    const quint64 generation = ++generation_;
    pending_ = std::async(std::launch::async, [=, this]() -> QTextDocument * {
        auto *doc = new QTextDocument;
        auto *layout = new QPlainTextDocumentLayout(doc);
        doc->setDocumentLayout(layout);
        doc->setDefaultFont(font);
        doc->setDefaultTextOption(option);
        doc->setDocumentMargin(margin);
        doc->setPlainText(text);
        doc->setModified(false);
        doc->moveToThread(gui);
        // The box takes the document in its own thread at the next event-loop pass; the
        // box waits for this thread before it goes away, so it is there to take it.
        QMetaObject::invokeMethod(
            this,
            [this, generation] {
                if (generation_ == generation)
                    settle();
            },
            Qt::QueuedConnection);
        return doc;
    });
}

void SourceBox::settle()
{
    if (!pending_.valid())
        return;
    QTextDocument *doc = pending_.get();
    QTextDocument *old = document();
    doc->setUndoRedoEnabled(old->isUndoRedoEnabled());
    // The box's first document belongs to its text control, which deletes it in
    // setDocument; the later ones belong to the box.
    const bool ours = old->parent() == this;
    doc->setParent(this);
    setDocument(doc);
    if (ours)
        delete old;
}

void SourceBox::dropPending()
{
    if (pending_.valid())
        delete pending_.get();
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
