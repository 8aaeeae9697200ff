#pragma once
// Helpers shared by the window tests: files in code page 936 in a temporary folder,
// a message-box fake that answers at once, and file-manager drops.
#include "../common/testsupport.h"
#include "store/listentry.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <ostream>
#include <vector>

namespace lumenra::testing {

// A file's list entry, "name|path".
inline QString EntryOf(const QString &path) { return store::ListEntry::ForFile(path).text(); }

// A path as the window forms entries from a drop: native separators.
inline QString Native(const QString &path) { return QDir::toNativeSeparators(path); }

// Sends a drag entering the widget and then its drop, as the file manager does; Qt
// delivers a drop only to the widget that accepted the drag.
inline bool DropUrls(QWidget *target, const QList<QUrl> &urls, QPoint at = QPoint(5, 5))
{
    QMimeData mime;
    mime.setUrls(urls);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return enter.isAccepted() && drop.isAccepted();
}

inline bool DropFiles(QWidget *target, const QStringList &paths, QPoint at = QPoint(5, 5))
{
    QList<QUrl> urls;
    for (const QString &p : paths)
        urls.append(QUrl::fromLocalFile(p));
    return DropUrls(target, urls, at);
}

}  // namespace lumenra::testing
