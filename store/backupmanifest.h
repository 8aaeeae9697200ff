#pragma once
// The run backup's folders and journal lines (the format is described in backup.h),
// shared by the run that writes them, the listing and pruning, and undo.
#include "base/platform/files.h"
#include "base/result.h"
#include "store/backup.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace lumenra::store::backup {

inline const QString kContext = QStringLiteral("备份");
inline const QString kManifest = QStringLiteral("manifest.txt");
inline const QString kDzhStore = QStringLiteral("USERDATA/SelfData/");
inline const QString kTdxStore = QStringLiteral("T0002/signals/");
inline const QString kDzhBackup = QStringLiteral("USERDATA/LumenraBackup");
inline const QString kTdxBackup = QStringLiteral("T0002/LumenraBackup");

Qt::CaseSensitivity PathCase();

// An absolute path with "/" separators and no doubled or trailing separator; a relative
// path is taken in cwd (the current folder, asked for once by the caller).
QString CleanAbsolute(const QString &path, const QString &cwd = QDir::currentPath());

inline QString Join(const QString &folder, const QString &name) { return folder + QLatin1Char('/') + name; }

// A journal field: TAB, LF, CR and "%" written as %09, %0A, %0D, %25.
QString Escape(const QString &text);

// Kept file n of a run's folder, in one of kKeptFolders folders by its number.
inline constexpr int kKeptFolders = 8;
QString KeptPath(const QString &runFolder, int n);

// The local time as the journal writes it.
QString NowText();
// A file's state as the "A" and "B" lines write it (four fields).
QString StampText(const platform::FileStamp &stamp);

// Ids in time order; the number after the second "-" counts runs begun within one second.
bool EarlierId(const QString &a, const QString &b);
// The run folders in a LumenraBackup folder, oldest first.
QStringList RunIdsIn(const QString &base);

// The data name of a store file relative to the root ("" for a file of neither store).
QString DataNameOf(const QString &relative);

// One file of a run as its journal tells it.
struct ManifestEntry {
    bool kept = false;  // replaced: old bytes kept (else created)
    QString relative;
    std::optional<platform::FileStamp> after;  // "A": its state after the run's last change
    std::optional<platform::FileStamp> toBe;   // "B": its state after the change under way
};
struct Manifest {
    BackupRunInfo info;
    std::map<int, ManifestEntry> entries;
};
Manifest ReadManifest(const QString &folder, const QString &id);
// One line at the end of a finished run's journal (its undo marks).
Status AppendToManifest(const QString &folder, const QString &line);

// Removes the oldest runs of base beyond the newest keep, and runs older than current
// that hold no file (killed before they noted one: nothing to undo).
void PruneRuns(const QString &base, int keep, const QString &current);

}  // namespace lumenra::store::backup
