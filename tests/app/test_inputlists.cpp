// The input lists without widgets: the drop-time file check, entries, list files.
#include "app/inputlists.h"
#include "apptest.h"
#include "base/fspath.h"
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
    QByteArray bytes;
    const char *reason;  // UTF-8; empty: the file passes
};

const char kBadFormat[] = "内容格式不对";
const char kNotText[] = "不是文本文件，请在 Excel 中另存为“文本文件(制表符分隔)”";

TEST_F(InputListsTest, TheListCheckReadsTheFileAsItsImporterDoes)
{
    const QString utf16Text = QStringLiteral("代码\t名称\r\nSH600000\t浦发银行\r\n");
    QByteArray utf16("\xFF\xFE", 2);  // little-endian, with its mark
    for (QChar c : utf16Text)
        utf16 += char(c.unicode() & 0xFF) + QByteArray(1, char(c.unicode() >> 8));
    const CheckCase cases[] = {
        // Files users have: short headers, one line, no or other line breaks, CSV, UTF-16.
        {"short header", ListKind::Unrelated, Gbk(QStringLiteral("日期\r\n2019-09-09\t1.5\r\n")), ""},
        {"a four-character header", ListKind::Strings, "abcd\r\nSH600000\tx\r\n", ""},
        {"one line", ListKind::Unrelated, "2019-09-09\t1.5\r\n", ""},
        {"no line break at all", ListKind::Series, "SH600000\t2019-09-09\t5.5", ""},
        {"LF line ends", ListKind::Series, "SH600000\t2019-09-09\t5.5\nSH600000\t2019-09-10\t5.6\n", ""},
        {"the first line is data", ListKind::Series, "SH600000\t2019-09-09\t5.5\r\nno tabs here\r\n", ""},
        {"Excel's CSV", ListKind::Unrelated, "2019-09-09,1.5\r\n2019-09-10,1.6\r\n", ""},
        {"UTF-16 with its mark", ListKind::Strings, utf16, ""},
        {"series with three fields", ListKind::Series, Gbk(QStringLiteral("代码日期数值\r\nSH600000\t20160722\t1\r\n")), ""},
        // Files no line of which would be stored, and files that are no text.
        {"series with two fields", ListKind::Series, Gbk(QStringLiteral("代码日期数值\r\nSH600000\t20160722\r\n")), kBadFormat},
        {"a header only", ListKind::Series, Gbk(QStringLiteral("代码\t日期\t数值\r\n")), kBadFormat},
        {"codes without market letters", ListKind::Series, "300750\t2019-09-09\t5\r\n", kBadFormat},
        {"values that are no numbers", ListKind::Unrelated, "2019-09-09\t--\r\n2019-09-10\tN/A\r\n", kBadFormat},
        {"an empty file", ListKind::Strings, "", "文件是空的"},
        {"an Excel workbook", ListKind::Series, QByteArray("PK\x03\x04\x14\x00\x06\x00", 8) + QByteArray(200, 'x'), kNotText},
    };
    int n = 0;
    for (const CheckCase &c : cases) {
        SCOPED_TRACE(c.label);
        const QString p = path(QStringLiteral("case%1.txt").arg(n++));
        lumenra::testing::WriteBytes(p, c.bytes);
        EXPECT_EQ(CheckListFile(c.kind, p), QString::fromUtf8(c.reason));
        QStringList entries;
        QString reason;
        EXPECT_EQ(AddDroppedFile(c.kind, entries, p, &reason), *c.reason ? DropResult::Refused : DropResult::Added);
        EXPECT_EQ(reason, QString::fromUtf8(c.reason));
        EXPECT_EQ(entries.size(), *c.reason ? 0 : 1);
    }
}

TEST_F(InputListsTest, MissingFilesAndFoldersAreRefusedWithTheirReason)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("folder.txt")));
    for (ListKind kind : kAllLists) {
        EXPECT_EQ(CheckListFile(kind, path(QStringLiteral("none.txt"))), QStringLiteral("文件不存在"));
        EXPECT_EQ(CheckListFile(kind, path(QStringLiteral("folder.txt"))), QStringLiteral("是文件夹，请拖入其中的文件"));
        EXPECT_FALSE(CheckListFile(kind, QString()).isEmpty());
    }
}

TEST_F(InputListsTest, OneMessageNamesEveryRefusedFileWithItsReason)
{
    EXPECT_EQ(RefusedFilesMessage({{QStringLiteral("D:/数据/a.txt"), QStringLiteral("文件是空的")}}),
              lumenra::DisplayPath(QStringLiteral("D:/数据/a.txt")) + QStringLiteral("\r\n文件是空的"));
    EXPECT_EQ(RefusedFilesMessage({{QStringLiteral("a.txt"), QStringLiteral("文件是空的")},
                                   {QStringLiteral("b.xlsx"), QString::fromUtf8(kNotText)}}),
              QStringLiteral("2 个文件没有加入列表：\r\n\r\na.txt\r\n文件是空的\r\n\r\nb.xlsx\r\n") + QString::fromUtf8(kNotText));
    // A drop of very many: the first twenty by name, then how many more.
    QList<RefusedFile> many;
    for (int i = 0; i < 25; ++i)
        many.append({QStringLiteral("f%1.txt").arg(i), QStringLiteral("内容格式不对")});
    const QString text = RefusedFilesMessage(many);
    EXPECT_TRUE(text.startsWith(QStringLiteral("25 个文件没有加入列表：")));
    EXPECT_TRUE(text.contains(QStringLiteral("f19.txt")));
    EXPECT_FALSE(text.contains(QStringLiteral("f20.txt")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("……另有 5 个文件")));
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
    const QString noBreak = file(QStringLiteral("丙.txt"), QStringLiteral("SH600000\tx"));  // read as one line
    const QString empty = file(QStringLiteral("戊.txt"), QString());
    ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("丁.txt")));
    const QStringList stored{EntryOf(good2), EntryOf(path(QStringLiteral("gone.txt"))), EntryOf(noBreak),
                             EntryOf(path(QStringLiteral("丁.txt"))), EntryOf(empty), EntryOf(good1)};
    ASSERT_TRUE(SaveList(programDir(), ListKind::Strings, stored));
    const QByteArray before = ReadBytes(path(QStringLiteral("文件列表2.txt")));

    EXPECT_EQ(LoadList(programDir(), ListKind::Strings), (QStringList{EntryOf(good2), EntryOf(noBreak), EntryOf(good1)}));
    EXPECT_EQ(ReadBytes(path(QStringLiteral("文件列表2.txt"))), before);  // loading does not rewrite
    EXPECT_TRUE(LoadList(programDir(), ListKind::Unrelated).isEmpty());   // no list file
}

TEST_F(InputListsTest, ListFileWithAShortFirstLineLoadsNothing)
{
    // Loading applies the first-line rule to the list file itself, too.
    const QString good = file(QStringLiteral("x.txt"), QStringLiteral("header\r\n2019-09-09\t1.5\r\n"));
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
