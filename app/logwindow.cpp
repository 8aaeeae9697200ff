// The log window: the whole operation log of the last run, to read, copy and save.
#include "app/logwindow.h"

#include "app/widgets/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace lumenra::app {

// Shows an operation log as coloured text and exports it. reload() rebuilds the view from the
// log's entries and lineAdded() appends a single one; both go through addLine(), which filters and
// colours, and then refresh the counts. Copying, saving and counting read the log itself, so the
// filter changes only what is displayed. The log is held by reference and has to outlive the
// window.
QColor LevelColour(LogLevel level, const QColor &plain)
{
    switch (level) {
    case LogLevel::Plain:
        break;
    case LogLevel::Warning:
        return QColor(176, 96, 0);
    case LogLevel::Failure:
        return QColor(200, 0, 0);
    }
    return plain;
}

void CopyLogToClipboard(const OperationLog &log) { QApplication::clipboard()->setText(log.text()); }

void SaveLogAs(const OperationLog &log, Dialogs &dialogs, const QString &suggested)
{
    const std::optional<QString> path =
        dialogs.chooseSaveFile(QStringLiteral("另存为"), suggested, QStringLiteral("文本文件 (*.txt);;所有文件 (*)"));
    // Without a chosen path nothing is written and no message appears.
    if (!path)
        return;
    if (const Status s = log.saveTo(*path); !s.ok())
        dialogs.show(MessageIcon::Warning, kNoticeTitle, QStringLiteral("操作记录没有保存：") + s.message());
}

LogWindow::LogWindow(const OperationLog &log, Dialogs &dialogs, const QString &suggestedFile, QWidget *parent)
    : QWidget(parent, Qt::Window), log_(log), dialogs_(dialogs), suggestedFile_(suggestedFile)
{
    setObjectName(QStringLiteral("LogWindow"));
    setWindowTitle(QStringLiteral("操作记录"));

    c_.lines = new QPlainTextEdit(this);
    c_.lines->setObjectName(QStringLiteral("logLines"));
    c_.lines->setReadOnly(true);
    c_.lines->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    c_.lines->setTabStopDistance(QFontMetrics(c_.lines->font()).horizontalAdvance(QLatin1Char(' ')) * 4);
    c_.problemsOnly = new QCheckBox(QStringLiteral("只看警告和失败"), this);
    c_.problemsOnly->setObjectName(QStringLiteral("problemsOnly"));
    c_.counts = new QLabel(this);
    c_.counts->setObjectName(QStringLiteral("logCounts"));
    c_.copyAll = new QPushButton(QStringLiteral("复制全部"), this);
    c_.copyAll->setObjectName(QStringLiteral("copyAll"));
    c_.saveAs = new QPushButton(QStringLiteral("另存为…"), this);
    c_.saveAs->setObjectName(QStringLiteral("saveAs"));

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(c_.problemsOnly);
    bottom->addSpacing(12);
    bottom->addWidget(c_.counts, 1);
    bottom->addWidget(c_.copyAll);
    bottom->addWidget(c_.saveAs);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(c_.lines, 1);
    layout->addLayout(bottom);
    setMinimumSize(420, 220);

    // toggled also fires for setProblemsOnly(), but only when the state really changes, so setting
    // the same value rebuilds nothing.
    connect(c_.problemsOnly, &QCheckBox::toggled, this, [this] { reload(); });
    connect(c_.copyAll, &QPushButton::clicked, this, [this] { CopyLogToClipboard(log_); });
    connect(c_.saveAs, &QPushButton::clicked, this, [this] { SaveLogAs(log_, dialogs_, suggestedFile_); });
    // Last, because it needs the check box, the text and the label; it brings in entries logged
    // before the window existed.
    reload();
}

bool LogWindow::problemsOnly() const { return c_.problemsOnly->isChecked(); }
void LogWindow::setProblemsOnly(bool on) { c_.problemsOnly->setChecked(on); }

void LogWindow::reload()
{
    c_.lines->clear();
    for (const LogEntry &e : log_.entries())
        addLine(e);
    showCounts();
    // A rebuild ends at the newest line, wherever the reader was before.
    c_.lines->verticalScrollBar()->setValue(c_.lines->verticalScrollBar()->maximum());
}

void LogWindow::lineAdded(const LogEntry &entry)
{
    // A reader scrolled up stays where they are; otherwise the newest line is in view.
    QScrollBar *bar = c_.lines->verticalScrollBar();
    // Read before the line goes in, because adding it can raise the maximum: at 40 of 40, a new
    // maximum of 41 would make the reader look scrolled up.
    const bool atEnd = bar->value() == bar->maximum();
    addLine(entry);
    showCounts();
    if (atEnd)
        bar->setValue(bar->maximum());
}

void LogWindow::addLine(const LogEntry &entry)
{
    if (problemsOnly() && entry.level == LogLevel::Plain)
        return;
    QTextCharFormat format;
    format.setForeground(LevelColour(entry.level, palette().color(QPalette::Text)));
    QTextCursor cursor(c_.lines->document());
    cursor.movePosition(QTextCursor::End);
    // An empty document already has one block, which takes the first line; a new block here would
    // leave a blank line on top.
    if (!c_.lines->document()->isEmpty())
        cursor.insertBlock();
    // A line break inside a line (a data name may hold one) stays inside its block.
    QString text = entry.line;
    // The pair goes first: replaced singly, "a\r\nb" would get two separators instead of one.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator).replace(QLatin1Char('\r'), QChar::LineSeparator);
    cursor.insertText(text, format);
}

void LogWindow::showCounts()
{
    c_.counts->setText(QStringLiteral("共 %1 行，警告 %2 行，失败 %3 行")
                           .arg(log_.entries().size())
                           .arg(log_.warnings())
                           .arg(log_.failures()));
}

void LogWindow::showOver(const QWidget &anchor)
{
    if (!placed_) {
        // The first time only: later the window keeps the size and place the user gave it.
        placed_ = true;
        const QScreen *screen = anchor.screen();
        const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
        const QRect owner = anchor.frameGeometry();
        // An available area of 1366 x 728 gives 900 x 485: three quarters of the width is capped
        // at 900, two thirds of the height stays below 520.
        QSize size(qMin(900, area.width() * 3 / 4), qMin(520, area.height() * 2 / 3));
        QPoint at;
        // With the area's right edge at 1919 and the owner's at 1204, 715 pixels are free: the
        // width becomes 699 and x 1212. The 16 covers the 8-pixel gap to the owner and as much at
        // the screen's edge.
        if (area.right() - owner.right() >= 600) {
            // Beside the main window where the screen has room for it.
            size.setWidth(qMin(size.width(), area.right() - owner.right() - 16));
            at = QPoint(owner.right() + 8, owner.top());
        } else {
            // Otherwise cascaded over it, leaving its caption, root box and bars in view.
            at = owner.topLeft() + QPoint(40, 110);
        }
        resize(size);
        // move() places the outer frame while resize() sets the client area, so the frame's extra
        // is added before the bounds are worked out.
        const QSize frame = size + (frameGeometry().size() - geometry().size());
        // Wholly on the screen.
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() + 1 - frame.width())));
        at.setY(qBound(area.top(), at.y(), qMax(area.top(), area.bottom() + 1 - frame.height())));
        move(at);
    }
    show();
    // For a window already open behind others, show() alone would not bring it forward.
    raise();
    activateWindow();
}

}  // namespace lumenra::app
