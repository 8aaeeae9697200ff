/*
 * Works out what an import would change by letting it write to a throwaway copy and comparing that
 * copy with the real store. PreviewItemsOf turns the run's lists into items, PreviewImport copies
 * their files, calls the import on the copy and compares, and the line functions word the result.
 * The comparison goes by whole files first and looks into the records only where the bytes differ.
 * The real root is only read here, and the import is handed the scratch root alone.
 */
#include "store/preview.h"

#include "base/calendar.h"
#include "base/fspath.h"
#include "base/textfile.h"
#include "store/listentry.h"
#include "store/records.h"
#include "store/storepaths.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <bit>
#include <map>

namespace lumenra::store {

namespace {

QString DateOnly(int32_t t)
{
    // The time is taken as seconds since 1970-01-01 and its time of day is dropped, so 86400 and
    // 90000 both give 1970-01-02.
    const CivilTime c = SecondsToCivil(t);
    return QString::asprintf("%04d-%02d-%02d", c.year, c.month, c.day);
}

// The files of one data item in a store root, by file name: a related series' folder,
// or the one .str / .oth file.
std::map<QString, QByteArray> ItemFiles(const QString &root, const QString &name, Kind kind)
{
    // A file that does not exist gets no key, which is how PreviewImport tells a created file from
    // a changed one. One that exists but cannot be read keeps its key, with empty bytes.
    std::map<QString, QByteArray> files;
    auto add = [&](const QString &path) {
        if (QFileInfo(ToFsPath(path)).isFile()) {
            const Result<QByteArray> b = ReadFileBytes(path, true);
            files[FileNamePart(path)] = b.ok() ? b.value : QByteArray();
        }
    };
    if (kind == Kind::Series) {
        const QString folder = SeriesFolder(root, name);
        const QStringList names = QDir(ToFsPath(folder)).entryList({QStringLiteral("*.Dat")}, QDir::Files);
        for (const QString &n : names)
            add(folder + n);
    } else {
        add(kind == Kind::String ? StringFilePath(root, name) : UnrelatedFilePath(root, name));
    }
    return files;
}

// Copies the data item's files from the root into the scratch root.
bool CopyItem(const QString &root, const QString &scratch, const QString &name, Kind kind)
{
    const std::map<QString, QByteArray> files = ItemFiles(root, name, kind);
    const QString folder = kind == Kind::Series ? SeriesFolder(scratch, name) : SelfDataFolder(scratch);
    // The folder is made even when the item has no files yet, so a new item starts from an empty
    // folder and whatever the import writes there counts as created.
    if (!MakeFolderPath(folder).ok())
        return false;
    for (const auto &[file, bytes] : files) {
        QFile out(ToFsPath(folder + file));
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return false;
    }
    return true;
}

// The range starts inverted, first above last, and stays so until a record is added or replaced;
// PreviewImport tests this before it builds a date range.
struct RecordCounts {
    qint64 added = 0, replaced = 0, unchanged = 0, dropped = 0;
    int32_t first = INT32_MAX, last = INT32_MIN;  // times added or replaced
};

// Series records of the old and new file compared by time (the first record of a time).
void CountSeries(const QByteArray &oldBytes, const QByteArray &newBytes, RecordCounts &c)
{
    // try_emplace keeps the first record of a time and ignores later ones, so a time stored twice
    // counts once on either side.
    std::map<int32_t, float> before, after;
    for (const SeriesRecord &r : DecodeSeriesFile(oldBytes))
        before.try_emplace(r.time, r.value);
    for (const SeriesRecord &r : DecodeSeriesFile(newBytes))
        after.try_emplace(r.time, r.value);
    for (const auto &[t, v] : after) {
        const auto it = before.find(t);
        // Values are compared by their bits, not as floats: a NaN equals the same NaN and counts
        // as unchanged, while 0.0 against -0.0 counts as replaced.
        if (it != before.end() && std::bit_cast<uint32_t>(it->second) == std::bit_cast<uint32_t>(v)) {
            ++c.unchanged;
            continue;
        }
        ++(it == before.end() ? c.added : c.replaced);
        c.first = std::min(c.first, t);
        c.last = std::max(c.last, t);
    }
    // Times below 1 are passed over here, so stored records with such a time are not reported as
    // dropped when the new file lacks them.
    for (const auto &[t, v] : before)
        if (t >= 1 && !after.count(t))
            ++c.dropped;
}

// String records compared by code.
void CountStrings(const QByteArray &oldBytes, const QByteArray &newBytes, RecordCounts &c)
{
    std::map<QByteArray, QByteArray> before;
    // DecodeStringFrom moves this view forward by 256 bytes a call and returns false on a shorter
    // rest, which ends the loop; oldBytes itself is untouched.
    QByteArrayView in(oldBytes);
    for (StringRecord r; DecodeStringFrom(in, r);)
        before.try_emplace(r.code, r.text);
    QByteArrayView out(newBytes);
    std::map<QByteArray, bool> seen;
    for (StringRecord r; DecodeStringFrom(out, r);) {
        seen[r.code] = true;
        const auto it = before.find(r.code);
        // With A=x and B=y stored, a new file of A=x, B=z and C=w gives one unchanged, one
        // replaced and one added. Texts are compared as decoded, up to their first zero byte.
        ++(it == before.end() ? c.added : it->second == r.text ? c.unchanged : c.replaced);
    }
    for (const auto &[code, text] : before)
        if (!seen.count(code))
            ++c.dropped;
}

}  // namespace

std::vector<PreviewItem> PreviewImport(const QString &root, const std::vector<PreviewItem> &items,
                                       const std::function<RunResult(const QString &scratchRoot)> &runImport,
                                       RunResult &result)
{
    std::vector<PreviewItem> out = items;
    // The folder is deleted when this object goes out of scope, so the run and the reading of its
    // files must both finish before the return.
    QTemporaryDir scratch;
    // Set ahead of the early returns, so a caller that gets an empty vector because the copy
    // failed also sees Stopped.
    result = RunResult::Stopped;
    if (!scratch.isValid())
        return {};
    const QString scratchRoot = scratch.path() + QStringLiteral("/root");
    for (const PreviewItem &i : items)
        if (!CopyItem(root, scratchRoot, i.name, i.kind))
            return {};
    // All items must be copied before this call, since the import has to find the stored records
    // it would merge with or replace. The comparison follows whatever the run returns, so a run
    // that ended early is shown by what it had written.
    result = runImport(scratchRoot);
    for (PreviewItem &i : out) {
        const auto before = ItemFiles(root, i.name, i.kind);
        const auto after = ItemFiles(scratchRoot, i.name, i.kind);
        RecordCounts c;
        // File names are appended to the lists of the item passed in, whereas the counts are
        // overwritten; items should therefore arrive with empty lists.
        for (const auto &[file, bytes] : after) {
            const auto it = before.find(file);
            if (it == before.end())
                i.created << file;
            else if (it->second != bytes)
                i.changed << file;
            else
                continue;  // not rewritten, or rewritten as it was: none of its records count
            // A created file is compared with no bytes at all, so its records all count as added.
            const QByteArray old = it == before.end() ? QByteArray() : it->second;
            if (i.kind == Kind::String)
                CountStrings(old, bytes, c);
            else
                CountSeries(old, bytes, c);
        }
        i.added = c.added;
        i.replaced = c.replaced;
        i.unchanged = c.unchanged;
        i.dropped = c.dropped;
        // CountStrings leaves first and last alone because string records carry no time, so such
        // items have no date range.
        if (c.first <= c.last && i.kind != Kind::String)
            i.dateRange = DateOnly(c.first) + QStringLiteral(" - ") + DateOnly(c.last);
    }
    return out;
}

namespace {

// The words of a preview line in one language.
struct PreviewWords {
    const char16_t *series, *string, *unrelated;
    const char16_t *line;     // %1 name, %2 kind, %3 created, %4 changed, %5 added, %6 replaced, %7 unchanged
    const char16_t *dropped;  // %1
    const char16_t *dates;    // put before the date range
};

// The values follow the order of the fields in PreviewWords, and the line text must hold %1 to %7
// in the meanings given there.
constexpr PreviewWords kEnglish{u"series",
                                u"string",
                                u"unrelated",
                                u"preview %1 (%2): %3 file(s) created, %4 changed; %5 record(s) added, %6 replaced, "
                                u"%7 unchanged",
                                u", %1 dropped",
                                u"; "};
constexpr PreviewWords kChinese{
    u"序列",         u"字符串",
    u"无关序列",     u"%1（%2）：新建 %3 个文件，修改 %4 个；新增 %5 条记录，替换 %6 条，未变 %7 条",
    u"，去掉 %1 条", u"；日期 "};

QString LineIn(const PreviewWords &w, const PreviewItem &i)
{
    const char16_t *kind = i.kind == Kind::Series ? w.series : i.kind == Kind::String ? w.string : w.unrelated;
    // The two-string arg fills %1 and %2 together; each later arg takes the lowest number still
    // open, so these calls must stay in the order %3 to %7.
    QString line = QString::fromUtf16(w.line)
                       .arg(i.name, QString::fromUtf16(kind))
                       .arg(i.created.size())
                       .arg(i.changed.size())
                       .arg(i.added)
                       .arg(i.replaced)
                       .arg(i.unchanged);
    if (i.dropped > 0)
        line += QString::fromUtf16(w.dropped).arg(i.dropped);
    if (!i.dateRange.isEmpty())
        line += QString::fromUtf16(w.dates) + i.dateRange;
    return line;
}

}  // namespace

QString PreviewLine(const PreviewItem &i) { return LineIn(kEnglish, i); }

QString PreviewLineZh(const PreviewItem &i) { return LineIn(kChinese, i); }

std::vector<PreviewItem> PreviewItemsOf(const RunLists &lists)
{
    std::vector<PreviewItem> items;
    // An item is known by name and kind together, so one name listed as both series and string
    // data gives two items. The first mention fixes the place in the result.
    auto add = [&items](const QString &name, Kind kind) {
        for (const PreviewItem &i : items)
            if (i.name == name && i.kind == kind)
                return;
        PreviewItem item;
        item.name = name;
        item.kind = kind;
        items.push_back(item);
    };
    for (const ListEntry &e : lists.series)
        add(BaseName(e.path), Kind::Series);  // the related-series pass names a file's item after the file
    for (const ListEntry &e : lists.strings)
        add(e.name, Kind::String);
    for (const ListEntry &e : lists.unrelated)
        add(e.name, Kind::Unrelated);
    return items;
}

}  // namespace lumenra::store
