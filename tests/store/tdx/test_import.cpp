// The series import into signal files.
#include "tdx_fixture.h"

#include "store/logtexts.h"

namespace lumenra::store::tdx {
namespace {

// ---- series import into signal files ----

class TdxImport : public TdxTree {
protected:
    // The content goes to disk in GBK, so the Chinese headings and lines reach the import as
    // encoded bytes rather than as a QString.
    QString input(const QString &fileName, const QString &content)
    {
        const QString path = tmp.path() + QLatin1Char('/') + fileName;
        WriteBytes(path, Gbk(content));
        return path;
    }
    // An empty name yields the folder itself with a final slash. The tests below use that to list
    // or remove the folder, and chop the slash where they need its bare name.
    QString signalFile(const QString &name) const
    {
        return root + QStringLiteral("/T0002/signals/signals_user_7/") + name;
    }
    // Reads back from disk, so a comparison covers what the import really left in the file and not
    // what it reported.
    std::vector<SignalRecord> records(const QString &name) const
    {
        return DecodeSignalFile(ReadBytes(signalFile(name)));
    }
    // Collects the messages of every import run within one test. A test that counts messages after
    // a further import has to clear host.lines first.
    RecordingHost host;
};

TEST_F(TdxImport, SecondImportMergesIntoTheFirst)
{
    // The lines are out of date order, use two date forms and carry a time of day in one case. The
    // time is dropped, so 2019/9/9 14:30 is stored as 20190909, and the records come out sorted by
    // date. For 2019-09-10 the values 2 and 3 compete.
    const QString first = input(QStringLiteral("北向.txt"),
                                QStringLiteral("代码\t日期\t数值\r\nSH600000\t2019-09-10\t2\r\nSH600000\t2019-09-09\t1\r\n"
                                               "SZ000001\t2019/9/9 14:30\t7.5\r\nSH600000\t2019-09-10\t3\r\n"));
    ASSERT_FALSE(ImportSignalSeries(root, 7, QStringLiteral("北向"), first, host).failed());
    EXPECT_EQ(records(QStringLiteral("1_600000.dat")),
              (std::vector<SignalRecord>{{20190909, 1.0f}, {20190910, 3.0f}}));  // the later line wins
    EXPECT_EQ(records(QStringLiteral("0_000001.dat")), (std::vector<SignalRecord>{{20190909, 7.5f}}));

    // A stored value with unusual bits passes through; a stock without new lines keeps
    // its file as it was, time stamp included.
    const float odd = std::bit_cast<float>(0x7FC01234u);
    // Rewrites the file with a third record dated after everything the second import brings, so
    // the merge has to carry it along behind the new lines.
    WriteBytes(signalFile(QStringLiteral("1_600000.dat")),
               EncodeSignalFile({{20190909, 1.0f}, {20190910, 3.0f}, {20190912, odd}}));
    // The time can only be set through an open file, and the handle is closed again before the
    // import runs. Three days back is far enough that a rewrite of the file would show in its time
    // stamp.
    QFile untouched(ToFsPath(signalFile(QStringLiteral("0_000001.dat"))));
    ASSERT_TRUE(untouched.open(QIODevice::ReadWrite));
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    ASSERT_TRUE(untouched.setFileTime(past, QFileDevice::FileModificationTime));
    untouched.close();

    // One line is a new day and one replaces a stored day. The three stored records thus become
    // four: 9 for 20190909 in place of 1, then 3, the new 4, and the odd value last.
    const QString second = input(QStringLiteral("北向2.txt"),
                                 QStringLiteral("SH600000\t2019-09-11\t4\r\nSH600000\t2019-09-09\t9\r\n"));
    ASSERT_FALSE(ImportSignalSeries(root, 7, QStringLiteral("北向2"), second, host).failed());
    const auto merged = records(QStringLiteral("1_600000.dat"));
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0], (SignalRecord{20190909, 9.0f}));
    EXPECT_EQ(merged[1], (SignalRecord{20190910, 3.0f}));
    EXPECT_EQ(merged[2], (SignalRecord{20190911, 4.0f}));
    // Compared as bits because the value is a NaN, which is unequal even to itself; a float
    // comparison would fail on a correct file.
    EXPECT_EQ(std::bit_cast<uint32_t>(merged[3].value), 0x7FC01234u);
    // Whole seconds are compared, since a file system may keep times more coarsely than QDateTime
    // does.
    EXPECT_EQ(QFileInfo(ToFsPath(signalFile(QStringLiteral("0_000001.dat")))).lastModified().toSecsSinceEpoch(),
              past.toSecsSinceEpoch());

    const QStringList texts = host.texts();
    // Guards the indexing below. The host still holds the messages of both imports, so the first
    // two belong to the first one.
    ASSERT_GE(texts.size(), 4);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral(" 开始导入【通达信序列】数据名：北向\t条数：")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral(" 导入成功【通达信序列】数据名：北向\t耗时：")));
}

TEST_F(TdxImport, FailuresNameTheLineAndChangeNothing)
{
    // The stored record is the yardstick for each row: whatever the bad file contains, this file
    // must still hold exactly this one record afterwards.
    WriteBytes(signalFile(QStringLiteral("1_600000.dat")), EncodeSignalFile({{20190909, 1.0f}}));
    // These faults stop the whole import, unlike the lines that are merely skipped in the next
    // test. Two rows put a good SH600000 line before the bad one, so they also show that nothing
    // is written until the whole input has been read.
    struct Row {
        const char *what;
        QString content;
        QString failure;
    } rows[] = {
        {"two fields", QStringLiteral("SH600000\t2019-09-10\t2\r\nSH600000\t2019-09-11\r\n"),
         QStringLiteral(" 导入失败【通达信序列】数据名：bad\t第2行：少于三个字段（代码、日期、数值）")},
        {"code out of range", QStringLiteral("SH1234567\t2019-09-10\t2\r\n"),
         QStringLiteral(" 导入失败【通达信序列】数据名：bad\t第1行：代码超出范围：SH1234567")},
        // A long bad code is quoted with its first 64 characters, as the DZH import does.
        {"long code quoted short", QStringLiteral("SH") + QString(200, u'7') + QStringLiteral("\t2019-09-10\t2\r\n"),
         QStringLiteral(" 导入失败【通达信序列】数据名：bad\t第1行：代码超出范围：SH") + QString(62, u'7') + QStringLiteral("…")},
        // A date the store cannot hold stops the file after earlier good lines were read.
        {"date beyond 2038", QStringLiteral("SH600000\t2019-09-10\t2\r\nSH600000\t2039-01-01\t2\r\n"),
         QStringLiteral(" 导入失败【通达信序列】数据名：bad\t第2行：日期超出范围：2039-01-01")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Without this, a message left by an earlier row could satisfy the search below.
        host.lines.clear();
        const auto out = ImportSignalSeries(root, 7, QStringLiteral("bad"), input(QStringLiteral("bad.txt"), row.content), host);
        EXPECT_TRUE(out.failed());
        EXPECT_TRUE(host.texts().contains(row.failure)) << host.texts().join(u'\n').toStdString();
        EXPECT_EQ(records(QStringLiteral("1_600000.dat")), (std::vector<SignalRecord>{{20190909, 1.0f}}));
    }

    // A stored file whose length is no multiple of 8 is not rewritten.
    WriteBytes(signalFile(QStringLiteral("1_600000.dat")), QByteArray(9, 'q'));
    // Nine bytes are one full record and one byte over. The import fails as a whole instead of
    // dropping the odd byte, and the stored bytes stay as they are.
    EXPECT_TRUE(ImportSignalSeries(root, 7, QStringLiteral("x"),
                                   input(QStringLiteral("x.txt"), QStringLiteral("SH600000\t2019-09-10\t2\r\n")), host)
                    .failed());
    EXPECT_EQ(ReadBytes(signalFile(QStringLiteral("1_600000.dat"))), QByteArray(9, 'q'));

    // Not a TDX directory: nothing is created.
    EXPECT_TRUE(ImportSignalSeries(tmp.path() + QStringLiteral("/nowhere"), 7, QStringLiteral("x"),
                                   input(QStringLiteral("y.txt"), QStringLiteral("SH600000\t2019-09-10\t2\r\n")), host)
                    .failed());
    EXPECT_FALSE(Exists(tmp.path() + QStringLiteral("/nowhere")));
}

TEST_F(TdxImport, LinesThatAreNotStoredAreNamedAndTheOthersStored)
{
    // Line numbers count every line, the heading and the blank one included. The good lines are 2
    // and 9, and the ones not stored are 4 to 8. A code of 0 only costs its own line, whereas a
    // seven-digit code stops the file. 1e39 is a valid number but lies above the largest float,
    // about 3.4e38.
    const QString content = QStringLiteral("代码\t日期\t数值\r\n"            // a heading: noted, not stored
                                           "SH600000\t2019-09-09\t1\r\n"
                                           "\r\n"                             // blank: no data line
                                           "没有制表符的一行\r\n"             // no TAB
                                           "ABC\t2019-09-09\t2\r\n"         // no stock's code
                                           "SH000000\t2019-09-09\t3\r\n"    // code 0
                                           "SZ000001\t2019-09-09\tnan\r\n"  // no number
                                           "SZ000001\t2019-09-10\t1e39\r\n" // beyond single precision
                                           "SZ000001\t2019/9/11\t4\r\n");
    const ImportOutcome out =
        ImportSignalSeries(root, 7, QStringLiteral("跳过"), input(QStringLiteral("跳过.txt"), content), host);
    ASSERT_EQ(out.kind, ImportOutcome::Kind::Imported);
    EXPECT_EQ(records(QStringLiteral("1_600000.dat")), (std::vector<SignalRecord>{{20190909, 1.0f}}));
    EXPECT_EQ(records(QStringLiteral("0_000001.dat")), (std::vector<SignalRecord>{{20190911, 4.0f}}));
    // Just the two stocks with a stored line have a file; the skipped code 0 must not leave an
    // empty one behind.
    EXPECT_EQ(QDir(signalFile(QString())).entryList(QDir::Files).size(), 2);
    // Five lines, 4 to 8. The heading is reported by a message of its own and the blank line is
    // not counted, yet both still push the first skipped line to number 4.
    EXPECT_EQ(out.skippedLines, 5);
    EXPECT_EQ(out.firstSkippedLine, 4);
    const QStringList texts = host.texts();
    // The order is fixed: start, success, write summary, heading warning, skipped lines. The
    // indexes below rely on it.
    ASSERT_EQ(texts.size(), 5) << texts.join(u'\n').toStdString();
    EXPECT_EQ(texts[2], QStringLiteral(" 写入：新增2条，替换0条，股票文件2个"));
    const QString word = QStringLiteral("【通达信序列】"), name = QStringLiteral("跳过");
    EXPECT_EQ(texts[3], WarningText(word, name, HeaderSkippedDetail()));
    EXPECT_TRUE(texts[4].startsWith(WarningText(word, name, QStringLiteral("跳过5行未导入（")))) << texts[4].toStdString();
    EXPECT_TRUE(texts[4].contains(QStringLiteral("第4行："))) << texts[4].toStdString();

    // A signal folder that cannot be made stops the import before any file is written.
    QDir(signalFile(QString())).removeRecursively();
    // A plain file now occupies the folder's name, so creating the folder must fail. The final
    // slash is chopped because a path ending in one cannot name a file.
    WriteBytes(signalFile(QString()).chopped(1), "not a folder");
    host.lines.clear();
    EXPECT_TRUE(ImportSignalSeries(root, 7, QStringLiteral("x"), input(QStringLiteral("x.txt"),
                                                                      QStringLiteral("SH600000\t2019-09-10\t2\r\n")),
                                   host)
                    .failed());
    // The start message and the failure are all there is, so the start is announced before the
    // folder is attempted.
    ASSERT_EQ(host.texts().size(), 2);
    EXPECT_TRUE(host.texts()[1].startsWith(QStringLiteral(" 导入失败【通达信序列】数据名：x\t无法创建文件夹：")))
        << host.texts()[1].toStdString();
}

// Signal files an import changes inside a run backup keep their old bytes under
// T0002\LumenraBackup (not inside signals, where TDX would take a folder for an item).
TEST_F(TdxImport, SignalFilesAreBackedUpUnderT0002AndUndone)
{
    const QString old = QStringLiteral("SH600000\t2019-09-09\t5.5\r\nSZ000001\t2019-09-09\t1.5\r\n");
    // Against the old content this changes one file and creates another: 600000 gets a new value
    // and a further day, 000002 appears for the first time, and 000001 is not mentioned. The undo
    // therefore has to restore old bytes and also remove a file.
    const QString changed =
        QStringLiteral("SH600000\t2019-09-09\t7.5\r\nSH600000\t2019-09-10\t8\r\nSZ000002\t2019-09-09\t2\r\n");
    QDir().mkpath(root + QStringLiteral("/T0002/signals/signals_user_7"));
    ASSERT_FALSE(ImportSignalSeries(root, 7, QStringLiteral("信号"), input(QStringLiteral("信号.txt"), old), host).failed());
    const Snapshot before = FilesBelow(root + QStringLiteral("/T0002/signals"));
    {
        // The run is not handed to the import, which works within it because the object is alive
        // around the call. The first import above ran outside any run, so only one run is listed
        // later.
        BackupRun run(root, 5);
        ASSERT_FALSE(
            ImportSignalSeries(root, 7, QStringLiteral("信号"), input(QStringLiteral("信号2.txt"), changed), host).failed());
        run.finish(true);
    }
    // Makes sure the second import really changed something; otherwise the final comparison would
    // pass without any undo.
    ASSERT_NE(FilesBelow(root + QStringLiteral("/T0002/signals")), before);
    EXPECT_TRUE(QDir(root + QStringLiteral("/T0002/LumenraBackup")).exists());
    EXPECT_FALSE(QDir(root + QStringLiteral("/T0002/signals/LumenraBackup")).exists());
    const QList<BackupRunInfo> runs = ListBackupRuns(root);
    ASSERT_EQ(runs.size(), 1);
    // The run names the folder below signals, not the single stock files in it.
    EXPECT_EQ(runs[0].names, QStringList{QStringLiteral("signals_user_7")});

    const UndoOutcome out = UndoBackupRun(root, QString(), false, 5);
    ASSERT_TRUE(out.status.ok()) << out.status.message().toStdString();
    // The snapshot was taken before the run, so equality means the replaced values are back and
    // 0_000002.dat is gone again.
    EXPECT_EQ(FilesBelow(root + QStringLiteral("/T0002/signals")), before);
}

}  // namespace
}  // namespace lumenra::store::tdx
