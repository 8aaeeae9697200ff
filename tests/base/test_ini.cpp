#include "base/atomicfile.h"
#include "base/codec.h"
#include "base/ini.h"
#include "testutil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace lumenra {
namespace {

using testing::ReadBytesOrMissing;
using testing::WriteBytes;

class IniTest : public testing::TempDirTest {
protected:
    QString ini() const { return path("Lumenra_setup.ini"); }
    QString read(const QString &section, const QString &key) const { return IniRead(ini(), section, key); }
};

// ---- IniRead ---------------------------------------------------------------------

TEST_F(IniTest, ReadFindsKeysAsTheProfileFunctionsDo)
{
    WriteBytes(ini(),
             "; settings\r\n"
             "loose=before any section\r\n"
             "[Main]\r\n"
             "Path=C:\\dzh\r\n"
             "  Padded   =   spaced value  \r\n"
             "\tTabbed\t=\tt\t\r\n"
             "Quoted=\"  kept blanks  \"\r\n"
             "Single='x'\r\n"
             "Mixed=\"x'\r\n"
             "OneQuote=\"\r\n"
             "Equals=a=b\r\n"
             "Empty=\r\n"
             "NoValue\r\n"
             ";Commented=yes\r\n"
             "  ;Indented=yes\r\n"
             "\r\n"
             "[  Other Section  ]\r\n"
             "Path=D:\\other\r\n"
             "[Main]\r\n"
             "Late=second section of the same name\r\n"
             "Path=not this one\r\n");
    struct Row {
        const char *what;
        const char *section, *key, *value;
    };
    const Row rows[] = {
        {"plain key", "Main", "Path", "C:\\dzh"},
        {"ASCII case is ignored", "main", "PATH", "C:\\dzh"},
        {"blanks around the names", " Main ", " Path ", "C:\\dzh"},
        {"blanks around the value", "Main", "Padded", "spaced value"},
        {"tabs around the value", "Main", "tabbed", "t"},
        {"double quotes keep blanks", "Main", "Quoted", "  kept blanks  "},
        {"single quotes", "Main", "Single", "x"},
        {"unmatched quotes stay", "Main", "Mixed", "\"x'"},
        {"a lone quote stays", "Main", "OneQuote", "\""},
        {"equals sign inside the value", "Main", "Equals", "a=b"},
        {"empty value", "Main", "Empty", ""},
        {"no equals sign", "Main", "NoValue", ""},
        {"commented out", "Main", "Commented", ""},
        {"comment is no key", "Main", ";Commented", ""},
        {"indented line", "Main", "Indented", ""},
        {"the first section of a name wins", "Main", "Late", ""},
        {"key outside a section", "Main", "loose", ""},
        {"section name with a blank", "Other Section", "Path", "D:\\other"},
        {"section name is matched whole", "Other", "Path", ""},
        {"missing section", "Missing", "Path", ""},
        {"missing key", "Main", "Missing", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(read(row.section, row.key), QString::fromUtf8(row.value));
    }
}

TEST_F(IniTest, FirstKeyOfANameWins)
{
    WriteBytes(ini(), "[A]\r\nk=1\r\nK=2\r\n");
    EXPECT_EQ(read("A", "k"), "1");
}

TEST_F(IniTest, MissingFileReadsEmpty)
{
    EXPECT_EQ(read("Main", "Path"), QString());
    EXPECT_EQ(IniRead(path("nofolder/x.ini"), "Main", "Path"), QString());
    EXPECT_EQ(IniRead(dir_.path(), "Main", "Path"), QString());
}

TEST_F(IniTest, LineBreaksOtherThanCrLfAreUnderstood)
{
    WriteBytes(ini(), "[A]\nx=1\n[B]\ry=2\r[C]\r\nz=3");
    EXPECT_EQ(read("A", "x"), "1");
    EXPECT_EQ(read("B", "y"), "2");
    EXPECT_EQ(read("C", "z"), "3");
    EXPECT_EQ(read("A", "y"), QString());
}

TEST_F(IniTest, ValuesAreCutTo1439BytesOfCodePage936)
{
    const QString ascii(2000, QLatin1Char('v'));
    const QString wide(800, QChar(0x6570));  // 数, two bytes each
    const QString oddStart = QStringLiteral("a") + wide;
    WriteBytes(ini(), "[S]\r\nascii=" + ascii.toLatin1() + "\r\nwide=" + codec::Encode(wide) + "\r\nodd=" +
                        codec::Encode(oddStart) + "\r\nexact=" + QByteArray(1439, 'e') + "\r\n");
    EXPECT_EQ(read("S", "ascii"), ascii.left(1439));
    // 719 double-byte characters take 1438 bytes; the 720th would pass the limit.
    EXPECT_EQ(read("S", "wide"), wide.left(719));
    EXPECT_EQ(read("S", "odd"), oddStart.left(720));  // 1 + 719 * 2 = 1439 bytes
    EXPECT_EQ(read("S", "exact"), QString(1439, QLatin1Char('e')));
}

TEST_F(IniTest, AValueEndsAtItsFirstNul)
{
    WriteBytes(ini(), QByteArray("[S]\r\nk=C:\\a.txt\0junk\r\nz=\0\r\n", 27));
    EXPECT_EQ(read("S", "k"), QStringLiteral("C:\\a.txt"));
    EXPECT_EQ(read("S", "z"), QString());
    EXPECT_EQ(IniReadFull(ini(), QStringLiteral("S"), QStringLiteral("k")), QStringLiteral("C:\\a.txt"));
}

TEST_F(IniTest, CodePage936NamesAndValues)
{
    // 数据 / 名称 = 数值 in code page 936.
    WriteBytes(ini(), "[\xCA\xFD\xBE\xDD]\r\n\xC3\xFB\xB3\xC6=\xCA\xFD\xD6\xB5\r\n");
    EXPECT_EQ(read(QStringLiteral("数据"), QStringLiteral("名称")), QStringLiteral("数值"));
}

TEST_F(IniTest, CloseBracketAsSecondHalfOfADoubleByteCharacter)
{
    // 0xB0 0x5D is one character whose second byte is the code of "]".
    const QByteArray tricky("\xB0\x5D");
    const QString name = codec::Decode(tricky) + QStringLiteral("x");
    ASSERT_EQ(name.size(), 2);
    WriteBytes(ini(), "[" + tricky + "x]\r\nk=v\r\n");
    EXPECT_EQ(read(name, "k"), "v");
}

TEST_F(IniTest, Utf8FileWithByteOrderMark)
{
    WriteBytes(ini(), "\xEF\xBB\xBF" + QStringLiteral("[数据]\r\n名称=数值\r\n").toUtf8());
    EXPECT_EQ(read(QStringLiteral("数据"), QStringLiteral("名称")), QStringLiteral("数值"));
}

// ---- IniWrite --------------------------------------------------------------------

TEST_F(IniTest, WriteCreatesFileAndSection)
{
    ASSERT_TRUE(IniWrite(ini(), "Main", "Path", "C:\\dzh"));
    EXPECT_EQ(ReadBytesOrMissing(ini()), QByteArray("[Main]\r\nPath=C:\\dzh\r\n"));
    EXPECT_EQ(read("main", "path"), "C:\\dzh");
    EXPECT_EQ(entries(), QStringList{"Lumenra_setup.ini"});  // no temporary file left
}

TEST_F(IniTest, WriteReplacesTheKeyLineAndKeepsEverythingElse)
{
    const QByteArray before = "; comment \xFF\xFE stays\r\n"
                              "[Main]\r\n"
                              "  PATH = old value \r\n"
                              "Other = 1\n"
                              "\r\n"
                              "[Next]\r\n"
                              "x=1";
    WriteBytes(ini(), before);
    ASSERT_TRUE(IniWrite(ini(), "main", "path", "new"));
    EXPECT_EQ(ReadBytesOrMissing(ini()), QByteArray("; comment \xFF\xFE stays\r\n"
                                          "[Main]\r\n"
                                          "PATH=new\r\n"
                                          "Other = 1\n"
                                          "\r\n"
                                          "[Next]\r\n"
                                          "x=1"));
    // The last line has no line break; replacing it adds none.
    ASSERT_TRUE(IniWrite(ini(), "next", "X", "2"));
    EXPECT_TRUE(ReadBytesOrMissing(ini()).endsWith("[Next]\r\nx=2"));
    EXPECT_EQ(read("Next", "x"), "2");
}

TEST_F(IniTest, WriteReplacesOnlyTheFirstMatch)
{
    WriteBytes(ini(), "[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n");
    ASSERT_TRUE(IniWrite(ini(), "A", "K", "9"));
    EXPECT_EQ(ReadBytesOrMissing(ini()), QByteArray("[A]\r\nk=9\r\nk=2\r\n[a]\r\nk=3\r\n"));
}

TEST_F(IniTest, NewKeyGoesAfterTheSectionsLastKey)
{
    struct Row {
        const char *what;
        QByteArray before, after;
    };
    const Row rows[] = {
        {"after the last key, before blank and comment lines",
         "[A]\r\na=1\r\n;c\r\nb=2\r\n\r\n; about B\r\n[B]\r\nc=3\r\n",
         "[A]\r\na=1\r\n;c\r\nb=2\r\nz=9\r\n\r\n; about B\r\n[B]\r\nc=3\r\n"},
        {"empty section", "[A]\r\n\r\n[B]\r\n", "[A]\r\nz=9\r\n\r\n[B]\r\n"},
        {"no final line break", "[A]\r\na=1", "[A]\r\na=1\r\nz=9\r\n"},
        {"only the header", "[A]", "[A]\r\nz=9\r\n"},
        {"other lines keep their LF", "[A]\na=1\nb=2\n", "[A]\na=1\nb=2\nz=9\r\n"},
        {"section after another", "[B]\r\nx=1\r\n[A]\r\na=1\r\n\r\n", "[B]\r\nx=1\r\n[A]\r\na=1\r\nz=9\r\n\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes(ini(), row.before);
        const Status s = IniWrite(ini(), "A", "z", "9");
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(ReadBytesOrMissing(ini()), row.after);
    }
}

TEST_F(IniTest, NewSectionGoesAtTheEnd)
{
    struct Row {
        const char *what;
        QByteArray before, after;
    };
    const Row rows[] = {
        {"after the last line", "[A]\r\na=1\r\n", "[A]\r\na=1\r\n[B]\r\nk=v\r\n"},
        {"a line break is added first", "[A]\r\na=1", "[A]\r\na=1\r\n[B]\r\nk=v\r\n"},
        {"after LF lines", "[A]\na=1\n", "[A]\na=1\n[B]\r\nk=v\r\n"},
        {"empty file", "", "[B]\r\nk=v\r\n"},
        {"only a comment", "; only a comment", "; only a comment\r\n[B]\r\nk=v\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes(ini(), row.before);
        const Status s = IniWrite(ini(), "B", "k", "v");
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(ReadBytesOrMissing(ini()), row.after);
    }
}

TEST_F(IniTest, WriteUsesCodePage936)
{
    ASSERT_TRUE(IniWrite(ini(), QStringLiteral("数据"), QStringLiteral("名称"), QStringLiteral("数值")));
    EXPECT_EQ(ReadBytesOrMissing(ini()), QByteArray("[\xCA\xFD\xBE\xDD]\r\n\xC3\xFB\xB3\xC6=\xCA\xFD\xD6\xB5\r\n"));
    EXPECT_EQ(read(QStringLiteral("数据"), QStringLiteral("名称")), QStringLiteral("数值"));
}

TEST_F(IniTest, Utf8FileStaysUtf8WithItsMark)
{
    WriteBytes(ini(), "\xEF\xBB\xBF" + QStringLiteral("[数据]\r\n名称=旧\r\n").toUtf8());
    ASSERT_TRUE(IniWrite(ini(), QStringLiteral("数据"), QStringLiteral("名称"), QStringLiteral("新")));
    ASSERT_TRUE(IniWrite(ini(), QStringLiteral("数据"), QStringLiteral("键"), QStringLiteral("值")));
    ASSERT_TRUE(IniWrite(ini(), QStringLiteral("规则"), QStringLiteral("网址"), QStringLiteral("地址")));
    EXPECT_EQ(ReadBytesOrMissing(ini()),
              "\xEF\xBB\xBF" + QStringLiteral("[数据]\r\n名称=新\r\n键=值\r\n[规则]\r\n网址=地址\r\n").toUtf8());
    EXPECT_EQ(read(QStringLiteral("规则"), QStringLiteral("网址")), QStringLiteral("地址"));
}

TEST_F(IniTest, QuotesAreWrittenAsGivenAndReadWithout)
{
    ASSERT_TRUE(IniWrite(ini(), "S", "k", "\" padded \""));
    EXPECT_EQ(ReadBytesOrMissing(ini()), QByteArray("[S]\r\nk=\" padded \"\r\n"));
    EXPECT_EQ(read("S", "k"), " padded ");
}

TEST_F(IniTest, WriteFailsWithoutTheFolder)
{
    EXPECT_FALSE(IniWrite(path("nofolder/x.ini"), "S", "k", "v"));
    EXPECT_FALSE(QDir(path("nofolder")).exists());
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(IniTest, UnreadableFileIsNeverOverwritten)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "made unreadable through POSIX permissions; the Windows form (a file held open without "
                    "sharing) is in test_platform_win";
#else
    WriteBytes(ini(), "[S]\r\nk=old\r\n");
    ASSERT_TRUE(QFile::setPermissions(ini(), QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther));
    // Others may write into the folder, so only the file's own protection can stop a write.
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777)));
    Status written;
    {
        testing::UnprivilegedFileAccess guard;
        if (QFile f(ini()); f.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "file permissions are not enforced here";
        EXPECT_EQ(read("S", "k"), QString());
        written = IniWrite(ini(), "S", "k", "new");
    }
    EXPECT_TRUE(written.IsAccessDenied()) << written.message().toStdString();
    QFile::setPermissions(ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(ReadBytesOrMissing(ini()), QByteArray("[S]\r\nk=old\r\n"));
#endif
}

}  // namespace
}  // namespace lumenra
