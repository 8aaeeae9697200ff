#pragma once
// The three input lists of the main window as drop targets: a drop onto a list checks and
// adds its files, a double-click removes an entry, a drop onto the window elsewhere names
// a new root and reloads; every change goes to the list's file and to the file count on
// the overall bar.
#include "app/inputlists.h"
#include "base/messages.h"
#include "store/listentry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include <QObject>

class QDragMoveEvent;
class QDropEvent;
class QEvent;
class QLineEdit;
class QListWidget;
class QMimeData;
class QMouseEvent;
class QPushButton;
class QTimer;

namespace lumenra::app {

class ProgressBar;

// The controls the lists work on.
struct ListControls {
    QListWidget *series = nullptr;       // 文件列表
    QListWidget *strings = nullptr;      // 文件列表2
    QListWidget *unrelated = nullptr;    // 文件列表3
    ProgressBar *overallBar = nullptr;   // ProgressBar2: the file count
    QLineEdit *droppedFolder = nullptr;  // Label12: the folder of the last drop onto the window
    QTimer *reloadTimer = nullptr;       // 延迟读取默认: reloads the lists when it fires
};

class ListTargets {
public:
    // trace: writes a tag to run.log (an entry dropped at load is named there).
    ListTargets(const ListControls &controls, QString programDir, MessageBoxes &messages,
                std::function<void(const QString &)> trace);

    QListWidget *listOf(ListKind kind) const;
    // The list whose view (or its viewport's view) object is; none for other objects.
    std::optional<ListKind> kindOf(const QObject *object) const;

    // The run's files of a list: each entry split into data name and path.
    static QList<store::ListEntry> runEntriesOf(const QListWidget *list);

    // The overall bar shows how many files the three lists hold (统计需要导入文件数量).
    void showFileCount();
    // The lists from their files, entries whose file no longer passes left out.
    void loadLists();
    void dropOntoList(ListKind kind, const QMimeData *mime);
    void doubleClickOnList(ListKind kind);
    // A drop onto the window's background, the root box, the start button or the log.
    void dropOntoWindow(const QMimeData *mime, bool ontoLog);
    // Empties the related-series list and reloads the lists when the timer fires.
    void reloadLater();

private:
    static QStringList entriesOf(const QListWidget *list);
    // The list as shown goes to its file. A file that cannot be written leaves the list
    // as shown for this session; the next change tries again (the window never says).
    void saveList(ListKind kind);

    ListControls c_;
    QString programDir_;
    MessageBoxes &messages_;
    std::function<void(const QString &)> trace_;
};

// The event filter of the drop targets: the three lists, the root box, the start button
// and the log. A list takes any drop and removes its selected entry on a double-click;
// the others take drops of files as a drop onto the window.
class DropFilter : public QObject {
public:
    struct Targets {
        QLineEdit *rootBox = nullptr;        // 大智慧目录
        QPushButton *startButton = nullptr;  // 一键写入
        QListWidget *log = nullptr;          // 任务完成度
    };
    // openLog: a double-click on the log; startReleased: a release on the start button,
    // with whether Shift was held.
    DropFilter(QObject *parent, ListTargets &lists, const Targets &targets, std::function<void()> openLog,
               std::function<void(bool shift)> startReleased);

    // Installs the filter and lets the targets take drops.
    void install();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each returns true when the event is taken (not passed on).
    bool takeDrag(QDragMoveEvent &drag, bool ontoList);
    // A press on a list's blank area, which keeps the list's selection.
    static bool keepsSelection(const QObject *watched, QObject *target, const QMouseEvent &press);
    bool takeDrop(QDropEvent &drop, std::optional<ListKind> kind, const QObject *target);
    // On a list: its selected entry removed; on the log: the log's window.
    bool takeDoubleClick(std::optional<ListKind> kind, const QObject *target);

    ListTargets &lists_;
    Targets t_;
    std::function<void()> openLog_;
    std::function<void(bool)> startReleased_;
};

}  // namespace lumenra::app
