#include "base/atomicfile.h"
#include "base/codec.h"
#include "base/ini.h"
#include "testutil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace lumenra {
namespace {

using testing::GetBytes;
using testing::PutBytes;

class IniTest : public testing::TempDirTest {
protected:
    QString ini() const { return path("Lumenra_setup.ini"); }
    QString read(const QString &section, const QString &key) const { return IniRead(ini(), section, key); }
};

// ---- IniRead ---------------------------------------------------------------------

TEST_F(IniTest, ReadFindsKeysAsTheProfileFunctionsDo)
{
    PutBytes(ini(),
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
    struct Case {
        const char *section, *key, *value;
    };
    const Case cases[] = {
        {"Main", "Path", "C:\\dzh"},
        {"main", "PATH", "C:\\dzh"},          // ASCII case is ignored
        {" Main ", " Path ", "C:\\dzh"},      // blanks around the names too
        {"Main", "Padded", "spaced value"},
        {"Main", "tabbed", "t"},
        {"Main", "Quoted", "  kept blanks  "},
        {"Main", "Single", "x"},
        {"Main", "Mixed", "\"x'"},
        {"Main", "OneQuote", "\""},
        {"Main", "Equals", "a=b"},
        {"Main", "Empty", ""},
        {"Main", "NoValue", ""},
        {"Main", "Commented", ""},
        {"Main", ";Commented", ""},
        {"Main", "Indented", ""},
        {"Main", "Late", ""},                 // the first section of a name wins
        {"Main", "loose", ""},
        {"Other Section", "Path", "D:\\other"},
        {"Other", "Path", ""},
        {"Missing", "Path", ""},
        {"Main", "Missing", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(read(c.section, c.key), QString::fromUtf8(c.value)) << c.section << "/" << c.key;
}

TEST_F(IniTest, FirstKeyOfANameWins)
{
    PutBytes(ini(), "[A]\r\nk=1\r\nK=2\r\n");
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
    PutBytes(ini(), "[A]\nx=1\n[B]\ry=2\r[C]\r\nz=3");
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
    PutBytes(ini(), "[S]\r\nascii=" + ascii.toLatin1() + "\r\nwide=" + codec::Encode(wide) + "\r\nodd=" +
                        codec::Encode(oddStart) + "\r\nexact=" + QByteArray(1439, 'e') + "\r\n");
    EXPECT_EQ(read("S", "ascii"), ascii.left(1439));
    // 719 double-byte characters take 1438 bytes; the 720th would pass the limit.
    EXPECT_EQ(read("S", "wide"), wide.left(719));
    EXPECT_EQ(read("S", "odd"), oddStart.left(720));  // 1 + 719 * 2 = 1439 bytes
    EXPECT_EQ(read("S", "exact"), QString(1439, QLatin1Char('e')));
}

TEST_F(IniTest, CodePage936NamesAndValues)
{
    // 数据 / 名称 = 数值 in code page 936.
    PutBytes(ini(), "[\xCA\xFD\xBE\xDD]\r\n\xC3\xFB\xB3\xC6=\xCA\xFD\xD6\xB5\r\n");
    EXPECT_EQ(read(QStringLiteral("数据"), QStringLiteral("名称")), QStringLiteral("数值"));
}

TEST_F(IniTest, CloseBracketAsSecondHalfOfADoubleByteCharacter)
{
    // 0xB0 0x5D is one character whose second byte is the code of "]".
    const QByteArray tricky("\xB0\x5D");
    const QString name = codec::Decode(tricky) + QStringLiteral("x");
    ASSERT_EQ(name.size(), 2);
    PutBytes(ini(), "[" + tricky + "x]\r\nk=v\r\n");
    EXPECT_EQ(read(name, "k"), "v");
}

TEST_F(IniTest, Utf8FileWithByteOrderMark)
{
    PutBytes(ini(), "\xEF\xBB\xBF" + QStringLiteral("[数据]\r\n名称=数值\r\n").toUtf8());
    EXPECT_EQ(read(QStringLiteral("数据"), QStringLiteral("名称")), QStringLiteral("数值"));
}

// ---- IniWrite --------------------------------------------------------------------

TEST_F(IniTest, WriteCreatesFileAndSection)
{
    ASSERT_TRUE(IniWrite(ini(), "Main", "Path", "C:\\dzh"));
    EXPECT_EQ(GetBytes(ini()), QByteArray("[Main]\r\nPath=C:\\dzh\r\n"));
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
    PutBytes(ini(), before);
    ASSERT_TRUE(IniWrite(ini(), "main", "path", "new"));
    EXPECT_EQ(GetBytes(ini()), QByteArray("; comment \xFF\xFE stays\r\n"
                                          "[Main]\r\n"
                                          "PATH=new\r\n"
                                          "Other = 1\n"
                                          "\r\n"
                                          "[Next]\r\n"
                                          "x=1"));
    // The last line has no line break; replacing it adds none.
    ASSERT_TRUE(IniWrite(ini(), "next", "X", "2"));
    EXPECT_TRUE(GetBytes(ini()).endsWith("[Next]\r\nx=2"));
    EXPECT_EQ(read("Next", "x"), "2");
}

TEST_F(IniTest, WriteReplacesOnlyTheFirstMatch)
{
    PutBytes(ini(), "[A]\r\nk=1\r\nk=2\r\n[a]\r\nk=3\r\n");
    ASSERT_TRUE(IniWrite(ini(), "A", "K", "9"));
    EXPECT_EQ(GetBytes(ini()), QByteArray("[A]\r\nk=9\r\nk=2\r\n[a]\r\nk=3\r\n"));
}

TEST_F(IniTest, NewKeyGoesAfterTheSectionsLastKey)
{
    struct Case {
        QByteArray before, after;
    };
    const Case cases[] = {
        {"[A]\r\na=1\r\n;c\r\nb=2\r\n\r\n; about B\r\n[B]\r\nc=3\r\n",
         "[A]\r\na=1\r\n;c\r\nb=2\r\nz=9\r\n\r\n; about B\r\n[B]\r\nc=3\r\n"},
        {"[A]\r\n\r\n[B]\r\n", "[A]\r\nz=9\r\n\r\n[B]\r\n"},         // empty section
        {"[A]\r\na=1", "[A]\r\na=1\r\nz=9\r\n"},                     // no final line break
        {"[A]", "[A]\r\nz=9\r\n"},
        {"[A]\na=1\nb=2\n", "[A]\na=1\nb=2\nz=9\r\n"},              // others keep their LF
        {"[B]\r\nx=1\r\n[A]\r\na=1\r\n\r\n", "[B]\r\nx=1\r\n[A]\r\na=1\r\nz=9\r\n\r\n"},
    };
    for (const Case &c : cases) {
        PutBytes(ini(), c.before);
        ASSERT_TRUE(IniWrite(ini(), "A", "z", "9"));
        EXPECT_EQ(GetBytes(ini()), c.after) << c.before.toStdString();
    }
}

TEST_F(IniTest, NewSectionGoesAtTheEnd)
{
    struct Case {
        QByteArray before, after;
    };
    const Case cases[] = {
        {"[A]\r\na=1\r\n", "[A]\r\na=1\r\n[B]\r\nk=v\r\n"},
        {"[A]\r\na=1", "[A]\r\na=1\r\n[B]\r\nk=v\r\n"},            // a line break is added first
        {"[A]\na=1\n", "[A]\na=1\n[B]\r\nk=v\r\n"},
        {"", "[B]\r\nk=v\r\n"},
        {"; only a comment", "; only a comment\r\n[B]\r\nk=v\r\n"},
    };
    for (const Case &c : cases) {
        PutBytes(ini(), c.before);
        ASSERT_TRUE(IniWrite(ini(), "B", "k", "v"));
        EXPECT_EQ(GetBytes(ini()), c.after) << c.before.toStdString();
    }
}

TEST_F(IniTest, WriteUsesCodePage936)
{
    ASSERT_TRUE(IniWrite(ini(), QStringLiteral("数据"), QStringLiteral("名称"), QStringLiteral("数值")));
    EXPECT_EQ(GetBytes(ini()), QByteArray("[\xCA\xFD\xBE\xDD]\r\n\xC3\xFB\xB3\xC6=\xCA\xFD\xD6\xB5\r\n"));
    EXPECT_EQ(read(QStringLiteral("数据"), QStringLiteral("名称")), QStringLiteral("数值"));
}

TEST_F(IniTest, Utf8FileStaysUtf8WithItsMark)
{
    PutBytes(ini(), "\xEF\xBB\xBF" + QStringLiteral("[数据]\r\n名称=旧\r\n").toUtf8());
    ASSERT_TRUE(IniWrite(ini(), QStringLiteral("数据"), QStringLiteral("名称"), QStringLiteral("新")));
    ASSERT_TRUE(IniWrite(ini(), QStringLiteral("数据"), QStringLiteral("键"), QStringLiteral("值")));
    ASSERT_TRUE(IniWrite(ini(), QStringLiteral("规则"), QStringLiteral("网址"), QStringLiteral("地址")));
    EXPECT_EQ(GetBytes(ini()),
              "\xEF\xBB\xBF" + QStringLiteral("[数据]\r\n名称=新\r\n键=值\r\n[规则]\r\n网址=地址\r\n").toUtf8());
    EXPECT_EQ(read(QStringLiteral("规则"), QStringLiteral("网址")), QStringLiteral("地址"));
}

TEST_F(IniTest, QuotesAreWrittenAsGivenAndReadWithout)
{
    ASSERT_TRUE(IniWrite(ini(), "S", "k", "\" padded \""));
    EXPECT_EQ(GetBytes(ini()), QByteArray("[S]\r\nk=\" padded \"\r\n"));
    EXPECT_EQ(read("S", "k"), " padded ");
}

TEST_F(IniTest, WriteFailsWithoutTheFolder)
{
    EXPECT_FALSE(IniWrite(path("nofolder/x.ini"), "S", "k", "v"));
    EXPECT_FALSE(QDir(path("nofolder")).exists());
    EXPECT_TRUE(entries().isEmpty());
}

#ifndef Q_OS_WIN
TEST_F(IniTest, UnreadableFileIsNeverOverwritten)
{
    PutBytes(ini(), "[S]\r\nk=old\r\n");
    ASSERT_TRUE(QFile::setPermissions(ini(), QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                 QFileDevice::WriteGroup | QFileDevice::WriteOther));
    // Others may write into the folder, so only the file's own protection can stop a write.
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7777)));
    bool written = false;
    {
        testing::UnprivilegedFileAccess guard;
        if (QFile f(ini()); f.open(QIODevice::ReadOnly))
            GTEST_SKIP() << "file permissions are not enforced here";
        EXPECT_EQ(read("S", "k"), QString());
        written = IniWrite(ini(), "S", "k", "new");
    }
    EXPECT_FALSE(written);
    QFile::setPermissions(ini(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(GetBytes(ini()), QByteArray("[S]\r\nk=old\r\n"));
}
#endif

}  // namespace
}  // namespace lumenra
