#pragma once
// The operation log's commands: its context menu (复制全部, 另存为…, 查看完整记录…), the
// window's 菜单 and the window with the whole log, plus the commands on the last run that
// join both menus.
#include <QString>

#include <functional>

class QAction;
class QListWidget;
class QMenu;
class QPoint;
class QWidget;

namespace lumenra::app {

class LogWindow;
class OperationLog;
class Dialogs;

class LogCommands {
public:
    // window: the parent of the menus and of the log's window; logView: 任务完成度.
    LogCommands(QWidget &window, QListWidget &logView, OperationLog &lines, Dialogs &dialogs, QString programDir);

    QMenu *menu() const { return menu_; }  // 菜单
    // Null until the log's window is first opened.
    LogWindow *logWindow() const { return logWindow_; }
    void openLogWindow();
    // A command below the log's own ones in its context menu and in 菜单.
    QAction *addCommand(const QString &caption, const std::function<void()> &run);
    // Closes the log's window if it is open.
    void closeLogWindow();

private:
    void showLogMenu(const QPoint &at);
    QString saveName() const;

    QWidget &window_;
    QListWidget &logView_;
    OperationLog &lines_;
    Dialogs &dialogs_;
    QString programDir_;
    QMenu *menu_ = nullptr;          // 菜单
    QMenu *logMenu_ = nullptr;       // the context menu of 任务完成度
    QAction *commandsAt_ = nullptr;  // the separator above the commands on the last run
    LogWindow *logWindow_ = nullptr;
};

}  // namespace lumenra::app
