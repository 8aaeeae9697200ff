#pragma once
// The main window Form1: the DZH root directory box, the two progress bars, the start
// button, the three input lists, the operation log and the web pane, plus the hidden
// controls of the collection and TDX features. The controls come from the Designer
// form app/mainwindow.ui; this class wires them to the parts that work on them (input
// lists, runs, log commands, start-up, the collection side and the TDX tools).
#include "base/messages.h"
#include "store/importrun.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;

namespace lumenra::app {

class CollectUi;
class LogWindow;
class OperationLog;
class TdxPanel;
class Dialogs;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // programDir: the folder holding the program's own files, ending in one separator.
    // dialogs: where the messages, questions, input boxes and file choices of this window,
    // the collection windows and the TDX tools go; null means real dialogs on this window.
    explicit MainWindow(const QString &programDir, Dialogs *dialogs = nullptr, QWidget *parent = nullptr);
    // Messages with an OK button go to messages; a question or an input box is shown
    // there too and answered 否 or cancelled, a choice of file cancelled.
    MainWindow(const QString &programDir, MessageBoxes *messages, QWidget *parent = nullptr);
    ~MainWindow() override;

    QString programDirectory() const;
    QString runLogPath() const;
    // True while the import run behind the start button is under way.
    bool isRunning() const;
    const store::RunState &runState() const;
    // The collection panels, Form3 and Form5 (hidden unless [界面] 高级=1).
    CollectUi *collectUi() const;
    // The TDX tools: hidden signal editor, data items, 菜单 entries, Form4 and Form6.
    TdxPanel *tdxPanel() const;

    // The lines of the operation log 任务完成度 (of the last run).
    const OperationLog &operationLog() const;
    // The window with the whole log; null until it is first opened.
    LogWindow *logWindow() const;
    // Opens the whole log in its window (a double-click on the log, or 菜单).
    void showLogWindow();
    // Adds a command to the log's context menu and to 菜单, below the log's own ones
    // (for commands on the last run, such as taking its import back).
    QAction *addLogCommand(const QString &caption, const std::function<void()> &run);

    // Centres the window on the screen it will appear on.
    void centreOnScreen();

    // The window caption from the build: Lumenra-major.minor.0.revision.
    static QString Caption();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // True when pos (in the window) lies on no visible control.
    bool onBackground(const QPoint &pos) const;
    void closeEvent(QCloseEvent *event) override;

private slots:
    // "开始导入" (一键写入): the whole run over the three lists; with Shift held, its
    // preview first (nothing is written unless the user then chooses 导入).
    void onStartClicked();
    // The timer 延迟读取默认 after start-up or a drop: reloads the lists, shows the start page.
    void loadDefaultLists();
    // Hidden button Command22: the string-data pass alone.
    void runStringPassOnly();
    // Hidden button Command23 "加载": empties the related-series list and reloads the lists.
    void reloadLists();
    // Hidden button Command2 "读取本地": the file named in Text3 becomes the source Text1 shows.
    void readLocalFile();

private:
    MainWindow(const QString &programDir, MessageBoxes *messages, Dialogs *dialogs, QWidget *parent);

    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace lumenra::app
