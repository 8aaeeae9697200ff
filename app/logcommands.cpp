// The operation log's menus and its window: copying and saving the log, opening it whole,
// and the commands on the last run.
#include "app/logcommands.h"

#include "app/logwindow.h"
#include "app/widgets/logmodel.h"
#include "app/widgets/dialogs.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

namespace lumenra::app {

// Two menus parented to the window share their QAction objects, so one handler serves an entry
// wherever it is picked. The log's window is made on the first request and then kept; from that
// moment the log's callbacks pass it each new line and each clearing. The handlers capture this
// object, which therefore has to stay at its address and outlive the signals they answer.
LogCommands::LogCommands(QWidget &window, QListWidget &logView, OperationLog &lines, Dialogs &dialogs,
                         QString programDir)
    : window_(window), logView_(logView), lines_(lines), dialogs_(dialogs), programDir_(std::move(programDir))
{
    menu_ = new QMenu(&window_);
    menu_->setObjectName(QStringLiteral("菜单"));

    // A double-click or 菜单 opens the log whole; its context menu copies or saves it.
    logMenu_ = new QMenu(&window_);
    logMenu_->setObjectName(QStringLiteral("logMenu"));
    QAction *copyAll = logMenu_->addAction(QStringLiteral("复制全部"));
    QObject::connect(copyAll, &QAction::triggered, &window_, [this] { CopyLogToClipboard(lines_); });
    QAction *saveAs = logMenu_->addAction(QStringLiteral("另存为…"));
    QObject::connect(saveAs, &QAction::triggered, &window_, [this] { SaveLogAs(lines_, dialogs_, saveName()); });
    QAction *whole = logMenu_->addAction(QStringLiteral("查看完整记录…"));
    QObject::connect(whole, &QAction::triggered, &window_, [this] { openLogWindow(); });
    // Stays hidden until addCommand() puts an entry below it.
    commandsAt_ = logMenu_->addSeparator();
    commandsAt_->setVisible(false);
    menu_->addAction(whole);
    logView_.setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(&logView_, &QWidget::customContextMenuRequested, &window_,
                     [this](const QPoint &at) { showLogMenu(at); });
}

// Plain concatenation, so programDir_ has to end in a separator: "D:/p/" gives "D:/p/操作记录.txt".
QString LogCommands::saveName() const { return programDir_ + QStringLiteral("操作记录.txt"); }

void LogCommands::openLogWindow()
{
    if (logWindow_ == nullptr) {
        logWindow_ = new LogWindow(lines_, dialogs_, saveName(), &window_);
        // Set only once the window exists, as both lambdas use it unchecked; entries logged
        // earlier are read by its constructor.
        lines_.onAppended = [this](const LogEntry &entry) { logWindow_->lineAdded(entry); };
        lines_.onCleared = [this] { logWindow_->reload(); };
    }
    logWindow_->showOver(window_);
}

// The position arrives in viewport coordinates, because the list is a scroll area.
void LogCommands::showLogMenu(const QPoint &at) { logMenu_->popup(logView_.viewport()->mapToGlobal(at)); }

QAction *LogCommands::addCommand(const QString &caption, const std::function<void()> &run)
{
    auto *action = new QAction(caption, &window_);
    // run is copied into the handler, since the caller's function may be gone when the action
    // fires.
    QObject::connect(action, &QAction::triggered, &window_, [run] { run(); });
    commandsAt_->setVisible(true);
    logMenu_->addAction(action);
    menu_->addAction(action);
    return action;
}

void LogCommands::closeLogWindow()
{
    if (logWindow_ != nullptr)
        logWindow_->close();
}

}  // namespace lumenra::app
