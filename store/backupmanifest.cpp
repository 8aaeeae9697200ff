/*
 * Turns the state of backup runs into folder names and journal text, and back again. Escape keeps
 * TABs and line ends out of a field, so ReadManifest can cut the journal into lines and fields
 * first and unescape afterwards; it then replays the lines in file order into one Manifest, where
 * a later line can override an earlier one. Run folders are recognised by the shape of their names
 * alone, and the order EarlierId gives them is what PruneRuns counts along. Apart from the
 * compiled name pattern nothing is held between calls.
 */
#include "store/backupmanifest.h"

#include "base/fspath.h"
#include "base/platform/errors.h"
#include "base/textfile.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace lumenra::store::backup {

Qt::CaseSensitivity PathCase() { return platform::PathsIgnoreCase() ? Qt::CaseInsensitive : Qt::CaseSensitive; }

QString CleanAbsolute(const QString &path, const QString &cwd)
{
    const QString fs = ToFsPath(path);
    return QDir::cleanPath(QDir::isAbsolutePath(fs) ? fs : cwd + QLatin1Char('/') + fs);
}

QString Escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // "%" has to be escaped as well, or a name that really contains "%09" would come back as a
        // TAB; it is written "%2509" and read back whole.
        if (c == u'%')
            out += QStringLiteral("%25");
        else if (c == u'\t')
            out += QStringLiteral("%09");
        else if (c == u'\n')
            out += QStringLiteral("%0A");
        else if (c == u'\r')
            out += QStringLiteral("%0D");
        else
            out += c;
    }
    return out;
}

namespace {

QString Unescape(const QString &text)
{
    if (!text.contains(u'%'))
        return text;
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A "%" without two characters after it, or with two that do not parse as hex, is kept as
        // it stands. A decoded "%" is not looked at again, so "%2509" gives "%09".
        if (text[i] == u'%' && i + 2 < text.size()) {
            bool ok = false;
            const int code = text.mid(i + 1, 2).toInt(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// The fixed widths matter: 8 digits, a dash and 6 digits fill the 15 characters that EarlierId
// compares as text, and the run number starts at index 16.
const QRegularExpression &RunIdPattern()
{
    static const QRegularExpression re(QStringLiteral("^\\d{8}-\\d{6}-(\\d+)$"));
    return re;
}

// The four fields of StampText from f[from].
platform::FileStamp StampFrom(const QStringList &f, qsizetype from)
{
    // The caller checks the length: with from 2, ReadManifest needs at least 6 fields.
    return {f[from] == u"1", f[from + 1].toLongLong(), f[from + 2].toLongLong(), f[from + 3].toULongLong()};
}

// Whether a run's journal names any file (a run killed before it noted one names none).
// A run's first file line follows its header and first data name, so it is found in the
// journal's first piece and the rest is not read: every run prunes the others. A journal
// that cannot be read is taken to hold files, so that it is kept; a missing one holds none.
bool HoldsFiles(const QString &runFolder)
{
    constexpr qsizetype kPiece = 64 * 1024;
    bool holds = false;
    QByteArray seen;  // the end of the piece before, for a line start cut between pieces
    const Status read = ReadFilePieces(Join(runFolder, kManifest), kPiece, [&](QByteArrayView piece) {
        seen += piece;
        holds = seen.contains("\nR\t") || seen.contains("\nC\t");
        // Two bytes are enough, as the marks are three long: a piece ending in "\nR" still matches
        // when the next begins with the TAB.
        seen = seen.right(2);
        return !holds;
    });
    return holds || !read.ok();
}

}  // namespace

QString KeptPath(const QString &runFolder, int n)
{
    // File 13 is "5/13", since 13 % 8 is 5.
    return runFolder + QLatin1Char('/') + QString::number(n % kKeptFolders) + QLatin1Char('/') + QString::number(n);
}

QString NowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QString StampText(const platform::FileStamp &s)
{
    return QStringLiteral("%1\t%2\t%3\t%4").arg(s.exists ? 1 : 0).arg(s.size).arg(s.modified).arg(s.identity);
}

bool EarlierId(const QString &a, const QString &b)
{
    const QString pa = a.left(15), pb = b.left(15);
    if (pa != pb)
        return pa < pb;
    // Compared as numbers, because as text "10" would sort before "9".
    return a.mid(16).toLongLong() < b.mid(16).toLongLong();
}

QStringList RunIdsIn(const QString &base)
{
    QStringList ids;
    const QStringList names = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Folders with other names are left out, so pruning never removes them.
    for (const QString &n : names)
        if (RunIdPattern().match(n).hasMatch())
            ids << n;
    std::sort(ids.begin(), ids.end(), EarlierId);
    return ids;
}

QString DataNameOf(const QString &relative)
{
    for (const QString &store : {kDzhStore, kTdxStore}) {
        if (!relative.startsWith(store, Qt::CaseInsensitive))
            continue;
        const QString rest = relative.mid(store.size());
        const qsizetype slash = rest.indexOf(u'/');
        if (slash >= 0)
            return rest.left(slash);
        // "abc.str" directly in the DZH store gives "abc", while a name whose only dot comes first
        // stays whole. A TDX file keeps its extension.
        const qsizetype dot = rest.lastIndexOf(u'.');
        return store == kDzhStore && dot > 0 ? rest.left(dot) : rest;
    }
    return {};
}

Manifest ReadManifest(const QString &folder, const QString &id)
{
    Manifest m;
    m.info.id = id;
    m.info.folder = folder;
    const Result<QByteArray> bytes = ReadFileBytes(Join(folder, kManifest));
    // An unreadable journal gives a manifest with only id and folder set, hence no files.
    if (!bytes.ok())
        return m;
    const QStringList lines = QString::fromUtf8(bytes.value).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        QStringList f = line.split(u'\t');
        for (QString &x : f)
            x = Unescape(x);
        const QString tag = f[0];
        if (tag == u"T" && f.size() >= 2) {
            m.info.time = f[1];
        } else if (tag == u"K" && f.size() >= 2) {
            m.info.kind = f[1];
            if (f.size() >= 3)
                m.info.undoes = f[2];
        } else if (tag == u"N" && f.size() >= 2) {
            m.info.names << f[1];
        } else if ((tag == u"R" || tag == u"C") && f.size() >= 3) {
            ManifestEntry &e = m.entries[f[1].toInt()];
            e.kept = tag == u"R";
            e.relative = f[2];
            m.info.files << f[2];
        } else if ((tag == u"A" || tag == u"B") && f.size() >= 6) {
            auto it = m.entries.find(f[1].toInt());
            if (it == m.entries.end())
                continue;
            if (tag == u"B") {
                it->second.toBe = StampFrom(f, 2);
                continue;
            }
            // Only a file's first "A" line adds it to changed; later ones just replace the stamp.
            if (!it->second.after)
                m.info.changed << it->second.relative;
            it->second.after = StampFrom(f, 2);
        } else if (tag == u"E") {
            m.info.finished = true;
        } else if (tag == u"U") {
            m.info.undone = true;
        } else if (tag == u"O") {
            // The last "U" or "O" line decides, so a run undone, redone and undone again reads as
            // undone.
            m.info.undone = false;
        }
    }
    return m;
}

Status AppendToManifest(const QString &folder, const QString &line)
{
    platform::NativeFile file;
    int err = file.open(Join(folder, kManifest), platform::NativeFile::Mode::Append);
    if (err == 0)
        err = file.write((line + QLatin1Char('\n')).toUtf8());
    // A failed close counts as a failed append, but an earlier error is the one reported.
    const int closeErr = file.close();
    if (err == 0)
        err = closeErr;
    return err == 0 ? Status::Ok()
                    : Status::IoError(kContext, DisplayPath(Join(folder, kManifest)) + QStringLiteral(": ") +
                                                    platform::ErrorText(err));
}

void PruneRuns(const QString &base, int keep, const QString &current)
{
    const QStringList ids = RunIdsIn(base);
    int kept = 0;
    // Newest first. With keep 2 and runs 1 to 4, where 4 is current and 3 holds no file, 3 goes
    // without being counted, 4 and 2 stay, and 1 is removed as the third.
    for (qsizetype i = ids.size() - 1; i >= 0; --i) {
        const QString folder = Join(base, ids[i]);
        // The current run and later ones skip the test for files, since a later run may simply not
        // have noted its first file yet.
        const bool own = ids[i] == current;
        // A run that began before this one and noted no file was killed early: it holds
        // nothing to undo and takes no place among the kept runs.
        if (!own && EarlierId(ids[i], current) && !HoldsFiles(folder)) {
            (void)QDir(folder).removeRecursively();  // one left over is removed next time
            continue;
        }
        if (++kept > keep)
            (void)QDir(folder).removeRecursively();
    }
}

}  // namespace lumenra::store::backup
