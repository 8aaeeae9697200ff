#pragma once
// import --dry-run: the whole import run on a scratch copy of the data items it touches,
// compared with the store, which stays as it is.
#include "store/importrun.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace lumenra::cli {

enum class Kind { Series, String, Unrelated };

struct PreviewItem {
    QString name;
    Kind kind = Kind::Series;
    // What the import would do to the item's files and records.
    QStringList created, changed;  // file names
    qint64 added = 0, replaced = 0, unchanged = 0;
    qint64 dropped = 0;            // stored records the rewrite would not keep
    QString dateRange;             // of the records added or replaced: "yyyy-mm-dd - yyyy-mm-dd"
};

// Copies the items' files from root into a scratch root, calls runImport on it (the
// import's own log lines tell what it would report and skip), and fills in the items.
// Empty when the scratch copy could not be made.
std::vector<PreviewItem> PreviewImport(const QString &root, const std::vector<PreviewItem> &items,
                                       const std::function<store::RunResult(const QString &scratchRoot)> &runImport,
                                       store::RunResult &result);

// One line of the summary: "preview 市盈率 (series): 4 file(s) created, 0 changed; ...".
QString PreviewLine(const PreviewItem &item);

}  // namespace lumenra::cli
