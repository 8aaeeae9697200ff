#include "base/textfile.h"
#include "testutil.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstring>
#endif

namespace lumenra {
namespace {

using testing::GetBytes;
using testing::PutBytes;
#ifndef Q_OS_WIN
using testing::UnprivilegedFileAccess;
#endif

const QByteArray kShuJuGbk("\xCA\xFD\xBE\xDD");  // 数据 in code page 936

class TextFileTest : public testing::TempDirTest {};

// ---- FileExists ------------------------------------------------------------------

TEST_F(TextFileTest, FileExistsOnlyForFiles)
{
    PutBytes(path("a.txt"), "x");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    EXPECT_TRUE(FileExists(path("a.txt")));
    EXPECT_FALSE(FileExists(path("folder")));
    EXPECT_FALSE(FileExists(path("folder") + "/"));
    EXPECT_FALSE(FileExists(path("missing.txt")));
    EXPECT_FALSE(FileExists(QString()));
    EXPECT_FALSE(FileExists(path("a.txt") + "/inner"));
}

TEST_F(TextFileTest, BackslashSeparatesFolders)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    const QString winPath = dir_.path() + "\\sub\\f.txt";
    ASSERT_TRUE(WriteTextFile(winPath, "x"));
    EXPECT_EQ(GetBytes(path("sub/f.txt")), QByteArray("x\r\n"));
    EXPECT_TRUE(FileExists(winPath));
    EXPECT_EQ(ReadWholeFile(winPath).value, QStringLiteral("x\r\n"));
    EXPECT_TRUE(AppendLine(winPath, "y"));
    EXPECT_EQ(GetBytes(path("sub/f.txt")), QByteArray("x\r\ny\r\n"));
}

// ---- WriteTextFile / AppendLine -----------------------------------------------------

TEST_F(TextFileTest, WriteTextFileWritesCodePage936AndOneLineBreak)
{
    struct Case {
        QString text;
        QByteArray bytes;
    };
    const Case cases[] = {
        {QString(), "\r\n"},
        {"abc", "abc\r\n"},
        {"a\r\n", "a\r\n\r\n"},  // a text ending in a line break gets a second one
        {QStringLiteral("数据"), kShuJuGbk + "\r\n"},
        {QStringLiteral("1|D:\\数据\\a.txt\r\n2|b"), "1|D:\\" + kShuJuGbk + "\\a.txt\r\n2|b\r\n"},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(WriteTextFile(path("out.txt"), c.text));
        EXPECT_EQ(GetBytes(path("out.txt")), c.bytes) << c.text.toStdString();
    }
}

TEST_F(TextFileTest, WriteTextFileReplacesLongerContent)
{
    PutBytes(path("out.txt"), QByteArray(5000, 'z'));
    ASSERT_TRUE(WriteTextFile(path("out.txt"), "short"));
    EXPECT_EQ(GetBytes(path("out.txt")), QByteArray("short\r\n"));
}

TEST_F(TextFileTest, WriteFailuresOnlyShowInTheResult)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    EXPECT_FALSE(WriteTextFile(path("nofolder/out.txt"), "x"));
    EXPECT_FALSE(WriteTextFile(path("folder"), "x"));
    EXPECT_FALSE(WriteTextFile(QString(), "x"));
    EXPECT_FALSE(AppendLine(path("nofolder/log.txt"), "x"));
    EXPECT_FALSE(AppendLine(path("folder"), "x"));
    EXPECT_FALSE(QDir(path("nofolder")).exists());
    EXPECT_EQ(entries(), QStringList{"folder"});
}

TEST_F(TextFileTest, AppendLineStartsAMissingFileWithAnEmptyLine)
{
    const QString log = path("run.log");
    ASSERT_TRUE(AppendLine(log, QStringLiteral("2019/9/9 14:03:07 数据")));
    EXPECT_EQ(GetBytes(log), "\r\n2019/9/9 14:03:07 " + kShuJuGbk + "\r\n");
    ASSERT_TRUE(AppendLine(log, "next"));
    EXPECT_EQ(GetBytes(log), "\r\n2019/9/9 14:03:07 " + kShuJuGbk + "\r\nnext\r\n");
}

TEST_F(TextFileTest, AppendLineAddsToTheLastLineAsItStands)
{
    PutBytes(path("a.txt"), "open");
    ASSERT_TRUE(AppendLine(path("a.txt"), "end"));
    EXPECT_EQ(GetBytes(path("a.txt")), QByteArray("openend\r\n"));
    PutBytes(path("empty.txt"), "");
    ASSERT_TRUE(AppendLine(path("empty.txt"), ""));
    EXPECT_EQ(GetBytes(path("empty.txt")), QByteArray("\r\n"));
}

// ---- ReadTextFile / ReadWholeFile -------------------------------------------------

TEST_F(TextFileTest, ReadTextFileLineBreaks)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {"", ""},
        {"a", "a\r\n"},                    // the last line gets CR LF
        {"a\r\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},          // a lone CR ends a line
        {"a\nb", "a\nb\r\n"},              // a lone LF stays inside the line
        {"a\n\r\nb", "a\n\r\nb\r\n"},
        {"\r\n\r\n", "\r\n\r\n"},          // empty lines are kept
        {"\r\r\n", "\r\n\r\n"},
        {kShuJuGbk + "\tx", QStringLiteral("数据\tx\r\n")},
        {"\xEF\xBB\xBF" + QStringLiteral("数据").toUtf8(), QStringLiteral("数据\r\n")},
    };
    for (const Case &c : cases) {
        PutBytes(path("in.txt"), c.bytes);
        const Result<QString> r = ReadTextFile(path("in.txt"));
        ASSERT_TRUE(r.ok()) << r.status.message().toStdString();
        EXPECT_EQ(r.value, c.text) << c.bytes.toHex().toStdString();
    }
}

TEST_F(TextFileTest, ReadWholeFileKeepsEveryByteButConverts)
{
    struct Case {
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        {kShuJuGbk + "\r\n", QStringLiteral("数据\r\n")},
        {"a\rb\nc", "a\rb\nc"},
        {"", ""},
        {"\xEF\xBB\xBF" + QStringLiteral("数据\r\n").toUtf8(), QStringLiteral("数据\r\n")},
        {"\x80", QString(QChar(0x20AC))},
    };
    for (const Case &c : cases) {
        PutBytes(path("in.txt"), c.bytes);
        const Result<QString> r = ReadWholeFile(path("in.txt"));
        ASSERT_TRUE(r.ok()) << r.status.message().toStdString();
        EXPECT_EQ(r.value, c.text) << c.bytes.toHex().toStdString();
    }
}

TEST_F(TextFileTest, MissingFilesReadAsEmptyText)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    for (const QString &p : {path("missing.txt"), path("nofolder/missing.txt"), path("folder"), QString()}) {
        const Result<QString> whole = ReadWholeFile(p);
        EXPECT_TRUE(whole.ok()) << p.toStdString();
        EXPECT_TRUE(whole.value.isEmpty());
        const Result<QString> lines = ReadTextFile(p);
        EXPECT_TRUE(lines.ok()) << p.toStdString();
        EXPECT_TRUE(lines.value.isEmpty());
    }
}

TEST_F(TextFileTest, ReadFileBytesGivesRawBytes)
{
    const QByteArray raw("\xEF\xBB\xBF\0\x01\r\n\xCA\xFD\xFF", 10);
    PutBytes(path("b.bin"), raw);
    const Result<QByteArray> r = ReadFileBytes(path("b.bin"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, raw);

    const QByteArray big(300000, 'q');
    PutBytes(path("big.bin"), big);
    EXPECT_EQ(ReadFileBytes(path("big.bin")).value, big);
}

TEST_F(TextFileTest, ReadFileBytesReportsMissingFilesOnlyWhenAsked)
{
    const Result<QByteArray> quiet = ReadFileBytes(path("missing.bin"));
    EXPECT_TRUE(quiet.ok());
    EXPECT_TRUE(quiet.value.isEmpty());

    const Result<QByteArray> loud = ReadFileBytes(path("missing.bin"), true);
    EXPECT_EQ(loud.status.code(), ErrorCode::NotFound);
    EXPECT_TRUE(loud.status.detail().contains(path("missing.bin"))) << loud.status.message().toStdString();

    const Result<QByteArray> noFolder = ReadFileBytes(path("nofolder/missing.bin"), true);
    EXPECT_EQ(noFolder.status.code(), ErrorCode::NotFound);
    EXPECT_TRUE(noFolder.value.isEmpty());
}

#ifndef Q_OS_WIN
TEST_F(TextFileTest, UnreadableFileIsAnErrorNamingPathAndReason)
{
    const QString p = path("locked.txt");
    PutBytes(p, "secret\r\n");
    ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7755)));
    UnprivilegedFileAccess guard;
    if (QFile f(p); f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "file permissions are not enforced here";

    for (const Status &s : {ReadWholeFile(p).status, ReadTextFile(p).status, ReadFileBytes(p).status}) {
        EXPECT_EQ(s.code(), ErrorCode::AccessDenied) << s.message().toStdString();
        EXPECT_TRUE(s.message().contains(p)) << s.message().toStdString();
        EXPECT_TRUE(s.message().contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << s.message().toStdString();
    }
}

TEST(FileError, MapsSystemErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString inDir = dir.filePath("x.txt");
    const QString inMissingDir = dir.filePath("nofolder/x.txt");
    struct Case {
        int err;
        QString path;
        ErrorCode code;
    };
    const Case cases[] = {
        {ENOENT, inDir, ErrorCode::NotFound},
        {ENOENT, inMissingDir, ErrorCode::PathNotFound},
        {ENOTDIR, inDir, ErrorCode::PathNotFound},
        {EACCES, inDir, ErrorCode::AccessDenied},
        {EPERM, inDir, ErrorCode::AccessDenied},
        {EBUSY, inDir, ErrorCode::AccessDenied},
        {EIO, inDir, ErrorCode::IoError},
        {ENOSPC, inDir, ErrorCode::IoError},
        {EFBIG, inDir, ErrorCode::IoError},
    };
    for (const Case &c : cases) {
        const Status s = FileError("Reading", c.path, c.err);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.code(), c.code) << c.err;
        EXPECT_EQ(s.context(), QStringLiteral("Reading"));
        EXPECT_EQ(s.message(), "Reading: " + c.path + ": " + QString::fromLocal8Bit(std::strerror(c.err)));
    }
}
#endif

}  // namespace
}  // namespace lumenra
