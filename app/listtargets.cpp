// The input lists as drop targets: adding, refusing and removing entries, the list files
// and the file count.
#include "app/listtargets.h"

#include "app/widgets/progressbar.h"
#include "store/logtexts.h"

#include <QDir>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QTimer>
#include <QUrl>

namespace lumenra::app {

namespace {

// The local paths of a drop, in the order of the drop, with native separators.
QStringList DroppedPaths(const QMimeData *mime)
{
    QStringList paths;
    if (mime == nullptr)
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    return paths;
}

}  // namespace

ListTargets::ListTargets(const ListControls &controls, QString programDir, MessageBoxes &messages,
                         std::function<void(const QString &)> trace)
    : c_(controls), programDir_(std::move(programDir)), messages_(messages), trace_(std::move(trace))
{
}

QListWidget *ListTargets::listOf(ListKind kind) const
{
    switch (kind) {
    case ListKind::Series:
        return c_.series;
    case ListKind::Strings:
        return c_.strings;
    case ListKind::Unrelated:
        return c_.unrelated;
    }
    return nullptr;
}

std::optional<ListKind> ListTargets::kindOf(const QObject *object) const
{
    std::optional<ListKind> kind;
    for (ListKind k : kAllLists)
        if (object == listOf(k))
            kind = k;
    return kind;
}

QList<store::ListEntry> ListTargets::runEntriesOf(const QListWidget *list)
{
    QList<store::ListEntry> entries;
    entries.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        entries.append(store::ListEntry::Parse(list->item(i)->text()));
    return entries;
}

QStringList ListTargets::entriesOf(const QListWidget *list)
{
    QStringList entries;
    entries.reserve(list->count());
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->item(i)->text());
    return entries;
}

void ListTargets::showFileCount()
{
    const int total = c_.series->count() + c_.strings->count() + c_.unrelated->count();
    if (total == 0)
        return;
    c_.overallBar->setText(store::CountText(total));
    c_.overallBar->setMax(total);
    c_.overallBar->setValue(0);
}

void ListTargets::loadLists()
{
    for (ListKind kind : kAllLists)
        listOf(kind)->clear();
    for (ListKind kind : kAllLists)
        listOf(kind)->addItems(LoadList(programDir_, kind, [this](const QString &entry) {
            trace_(QStringLiteral("列表中的网址任务未载入（无文件）：") + entry);
        }));
    showFileCount();
}

void ListTargets::saveList(ListKind kind) { (void)SaveList(programDir_, kind, entriesOf(listOf(kind))); }

void ListTargets::dropOntoList(ListKind kind, const QMimeData *mime)
{
    QListWidget *list = listOf(kind);
    QStringList entries = entriesOf(list);
    // Every file the drop brings is checked first; the refused ones are named together,
    // with their reasons, in one message.
    QList<RefusedFile> refused;
    for (const QString &path : DroppedPaths(mime)) {
        QString reason;
        switch (AddDroppedFile(kind, entries, path, &reason)) {
        case DropResult::Added:
            list->addItem(entries.last());
            break;
        case DropResult::Refused:
            refused.append({path, reason});
            break;
        case DropResult::Duplicate:
            break;
        }
    }
    saveList(kind);
    showFileCount();
    if (!refused.isEmpty())
        messages_.show(MessageIcon::None, QStringLiteral("提示"), RefusedFilesMessage(refused));
}

void ListTargets::doubleClickOnList(ListKind kind)
{
    QListWidget *list = listOf(kind);
    QListWidgetItem *current = list->currentItem();
    if (list->count() > 0 && current != nullptr && current->isSelected())
        delete list->takeItem(list->row(current));
    saveList(kind);
    showFileCount();
}

void ListTargets::dropOntoWindow(const QMimeData *mime, bool ontoLog)
{
    if (ontoLog)
        c_.overallBar->setText(QStringLiteral("正在加载数据。。。"));
    const QStringList paths = DroppedPaths(mime);
    if (!paths.isEmpty())
        c_.droppedFolder->setText(paths.first() + QLatin1Char('\\'));
    reloadLater();
}

void ListTargets::reloadLater()
{
    c_.series->clear();
    c_.reloadTimer->start();
}

DropFilter::DropFilter(QObject *parent, ListTargets &lists, const Targets &targets, std::function<void()> openLog,
                       std::function<void(bool shift)> startReleased)
    : QObject(parent), lists_(lists), t_(targets), openLog_(std::move(openLog)),
      startReleased_(std::move(startReleased))
{
}

void DropFilter::install()
{
    for (QListWidget *view : {lists_.listOf(ListKind::Series), lists_.listOf(ListKind::Strings),
                              lists_.listOf(ListKind::Unrelated), t_.log}) {
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        view->setDragDropMode(QAbstractItemView::DropOnly);
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    for (QWidget *target : std::initializer_list<QWidget *>{t_.rootBox, t_.startButton}) {
        target->setAcceptDrops(true);
        target->installEventFilter(this);
    }
}

bool DropFilter::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == t_.startButton && type == QEvent::MouseButtonRelease)
        startReleased_(static_cast<QMouseEvent *>(event)->modifiers().testFlag(Qt::ShiftModifier));
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress)
        return QObject::eventFilter(watched, event);

    // Which target: a list view's events may arrive at the view or at its viewport.
    QObject *target = watched;
    if (auto *w = qobject_cast<QWidget *>(watched); w && w->parentWidget() &&
                                                    qobject_cast<QListWidget *>(w->parentWidget()) &&
                                                    static_cast<QListWidget *>(w->parentWidget())->viewport() == w)
        target = w->parentWidget();

    const std::optional<ListKind> kind = lists_.kindOf(target);
    const bool windowTarget = target == t_.rootBox || target == t_.startButton || target == t_.log;
    if (!kind && !windowTarget)
        return QObject::eventFilter(watched, event);

    switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A list takes any drop: one without file paths still rewrites its file and
        // refreshes the count. The other targets take drops of files.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (kind || (drag->mimeData() && drag->mimeData()->hasUrls()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::MouseButtonPress: {
        // A press on a list's blank area would clear the selection, and the double-click
        // that follows would then remove nothing: the selection stays.
        auto *press = static_cast<QMouseEvent *>(event);
        auto *list = qobject_cast<QListWidget *>(target);
        if (kind && list && watched == list->viewport() && !list->indexAt(press->position().toPoint()).isValid())
            return true;
        return QObject::eventFilter(watched, event);
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        if (kind)
            lists_.dropOntoList(*kind, drop->mimeData());
        else
            lists_.dropOntoWindow(drop->mimeData(), target == t_.log);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (kind) {
            lists_.doubleClickOnList(*kind);
            return true;
        }
        if (target == t_.log) {
            openLog_();
            return true;
        }
        return QObject::eventFilter(watched, event);
    default:
        return QObject::eventFilter(watched, event);
    }
}

}  // namespace lumenra::app
