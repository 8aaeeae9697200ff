#pragma once
// The preview of an import (import --dry-run, Shift+开始导入): the whole import run on a
// scratch copy of the data items it touches, compared with the store, which stays as it is.
#include "store/export.h"
#include "store/importrun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lumenra::store {

using Kind = DataKind;

struct PreviewItem {
    QString name;
    Kind kind = Kind::Series;
    // What the import would do to the item's files and records.
    QStringList created, changed;  // file names
    qint64 added = 0, replaced = 0, unchanged = 0;
    qint64 dropped = 0;  // stored records the rewrite would not keep
    QString dateRange;   // of the records added or replaced: "yyyy-mm-dd - yyyy-mm-dd"
};

// Copies the items' files from root into a scratch root, calls runImport on it (the
// import's own log lines tell what it would report and skip), and fills in the items.
// Empty when the scratch copy could not be made.
std::vector<PreviewItem> PreviewImport(const QString &root, const std::vector<PreviewItem> &items,
                                       const std::function<RunResult(const QString &scratchRoot)> &runImport,
                                       RunResult &result);

// The data items the run over lists touches, each once, named as the run names them.
std::vector<PreviewItem> PreviewItemsOf(const RunLists &lists);

// One line of the summary: "preview 市盈率 (series): 4 file(s) created, 0 changed; ...".
QString PreviewLine(const PreviewItem &item);
// The same in the window's words: "市盈率（序列）：新建 4 个文件，修改 0 个；...".
QString PreviewLineZh(const PreviewItem &item);

}  // namespace lumenra::store
