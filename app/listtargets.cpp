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

// The events the drop targets handle: drags, drops, presses and double-clicks.
bool IsTargetEvent(QEvent::Type type)
{
    return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop ||
           type == QEvent::MouseButtonDblClick || type == QEvent::MouseButtonPress;
}

// The target of an event: a list view's events may arrive at the view or at its viewport.
QObject *TargetOf(QObject *watched)
{
    auto *w = qobject_cast<QWidget *>(watched);
    auto *list = w ? qobject_cast<QListWidget *>(w->parentWidget()) : nullptr;
    return list && list->viewport() == w ? list : watched;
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
        messages_.show(MessageIcon::None, kNoticeTitle, RefusedFilesMessage(refused));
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
    if (!IsTargetEvent(type))
        return QObject::eventFilter(watched, event);

    QObject *target = TargetOf(watched);
    const std::optional<ListKind> kind = lists_.kindOf(target);
    if (!kind && target != t_.rootBox && target != t_.startButton && target != t_.log)
        return QObject::eventFilter(watched, event);

    bool taken = false;
    switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
        taken = takeDrag(*static_cast<QDragMoveEvent *>(event), kind.has_value());
        break;
    case QEvent::MouseButtonPress:
        taken = kind && keepsSelection(watched, target, *static_cast<QMouseEvent *>(event));
        break;
    case QEvent::Drop:
        taken = takeDrop(*static_cast<QDropEvent *>(event), kind, target);
        break;
    case QEvent::MouseButtonDblClick:
        taken = takeDoubleClick(kind, target);
        break;
    default:
        break;
    }
    return taken || QObject::eventFilter(watched, event);
}

bool DropFilter::takeDrag(QDragMoveEvent &drag, bool ontoList)
{
    // A list takes any drop: one without file paths still rewrites its file and
    // refreshes the count. The other targets take drops of files.
    if (ontoList || (drag.mimeData() && drag.mimeData()->hasUrls()))
        drag.acceptProposedAction();
    else
        drag.ignore();
    return true;
}

bool DropFilter::keepsSelection(const QObject *watched, QObject *target, const QMouseEvent &press)
{
    // A press on a list's blank area would clear the selection, and the double-click
    // that follows would then remove nothing: the selection stays.
    auto *list = qobject_cast<QListWidget *>(target);
    return list && watched == list->viewport() && !list->indexAt(press.position().toPoint()).isValid();
}

bool DropFilter::takeDrop(QDropEvent &drop, std::optional<ListKind> kind, const QObject *target)
{
    drop.acceptProposedAction();
    if (kind)
        lists_.dropOntoList(*kind, drop.mimeData());
    else
        lists_.dropOntoWindow(drop.mimeData(), target == t_.log);
    return true;
}

bool DropFilter::takeDoubleClick(std::optional<ListKind> kind, const QObject *target)
{
    if (kind) {
        lists_.doubleClickOnList(*kind);
        return true;
    }
    if (target == t_.log) {
        openLog_();
        return true;
    }
    return false;
}

}  // namespace lumenra::app
