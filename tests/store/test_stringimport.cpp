// String-data import into .str files.
#include "store_fixture.h"

#include "store/importers.h"
#ifdef Q_OS_WIN
#include "../common/platformhelper.h"
#endif

#if __has_include(<sys/resource.h>)
#include <sys/resource.h>
#endif

#include <csignal>

using namespace lumenra;
using namespace lumenra::store;
using namespace lumenra::store::testing;

namespace {

// A test usually writes an old store file at strPath(name), imports a tab-separated text under the
// same name and compares the whole .str file byte for byte. The host object collects the log
// lines, traces and message boxes.
class StringImportTest : public StoreTest {
protected:
    QString strPath(const QString &name) const { return selfData() + name + QStringLiteral(".str"); }
    ImportOutcome run(const QString &name, const QString &content)
    {
        return 字符串导入(root, name, input(name + QStringLiteral(".txt"), content), host);
    }
    // Converts both parts to GBK before building the record, because the field limits count bytes
    // and a Chinese character takes two. A record is 256 bytes, with the code at offset 0 and the
    // text at offset 12.
    static QByteArray Rec(const QString &code, const QString &text) { return StringRecordBytes(Gbk(code), Gbk(text)); }
};

}  // namespace

// A code already stored keeps its place and gets the new text, while a new code goes to the end:
// SZ000001 stays second and SH600004 becomes the third record. The order of the input lines does
// not move stored records.
TEST_F(StringImportTest, WorkedExampleKeepsFirstAppearanceOrder)
{
    WriteBytes(strPath(QStringLiteral("简称")),
               Rec(QStringLiteral("SH600000"), QStringLiteral("浦发")) + Rec(QStringLiteral("SZ000001"), QStringLiteral("平安")));
    const auto r = run(QStringLiteral("简称"), QStringLiteral("SZ000001\t平安银行\r\nSH600004\t白云机场"));
    EXPECT_EQ(r.kind, ImportOutcome::Kind::Imported);
    EXPECT_EQ(ReadBytes(strPath(QStringLiteral("简称"))),
              Rec(QStringLiteral("SH600000"), QStringLiteral("浦发")) +
                  Rec(QStringLiteral("SZ000001"), QStringLiteral("平安银行")) +
                  Rec(QStringLiteral("SH600004"), QStringLiteral("白云机场")));
    EXPECT_EQ(host.texts(), (QStringList{QStringLiteral(" 开始导入【字符串】数据名：简称"),
                                         QStringLiteral(" 导入成功【字符串】数据名：简称"),
                                         QStringLiteral(" 写入：新增1条，替换1条，文件1个")}));
    EXPECT_EQ(r.newRecords, 1);
    EXPECT_EQ(r.replacedRecords, 1);
    EXPECT_TRUE(host.msgs.shown.empty());
}

// Codes match case-sensitively, so sh600000 is a record of its own. SH600000 occurs twice: its
// place is that of the first line, its text 新 that of the last. SZ000005 has an empty text and is
// still stored.
TEST_F(StringImportTest, CodesTextsAndBudgets)
{
    const QString dbl(121, QChar(u'数'));
    // The 121 double-byte characters fill 242 bytes, and one letter in front makes 243. The last
    // character starts at offset 241, inside the 242-byte budget, so it is kept whole; the b that
    // follows it in the input is dropped.
    const QString straddle = QStringLiteral("a") + dbl;
    run(QStringLiteral("s"), QStringLiteral("代码\r\n"  // a header without TAB is skipped
                                            "SH600000\t旧\r\n"
                                            "sh600000\t小写\r\n"
                                            "SH600000\t新\r\n"
                                            "SZ000001\t") + QString(242, QChar(u'x')) + QStringLiteral("\r\n"
                                            "SZ000002\t") + QString(300, QChar(u'y')) + QStringLiteral("\r\n"
                                            "SZ000003\t") + dbl + QStringLiteral("\r\n"
                                            "SZ000004\t") + straddle + QStringLiteral("b\r\n"
                                            "SZ000005\t\r\n"
                                            "SH600000ABCDEFGH\t长代码\r\n"));
    const QByteArray got = ReadBytes(strPath(QStringLiteral("s")));
    const QByteArray expected =
        Rec(QStringLiteral("SH600000"), QStringLiteral("新")) + Rec(QStringLiteral("sh600000"), QStringLiteral("小写")) +
        Rec(QStringLiteral("SZ000001"), QString(242, QChar(u'x'))) + Rec(QStringLiteral("SZ000002"), QString(242, QChar(u'y'))) +
        Rec(QStringLiteral("SZ000003"), dbl) + Rec(QStringLiteral("SZ000004"), straddle) + Rec(QStringLiteral("SZ000005"), QString()) +
        Rec(QStringLiteral("SH600000ABCD"), QStringLiteral("长代码"));
    EXPECT_EQ(got, expected);
    // The straddling text takes 243 bytes and still ends in a zero byte.
    EXPECT_EQ(got.mid(5 * 256 + 12 + 243, 1), QByteArray(1, '\0'));
    EXPECT_NE(got.mid(5 * 256 + 12 + 242, 1), QByteArray(1, '\0'));

    // The long code is compared as it was stored: the same input replaces its text.
    host.lines.clear();
    run(QStringLiteral("s"), QStringLiteral("SH600000ABCDEFGH\t长代码\r\n"));
    EXPECT_EQ(ReadBytes(strPath(QStringLiteral("s"))), expected);
}

// A code field holds 12 bytes and, unlike a text, a code drops a double-byte character that would
// cross the limit. The second import has to cut the code the same way before looking it up, or a
// long code would be stored twice.
TEST_F(StringImportTest, LongCodesAreCutAtACharacterBoundaryAndMatchOnTheNextImport)
{
    struct Row {
        const char *what;
        QString code;
        QByteArray stored;  // the code field's bytes before the zero fill
    };
    // In bytes: SH600000ab长 is 8 + 2 + 2 = 12 and fits; SH600000a长 is 11, and the next character
    // would end at 13; SH600000长代 is 8 + 4 = 12 with nothing to cut.
    const Row rows[] = {
        {"ASCII cut at 12", QStringLiteral("SH600000ABCDEFGH"), "SH600000ABCD"},
        {"double-byte character fits whole", QStringLiteral("SH600000ab长代"), Gbk(QStringLiteral("SH600000ab长"))},
        {"double-byte character that would straddle byte 12 is left out", QStringLiteral("SH600000a长代码"),
         Gbk(QStringLiteral("SH600000a长"))},
        {"12 bytes exactly", QStringLiteral("SH600000长代"), Gbk(QStringLiteral("SH600000长代"))},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString name = QStringLiteral("cut%1").arg(n++);
        run(name, QStringLiteral("SZ000001\t甲\r\n") + row.code + QStringLiteral("\t旧\r\n"));
        run(name, row.code + QStringLiteral("\t新\r\n"));
        EXPECT_EQ(ReadBytes(strPath(name)),
                  Rec(QStringLiteral("SZ000001"), QStringLiteral("甲")) + StringRecordBytes(row.stored, Gbk(QStringLiteral("新"))));
    }
}

TEST_F(StringImportTest, AFirstLineThatIsAHeaderIsSkippedAndNoted)
{
    const QString w = QStringLiteral("【字符串】");
    const QString bad = QStringLiteral("代码不对（应为SH600000或600000.SH的形式）");
    struct Row {
        const char *what;
        QString content;
        QByteArray expected;
        QStringList notes;  // the warnings after the written line
    };
    const Row rows[] = {
        {"header of code and name", QStringLiteral("代码\t简称\r\nSH600000\t浦发\r\n"),
         Rec(QStringLiteral("SH600000"), QStringLiteral("浦发")), {HeaderSkippedDetail()}},
        {"first line with a code is data", QStringLiteral("SH600000\t浦发\r\nSZ000001\t平安\r\n"),
         Rec(QStringLiteral("SH600000"), QStringLiteral("浦发")) + Rec(QStringLiteral("SZ000001"), QStringLiteral("平安")), {}},
        {"only the first line can be a header; a later one is refused",
         QStringLiteral("SH600000\t浦发\r\n代码\t简称\r\n"), Rec(QStringLiteral("SH600000"), QStringLiteral("浦发")),
         {QStringLiteral("跳过1行未导入（") + bad + QStringLiteral("1行），第2行：") + bad + QStringLiteral("：代码 简称")}},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        host.lines.clear();
        const QString name = QStringLiteral("head%1").arg(n++);
        EXPECT_EQ(run(name, row.content).kind, ImportOutcome::Kind::Imported);
        EXPECT_EQ(ReadBytes(strPath(name)), row.expected);
        // No store file exists before a row runs, so its records are all new and the replaced
        // count is 0. The count follows from the size: 512 expected bytes are 2 records.
        const qsizetype records = row.expected.size() / kStringRecordSize;
        QStringList expected{StartText(w, name), SuccessText(w, name), WrittenText(records, 0, QStringLiteral("文件"), 1)};
        for (const QString &note : row.notes)
            expected << WarningText(w, name, note);
        EXPECT_EQ(host.texts(), expected);
    }
}

TEST_F(StringImportTest, LeftoverTemporaryFileIsRemovedBeforeWriting)
{
    WriteBytes(TempPathFor(strPath(QStringLiteral("t"))), QByteArray(4096, 'k'));
    run(QStringLiteral("t"), QStringLiteral("SH600000\t浦发\r\n"));
    EXPECT_FALSE(Exists(TempPathFor(strPath(QStringLiteral("t")))));
    // Also when the import itself fails before it writes.
    WriteBytes(TempPathFor(strPath(QStringLiteral("t"))), QByteArray(4096, 'k'));
    // A null string makes an empty input file, which the import rejects, so the removal of the old
    // temporary file cannot depend on a write taking place.
    run(QStringLiteral("t"), QString());
    EXPECT_FALSE(Exists(TempPathFor(strPath(QStringLiteral("t")))));
}

// A stored file may hold a code twice. The rewrite folds such records together under the same rule
// as input lines: X keeps the first place and gets the text 3 of its later record, even though the
// input does not mention X.
TEST_F(StringImportTest, StoredDuplicatesKeepFirstPlaceLastText)
{
    WriteBytes(strPath(QStringLiteral("d")), Rec(QStringLiteral("X"), QStringLiteral("1")) + Rec(QStringLiteral("Y"), QStringLiteral("2")) +
                                                 Rec(QStringLiteral("X"), QStringLiteral("3")));
    run(QStringLiteral("d"), QStringLiteral("代码\t简称\r\nSZ000003\t4\r\n"));
    EXPECT_EQ(ReadBytes(strPath(QStringLiteral("d"))), Rec(QStringLiteral("X"), QStringLiteral("3")) +
                                                           Rec(QStringLiteral("Y"), QStringLiteral("2")) +
                                                           Rec(QStringLiteral("SZ000003"), QStringLiteral("4")));
}

// Zero bytes inside the 12-byte code field are left out when a stored code is read, not taken as
// its end, so this field reads as SH600000. The input then replaces its text, and the record is
// written back in the regular form.
TEST_F(StringImportTest, StoredCodeIsItsFieldWithoutAnyZeroByte)
{
    QByteArray odd(kStringRecordSize, '\0');
    // The literal is split because \0 directly followed by 600000 would be read as the octal
    // escape \060. The explicit length 9 keeps the zero byte, at which construction without a
    // length would stop.
    odd.replace(0, 9, QByteArray("SH\0" "600000", 9));
    odd.replace(12, 3, "old");
    WriteBytes(strPath(QStringLiteral("z")), odd);
    run(QStringLiteral("z"), QStringLiteral("SH600000\tnew\r\n"));
    EXPECT_EQ(ReadBytes(strPath(QStringLiteral("z"))), Rec(QStringLiteral("SH600000"), QStringLiteral("new")));
}

TEST_F(StringImportTest, OneLineWithoutBreakIsImported)
{
    const QByteArray before = Rec(QStringLiteral("SH600000"), QStringLiteral("浦发"));
    WriteBytes(strPath(QStringLiteral("o")), before);
    const auto r = run(QStringLiteral("o"), QStringLiteral("SZ000001\t平安"));
    EXPECT_EQ(r.kind, ImportOutcome::Kind::Imported);
    EXPECT_EQ(ReadBytes(strPath(QStringLiteral("o"))), before + Rec(QStringLiteral("SZ000001"), QStringLiteral("平安")));
}

TEST_F(StringImportTest, AFileThatStoresNothingWritesNothingAndSaysWhy)
{
    const QString w = QStringLiteral("【字符串】");
    const QString bad = QStringLiteral("代码不对（应为SH600000或600000.SH的形式）");
    struct Row {
        const char *what;
        QByteArray bytes;
        ImportOutcome::Kind kind;
        QStringList texts;  // after the start line, without the name part
    };
    const Row rows[] = {
        {"codes Excel stripped", "600000\t浦发\r\n1\t平安\r\n", ImportOutcome::Kind::NothingToImport,
         {WarningText(w, QStringLiteral("x0"), NothingStoredDetail(2)),
          WarningText(w, QStringLiteral("x0"), QStringLiteral("跳过2行未导入（") + bad + QStringLiteral("2行），第1行：") + bad +
                                                   QStringLiteral("：600000 浦发"))}},
        {"an .xlsx", QByteArray("PK\x03\x04\x14\x00\x06\x00\x08\x00", 10), ImportOutcome::Kind::Failed,
         {FailureText(w, QStringLiteral("x1"), QStringLiteral("不是文本文件，请在 Excel 中另存为“文本文件(制表符分隔)”"))}},
        {"an empty file", "", ImportOutcome::Kind::Failed, {FailureText(w, QStringLiteral("x2"), QStringLiteral("文件是空的"))}},
    };
    int n = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        host.lines.clear();
        const QString name = QStringLiteral("x%1").arg(n++);
        const QString path = tmp.path() + QLatin1Char('/') + name + QStringLiteral(".txt");
        WriteBytes(path, row.bytes);
        EXPECT_EQ(字符串导入(root, name, path, host).kind, row.kind);
        EXPECT_FALSE(Exists(strPath(name))) << "no empty store file is left";
        EXPECT_EQ(host.texts(), QStringList{StartText(w, name)} + row.texts);
    }
    EXPECT_TRUE(host.msgs.shown.empty());
}

// With the whole root gone, the error number 76 has to appear in three places: the message box,
// the trace and the log line. The import must not create the missing folders.
TEST_F(StringImportTest, MissingSelfDataFolderShowsTheReadErrorEverywhere)
{
    QDir(ToFsPath(root)).removeRecursively();
    const auto r = run(QStringLiteral("缺"), QStringLiteral("SZ000001\t平安\r\n"));
    EXPECT_TRUE(r.failed());
    EXPECT_FALSE(Exists(root));
    ASSERT_EQ(host.msgs.shown.size(), 1u);
    const ShownMessage &m = host.msgs.shown[0];
    EXPECT_EQ(m.icon, MessageIcon::Warning);
    EXPECT_EQ(m.title, QStringLiteral("Lumenra"));
    EXPECT_TRUE(m.text.startsWith(QStringLiteral("错 误 行: \t0\r\n错 误 号: \t76\r\n详    细: \t"))) << m.text.toStdString();

    ASSERT_EQ(host.traces.size(), 1);
    // The time stamp varies, so its shape is checked and not its value: month, day and hour may
    // have one digit, minutes and seconds have two. The parentheses around the name are escaped
    // because they are literal text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d{1,2}/\\d{1,2} \\d{1,2}:\\d{2}:\\d{2} 写入字符串\\(缺\\)数据错误76\t详细:"))
                    .match(host.traces[0])
                    .hasMatch())
        << host.traces[0].toStdString();
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t[1].startsWith(QStringLiteral(" 导入【字符串】数据名：缺\t 数据错误76\t详细:"))) << t[1].toStdString();
}

TEST_F(StringImportTest, AStoreFileThatMayNotBeReadIsPermissionDenied)
{
#if !defined(Q_OS_WIN) && !defined(Q_OS_LINUX)
    GTEST_SKIP() << "needs POSIX permissions enforced for root (Linux) or a file held open (Windows)";
#else
    const QByteArray before = Rec(QStringLiteral("SH600000"), QStringLiteral("浦发"));
    WriteBytes(strPath(QStringLiteral("p")), before);
    const QString in = input(QStringLiteral("p.txt"), QStringLiteral("SZ000001\t平安\r\n"));
    ImportOutcome r;
#ifdef Q_OS_WIN
    // On Windows: DZH holds the store file open without sharing it.
    {
        lumenra::testing::PlatformHelper holder(
            {QStringLiteral("hold"), ToFsPath(strPath(QStringLiteral("p"))), QStringLiteral("none")});
        // The import may start only once the holder has the file open; otherwise it could read the
        // file and succeed.
        ASSERT_TRUE(holder.ready()) << holder.said();
        r = 字符串导入(root, QStringLiteral("p"), in, host);
        EXPECT_EQ(holder.finish(), 0);
    }
#else
    // The folders may be entered by anyone; the store file may only be written.
    for (const QString &dir : {tmp.path(), root, root + QStringLiteral("/USERDATA"), root + QStringLiteral("/USERDATA/SelfData")})
        QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                       QFileDevice::ReadOther | QFileDevice::ExeOther);
    QFile::setPermissions(ToFsPath(strPath(QStringLiteral("p"))), QFileDevice::WriteOwner);
    {
        // The block of this object spans the import alone. Root would ignore the permission bits,
        // while the permission reset and the comparison that follow need the test's own access
        // rights.
        lumenra::testing::UnprivilegedFileAccess nobody;
        r = 字符串导入(root, QStringLiteral("p"), in, host);
    }
#endif
    EXPECT_TRUE(r.failed());
    ASSERT_EQ(host.msgs.shown.size(), 1u);
    EXPECT_TRUE(host.msgs.shown[0].text.contains(QStringLiteral("错 误 号: \t70\r\n"))) << host.msgs.shown[0].text.toStdString();
    EXPECT_TRUE(host.texts().last().startsWith(QStringLiteral(" 导入【字符串】数据名：p\t 数据错误70\t详细:拒绝的权限")));
#ifndef Q_OS_WIN
    QFile::setPermissions(ToFsPath(strPath(QStringLiteral("p"))), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
#endif
    EXPECT_EQ(ReadBytes(strPath(QStringLiteral("p"))), before);
#endif
}

// The limit counts stored and new codes together: KEEP plus 100,000 distinct input codes makes
// 100,001. The import then fails as a whole, and the codes that would have fitted are not stored
// either.
TEST_F(StringImportTest, MoreThan100000CodesIsSubscriptOutOfRange)
{
    const QByteArray before = Rec(QStringLiteral("KEEP"), QStringLiteral("me"));
    WriteBytes(strPath(QStringLiteral("big")), before);
    QByteArray content;
    content.reserve(100000 * 12);
    for (int i = 0; i < 100000; ++i)
        content += QStringLiteral("SZ%1\tx\r\n").arg(i, 6, 10, QLatin1Char('0')).toLatin1();
    const QString path = tmp.path() + QStringLiteral("/big.txt");
    WriteBytes(path, content);
    // One stored code plus 100,000 new ones: the last is one too many.
    const auto r = 字符串导入(root, QStringLiteral("big"), path, host);
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(ReadBytes(strPath(QStringLiteral("big"))), before);
    EXPECT_TRUE(host.texts().last().startsWith(QStringLiteral(" 写入大智慧字符串错误 数据名：big9\t")));
}

TEST_F(StringImportTest, AWriteThatFailsHalfWayLeavesTheOldFileIntact)
{
#ifndef RLIMIT_FSIZE
    GTEST_SKIP() << "makes the write fail part-way with a per-process file-size limit (RLIMIT_FSIZE), "
                    "which this system does not have";
#else
    // 40 stored records of 256 bytes are 10 KiB, so they fit under the limit set below; with the
    // 80 new codes the file would need 120 × 256 = 30,720 bytes.
    QByteArray before;
    for (int i = 0; i < 40; ++i)
        before += Rec(QStringLiteral("SH6%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("旧文本"));
    WriteBytes(strPath(QStringLiteral("满")), before);
    QString content;
    for (int i = 0; i < 80; ++i)
        content += QStringLiteral("SZ0%1\t新\r\n").arg(i, 5, 10, QLatin1Char('0'));
    const QString in = input(QStringLiteral("满.txt"), content);

    // Files may grow to 16 KiB only: the 30 KiB rewrite fails part-way, as on a full disk.
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Crossing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
    // write call return an error, and that error is what the import has to handle.
    auto *oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 16 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const auto r = 字符串导入(root, QStringLiteral("满"), in, host);
    // The limit holds for the whole process, so it is lifted before the checks and the later tests
    // write anything.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(r.failed());
    EXPECT_EQ(ReadBytes(strPath(QStringLiteral("满"))), before);
    EXPECT_FALSE(Exists(TempPathFor(strPath(QStringLiteral("满")))));
    EXPECT_TRUE(host.texts().last().startsWith(QStringLiteral(" 写入大智慧字符串错误 数据名：满")));
#endif
}

TEST_F(StringImportTest, ManyRecordsReadAndWrittenInBlocksEachLandInTheirPlace)
{
    // More stored records than one read block and more new ones than one write block,
    // the last blocks partly filled, a stored code updated on the way and a trailing
    // part of a record (ignored).
    QByteArray stored;
    // This follows the stored order with one changed text in its place, then the new codes in
    // input order: 5000 + 2500 = 7500 records.
    QByteArray expected;
    for (int i = 0; i < 5000; ++i) {
        stored += Rec(QStringLiteral("SZ%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("旧%1").arg(i));
        expected += Rec(QStringLiteral("SZ%1").arg(i, 6, 10, QLatin1Char('0')),
                        i == 4500 ? QStringLiteral("新名") : QStringLiteral("旧%1").arg(i));
    }
    QString content = QStringLiteral("SZ004500\t新名\r\n");
    for (int i = 0; i < 2500; ++i) {
        content += QStringLiteral("SH%1\t名称%2\r\n").arg(600000 + i).arg(i);
        expected += Rec(QStringLiteral("SH%1").arg(600000 + i), QStringLiteral("名称%1").arg(i));
    }
    const QString path = input(QStringLiteral("多.txt"), content);
    WriteBytes(strPath(QStringLiteral("多")), stored + QByteArray("SZ999999", 8));
    EXPECT_EQ(字符串导入(root, QStringLiteral("多"), path, host, {}).kind, ImportOutcome::Kind::Imported);
    // Compared with == inside EXPECT_TRUE, so a mismatch does not print two byte strings of nearly
    // 2 MB.
    EXPECT_TRUE(ReadBytes(strPath(QStringLiteral("多"))) == expected);
}
