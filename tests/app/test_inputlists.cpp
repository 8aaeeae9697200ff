// The input lists without widgets: the drop-time file check, entries, list files.
#include "app/inputlists.h"
#include "apptest.h"
#include "store/listentry.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace lumenra;
using namespace lumenra::app;
using lumenra::testing::EntryOf;
using lumenra::testing::Gbk;
using lumenra::testing::ReadBytes;
using lumenra::testing::WriteGbk;

namespace {

class InputListsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString path(const QString &name) const { return dir_.path() + QLatin1Char('/') + name; }
    QString programDir() const { return dir_.path() + QLatin1Char('/'); }
    QString file(const QString &name, const QString &content) const
    {
        WriteGbk(path(name), content);
        return path(name);
    }
    QTemporaryDir dir_;
};

struct CheckCase {
    const char *label;
    ListKind kind;
    const char *content;  // UTF-8
    FileCheck expected;
};

TEST_F(InputListsTest, DropCheckLooksAtTheFirstLineLengthThenTheSecondLine)
{
    const CheckCase cases[] = {
        {"short header ignored", ListKind::Unrelated, "日期\r\n2019-09-09\t1.5\r\n", FileCheck::Ignored},
        {"four characters ignored", ListKind::Strings, "abcd\r\nSH600000\tx\r\n", FileCheck::Ignored},
        {"five characters go on", ListKind::Strings, "abcde\r\nSH600000\tx\r\n", FileCheck::Passed},
        {"one line with CR LF rejected", ListKind::Unrelated, "2019-09-09\t1.5\r\n", FileCheck::Rejected},
        {"no CR LF ignored", ListKind::Series, "SH600000\t2019-09-09\t5.5", FileCheck::Ignored},
        {"LF-only ignored", ListKind::Series, "SH600000\t2019-09-09\t5.5\nSH600000\t2019-09-10\t5.6\n",
         FileCheck::Ignored},
        {"series with two fields rejected", ListKind::Series, "代码日期数值\r\nSH600000\t20160722\r\n",
         FileCheck::Rejected},
        {"series with three fields", ListKind::Series, "代码日期数值\r\nSH600000\t20160722\t1\r\n",
         FileCheck::Passed},
        {"string list needs only a tab", ListKind::Strings, "代码与名称\r\nSH600000\t浦发银行", FileCheck::Passed},
        {"second line tested, not the first", ListKind::Series, "SH600000\t2019-09-09\t5.5\r\nno tabs here\r\n",
         FileCheck::Rejected},
        {"second line without tab", ListKind::Unrelated, "2019-09-09\t1.5\r\n2019-09-10 1.6\r\n",
         FileCheck::Rejected},
    };
    int n = 0;
    for (const CheckCase &c : cases) {
        const QString p = file(QStringLiteral("case%1.txt").arg(n++), QString::fromUtf8(c.content));
        EXPECT_EQ(CheckDroppedFile(c.kind, p), c.expected) << c.label;
    }
}

TEST_F(InputListsTest, MissingFilesAndFoldersFailQuietly)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.txt")));
    for (ListKind kind : kAllLists) {
        EXPECT_EQ(CheckDroppedFile(kind, path(QStringLiteral("none.txt"))), FileCheck::Ignored);
        EXPECT_EQ(CheckDroppedFile(kind, path(QStringLiteral("folder.txt"))), FileCheck::Ignored);
    }
    EXPECT_FALSE(PassesFirstLineRule(QString()));
    EXPECT_FALSE(PassesFirstLineRule(path(QStringLiteral("folder.txt"))));
}

TEST_F(InputListsTest, EntryNamesAreTheFileNameUpToItsFirstDot)
{
    EXPECT_EQ(EntryOf(QStringLiteral("D:\\数据\\沪深300.txt")), QStringLiteral("沪深300|D:\\数据\\沪深300.txt"));
    EXPECT_EQ(EntryOf(QStringLiteral("D:\\数据.v2\\数据.2019.txt")), QStringLiteral("数据|D:\\数据.v2\\数据.2019.txt"));
    EXPECT_EQ(EntryOf(QStringLiteral("/home/u/数据")), QStringLiteral("数据|/home/u/数据"));
}

TEST_F(InputListsTest, AddingSkipsDuplicatesComparedAsTheFileSystemDoes)
{
    const QString a = file(QStringLiteral("a.txt"), QStringLiteral("header\r\n2019-09-09\t1\r\n"));
    const QString upper = file(QStringLiteral("A.txt"), QStringLiteral("header\r\n2019-09-09\t1\r\n"));
    QStringList entries;
    EXPECT_EQ(AddDroppedFile(ListKind::Unrelated, entries, a), DropResult::Added);
    EXPECT_EQ(AddDroppedFile(ListKind::Unrelated, entries, a), DropResult::Duplicate);
#ifdef Q_OS_WIN
    // One file under two spellings: listed and imported once.
    EXPECT_EQ(AddDroppedFile(ListKind::Unrelated, entries, upper), DropResult::Duplicate);
    EXPECT_EQ(entries, QStringList{EntryOf(a)});
#else
    EXPECT_EQ(AddDroppedFile(ListKind::Unrelated, entries, upper), DropResult::Added);
    EXPECT_EQ(entries, (QStringList{EntryOf(a), EntryOf(upper)}));
#endif
}

#ifndef Q_OS_WIN
TEST_F(InputListsTest, EntryOfAFileWithABarInItsNameLoadsAndSplitsAtItsPath)
{
    const QString barred = file(QStringLiteral("a|b.txt"), QStringLiteral("header\r\nSH600000\tx\r\n"));
    QStringList entries;
    ASSERT_EQ(AddDroppedFile(ListKind::Strings, entries, barred), DropResult::Added);
    ASSERT_TRUE(SaveList(programDir(), ListKind::Strings, entries));
    const QStringList loaded = LoadList(programDir(), ListKind::Strings);
    ASSERT_EQ(loaded, QStringList{EntryOf(barred)});
    const store::ListEntry e = store::ListEntry::Parse(loaded.first());
    EXPECT_EQ(e.name, QStringLiteral("a|b"));
    EXPECT_EQ(e.path, barred);
}
#endif

TEST_F(InputListsTest, ListFilesAreGbkWithCrLfAndOneMoreCrLf)
{
    const QStringList entries{QStringLiteral("沪深300|D:\\数据\\沪深300.txt"), QStringLiteral("b|D:\\b.txt")};
    ASSERT_TRUE(SaveList(programDir(), ListKind::Strings, entries));
    EXPECT_EQ(ReadBytes(path(QStringLiteral("文件列表2.txt"))),
              Gbk(QStringLiteral("沪深300|D:\\数据\\沪深300.txt\r\nb|D:\\b.txt\r\n\r\n")));
    // The GBK bytes of 沪深, not UTF-8.
    EXPECT_TRUE(ReadBytes(path(QStringLiteral("文件列表2.txt"))).startsWith(QByteArray("\xBB\xA6\xC9\xEE")));

    ASSERT_TRUE(SaveList(programDir(), ListKind::Series, {}));
    EXPECT_EQ(ReadBytes(path(QStringLiteral("文件列表.txt"))), QByteArray("\r\n"));
    EXPECT_FALSE(SaveList(path(QStringLiteral("no/such/folder/")), ListKind::Series, entries));
}

TEST_F(InputListsTest, LoadingDropsEntriesWhoseFileIsGoneAndKeepsTheOrder)
{
    const QString good1 = file(QStringLiteral("甲.txt"), QStringLiteral("header\r\nSH600000\tx\r\n"));
    const QString good2 = file(QStringLiteral("乙.txt"), QStringLiteral("header\r\nSH600000\tx\r\n"));
    const QString noBreak = file(QStringLiteral("丙.txt"), QStringLiteral("SH600000\tx"));
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("丁.txt")));
    const QStringList stored{EntryOf(good2), EntryOf(path(QStringLiteral("gone.txt"))), EntryOf(noBreak),
                             EntryOf(path(QStringLiteral("丁.txt"))), EntryOf(good1)};
    ASSERT_TRUE(SaveList(programDir(), ListKind::Strings, stored));
    const QByteArray before = ReadBytes(path(QStringLiteral("文件列表2.txt")));

    EXPECT_EQ(LoadList(programDir(), ListKind::Strings), (QStringList{EntryOf(good2), EntryOf(good1)}));
    EXPECT_EQ(ReadBytes(path(QStringLiteral("文件列表2.txt"))), before);  // loading does not rewrite
    EXPECT_TRUE(LoadList(programDir(), ListKind::Unrelated).isEmpty());   // no list file
}

TEST_F(InputListsTest, ListFileWithAShortFirstLineLoadsNothing)
{
    // Loading applies the first-line rule to the list file itself, too.
    const QString good = file(QStringLiteral("x.txt"), QStringLiteral("header\r\nSH600000\tx\r\n"));
    WriteGbk(path(QStringLiteral("文件列表3.txt")), QStringLiteral("a|b\r\n") + EntryOf(good) + QStringLiteral("\r\n"));
    EXPECT_TRUE(LoadList(programDir(), ListKind::Unrelated).isEmpty());
    WriteGbk(path(QStringLiteral("文件列表3.txt")), QStringLiteral("ab|cd\r\n") + EntryOf(good) + QStringLiteral("\r\n"));
    EXPECT_EQ(LoadList(programDir(), ListKind::Unrelated), QStringList{EntryOf(good)});
}

TEST_F(InputListsTest, ProgramDirectoryEndsInExactlyOneSeparator)
{
    const QString sep = QDir::separator();
    EXPECT_EQ(ProgramDirectory(QStringLiteral("/opt/lumenra")), QDir::toNativeSeparators(QStringLiteral("/opt/lumenra")) + sep);
    EXPECT_EQ(ProgramDirectory(QStringLiteral("/")), sep);
#ifdef Q_OS_WIN
    EXPECT_EQ(ProgramDirectory(QStringLiteral("D:/")), QStringLiteral("D:\\"));
#endif
}

}  // namespace
