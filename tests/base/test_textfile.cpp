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

using testing::ReadBytesOrMissing;
using testing::WriteBytes;
#ifndef Q_OS_WIN
using testing::UnprivilegedFileAccess;
#endif

const QByteArray kShuJuGbk("\xCA\xFD\xBE\xDD");  // 数据 in code page 936

class TextFileTest : public testing::TempDirTest {};

// ---- FileExists ------------------------------------------------------------------

TEST_F(TextFileTest, FileExistsOnlyForFiles)
{
    WriteBytes(path("a.txt"), "x");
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
    EXPECT_EQ(ReadBytesOrMissing(path("sub/f.txt")), QByteArray("x\r\n"));
    EXPECT_TRUE(FileExists(winPath));
    EXPECT_EQ(ReadTextFileAsIs(winPath).value, QStringLiteral("x\r\n"));
    EXPECT_TRUE(AppendLine(winPath, "y"));
    EXPECT_EQ(ReadBytesOrMissing(path("sub/f.txt")), QByteArray("x\r\ny\r\n"));
}

// ---- WriteTextFile / AppendLine -----------------------------------------------------

TEST_F(TextFileTest, WriteTextFileWritesCodePage936AndOneLineBreak)
{
    struct Row {
        const char *what;
        QString text;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"empty text", QString(), "\r\n"},
        {"ASCII", "abc", "abc\r\n"},
        {"a final line break gets a second one", "a\r\n", "a\r\n\r\n"},
        {"code page 936", QStringLiteral("数据"), kShuJuGbk + "\r\n"},
        {"list file", QStringLiteral("1|D:\\数据\\a.txt\r\n2|b"), "1|D:\\" + kShuJuGbk + "\\a.txt\r\n2|b\r\n"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Status s = WriteTextFile(path("out.txt"), row.text);
        EXPECT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(ReadBytesOrMissing(path("out.txt")), row.bytes);
    }
}

TEST_F(TextFileTest, WriteTextFileReplacesLongerContent)
{
    WriteBytes(path("out.txt"), QByteArray(5000, 'z'));
    ASSERT_TRUE(WriteTextFile(path("out.txt"), "short"));
    EXPECT_EQ(ReadBytesOrMissing(path("out.txt")), QByteArray("short\r\n"));
}

TEST_F(TextFileTest, WriteFailuresOnlyShowInTheStatus)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    struct Row {
        const char *what;
        Status status;
        const char *context;
        QString path;
    };
    const Row rows[] = {
        {"write into a missing folder", WriteTextFile(path("nofolder/out.txt"), "x"), "WriteTextFile",
         path("nofolder/out.txt")},
        {"write over a folder", WriteTextFile(path("folder"), "x"), "WriteTextFile", path("folder")},
        {"write without a path", WriteTextFile(QString(), "x"), "WriteTextFile", QString()},
        {"append in a missing folder", AppendLine(path("nofolder/log.txt"), "x"), "AppendLine", path("nofolder/log.txt")},
        {"append to a folder", AppendLine(path("folder"), "x"), "AppendLine", path("folder")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(row.status.ok());
        EXPECT_EQ(row.status.context(), QString::fromLatin1(row.context));
        EXPECT_TRUE(row.status.detail().startsWith(DisplayPath(row.path) + QStringLiteral(": "))) << row.status.message().toStdString();
    }
    EXPECT_TRUE(rows[0].status.IsPathNotFound()) << rows[0].status.message().toStdString();
    EXPECT_FALSE(QDir(path("nofolder")).exists());
    EXPECT_EQ(entries(), QStringList{"folder"});
}

TEST_F(TextFileTest, AppendLineStartsAMissingFileWithAnEmptyLine)
{
    const QString log = path("run.log");
    ASSERT_TRUE(AppendLine(log, QStringLiteral("2019/9/9 14:03:07 数据")));
    EXPECT_EQ(ReadBytesOrMissing(log), "\r\n2019/9/9 14:03:07 " + kShuJuGbk + "\r\n");
    ASSERT_TRUE(AppendLine(log, "next"));
    EXPECT_EQ(ReadBytesOrMissing(log), "\r\n2019/9/9 14:03:07 " + kShuJuGbk + "\r\nnext\r\n");
}

TEST_F(TextFileTest, AppendLineAddsToTheLastLineAsItStands)
{
    WriteBytes(path("a.txt"), "open");
    ASSERT_TRUE(AppendLine(path("a.txt"), "end"));
    EXPECT_EQ(ReadBytesOrMissing(path("a.txt")), QByteArray("openend\r\n"));
    WriteBytes(path("empty.txt"), "");
    ASSERT_TRUE(AppendLine(path("empty.txt"), ""));
    EXPECT_EQ(ReadBytesOrMissing(path("empty.txt")), QByteArray("\r\n"));
}

// ---- ReadTextFileCrLf / ReadTextFileAsIs -------------------------------------------------

TEST_F(TextFileTest, ReadTextFileLineBreaks)
{
    struct Row {
        const char *what;
        QByteArray bytes;
        QString text;
    };
    const Row rows[] = {
        {"empty file", "", ""},
        {"the last line gets CR LF", "a", "a\r\n"},
        {"two lines", "a\r\nb", "a\r\nb\r\n"},
        {"final CR LF kept once", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"a lone CR ends a line", "a\rb\r", "a\r\nb\r\n"},
        {"a lone LF stays inside the line", "a\nb", "a\nb\r\n"},
        {"LF before CR LF", "a\n\r\nb", "a\n\r\nb\r\n"},
        {"empty lines are kept", "\r\n\r\n", "\r\n\r\n"},
        {"CR before CR LF", "\r\r\n", "\r\n\r\n"},
        {"code page 936", kShuJuGbk + "\tx", QStringLiteral("数据\tx\r\n")},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + QStringLiteral("数据").toUtf8(), QStringLiteral("数据\r\n")},
        // Lines are found on the bytes: a stray lead byte does not take the CR after it.
        {"lead byte before CR LF", "a\x81\r\nb\r\n", "a?\r\nb\r\n"},
        {"lead byte before a lone CR", "a\x81\rb", "a?\r\nb\r\n"},
        {"cut-off character before CR LF", kShuJuGbk.left(3) + "\r\nx", QStringLiteral("数?\r\nx\r\n")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes(path("in.txt"), row.bytes);
        const Result<QString> r = ReadTextFileCrLf(path("in.txt"));
        EXPECT_TRUE(r.ok()) << r.status.message().toStdString();
        EXPECT_EQ(r.value, row.text);
    }
}

TEST_F(TextFileTest, ReadWholeFileKeepsEveryByteButConverts)
{
    struct Row {
        const char *what;
        QByteArray bytes;
        QString text;
    };
    const Row rows[] = {
        {"code page 936", kShuJuGbk + "\r\n", QStringLiteral("数据\r\n")},
        {"lone CR and LF unchanged", "a\rb\nc", "a\rb\nc"},
        {"empty file", "", ""},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + QStringLiteral("数据\r\n").toUtf8(), QStringLiteral("数据\r\n")},
        {"byte 0x80 is the euro sign", "\x80", QString(QChar(0x20AC))},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes(path("in.txt"), row.bytes);
        const Result<QString> r = ReadTextFileAsIs(path("in.txt"));
        EXPECT_TRUE(r.ok()) << r.status.message().toStdString();
        EXPECT_EQ(r.value, row.text);
    }
}

TEST_F(TextFileTest, MissingFilesReadAsEmptyText)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("folder"));
    for (const QString &p : {path("missing.txt"), path("nofolder/missing.txt"), path("folder"), QString()}) {
        const Result<QString> whole = ReadTextFileAsIs(p);
        EXPECT_TRUE(whole.ok()) << p.toStdString();
        EXPECT_TRUE(whole.value.isEmpty());
        const Result<QString> lines = ReadTextFileCrLf(p);
        EXPECT_TRUE(lines.ok()) << p.toStdString();
        EXPECT_TRUE(lines.value.isEmpty());
    }
}

TEST_F(TextFileTest, ReadFileBytesGivesRawBytes)
{
    const QByteArray raw("\xEF\xBB\xBF\0\x01\r\n\xCA\xFD\xFF", 10);
    WriteBytes(path("b.bin"), raw);
    const Result<QByteArray> r = ReadFileBytes(path("b.bin"));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value, raw);

    const QByteArray big(300000, 'q');
    WriteBytes(path("big.bin"), big);
    const Result<QByteArray> whole = ReadFileBytes(path("big.bin"));
    EXPECT_EQ(whole.value, big);
    // Read into a buffer of the file's size, not one rounded up to the next power of two
    // (which for a large input read whole would reserve almost twice its size).
    EXPECT_LT(whole.value.capacity(), big.size() + 4096);
}

TEST_F(TextFileTest, ReadFileBytesReportsMissingFilesOnlyWhenAsked)
{
    const Result<QByteArray> quiet = ReadFileBytes(path("missing.bin"));
    EXPECT_TRUE(quiet.ok());
    EXPECT_TRUE(quiet.value.isEmpty());

    const Result<QByteArray> loud = ReadFileBytes(path("missing.bin"), true);
    EXPECT_EQ(loud.status.code(), ErrorCode::NotFound);
    EXPECT_TRUE(loud.status.detail().contains(DisplayPath(path("missing.bin")))) << loud.status.message().toStdString();

    const Result<QByteArray> noFolder = ReadFileBytes(path("nofolder/missing.bin"), true);
    EXPECT_EQ(noFolder.status.code(), ErrorCode::NotFound);
    EXPECT_TRUE(noFolder.value.isEmpty());
}

TEST_F(TextFileTest, ReadFilePiecesHandsOverTheBytesInOrder)
{
    // Sizes around the piece size: none, less, exactly one, one and a bit, several.
    for (qsizetype size : {0, 100, 256, 257, 1000}) {
        SCOPED_TRACE(size);
        QByteArray raw(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            raw[i] = char(i * 7 + 1);
        WriteBytes(path("p.bin"), raw);
        QByteArray joined;
        int pieces = 0;
        const Status s = ReadFilePieces(path("p.bin"), 256, [&](QByteArrayView piece) {
            EXPECT_LE(piece.size(), 256);
            EXPECT_FALSE(piece.isEmpty());
            joined += piece;
            ++pieces;
            return true;
        });
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(joined, raw);
        EXPECT_EQ(pieces, (size + 255) / 256);
    }

    // take stops the reading.
    WriteBytes(path("p.bin"), QByteArray(1000, 'x'));
    int pieces = 0;
    EXPECT_TRUE(ReadFilePieces(path("p.bin"), 256, [&](QByteArrayView) { return ++pieces < 2; }).ok());
    EXPECT_EQ(pieces, 2);

    // A missing file: no piece, as ReadFileBytes reads it as empty.
    pieces = 0;
    EXPECT_TRUE(ReadFilePieces(path("missing.bin"), 256, [&](QByteArrayView) { return ++pieces > 0; }).ok());
    EXPECT_EQ(pieces, 0);
}

TEST_F(TextFileTest, UnreadableFileIsAnErrorNamingPathAndReason)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "made unreadable through POSIX permissions; the Windows form (a file held open without "
                    "sharing) is in test_platform_win";
#else
    const QString p = path("locked.txt");
    WriteBytes(p, "secret\r\n");
    ASSERT_TRUE(QFile::setPermissions(p, QFileDevice::Permissions()));
    ASSERT_TRUE(QFile::setPermissions(dir_.path(), QFileDevice::Permissions(0x7755)));
    UnprivilegedFileAccess guard;
    if (QFile f(p); f.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "file permissions are not enforced here";

    const Status pieces = ReadFilePieces(p, 256, [](QByteArrayView) { return true; });
    for (const Status &s : {ReadTextFileAsIs(p).status, ReadTextFileCrLf(p).status, ReadFileBytes(p).status, pieces}) {
        EXPECT_EQ(s.code(), ErrorCode::AccessDenied) << s.message().toStdString();
        EXPECT_TRUE(s.message().contains(p)) << s.message().toStdString();
        // The reason in Chinese, as on the Chinese Windows the users know.
        EXPECT_TRUE(s.message().endsWith(QStringLiteral(": 拒绝访问。"))) << s.message().toStdString();
    }
#endif
}

TEST(FileError, MapsSystemErrors)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString inDir = dir.filePath("x.txt");
    const QString inMissingDir = dir.filePath("nofolder/x.txt");
    struct Row {
        const char *what;
        int err;
        QString path;
        ErrorCode code;
        QString reason;  // POSIX: the Chinese text the failure line shows
    };
#ifdef Q_OS_WIN
    // Win32 error codes.
    const Row rows[] = {
        {"missing file", 2, inDir, ErrorCode::NotFound, {}},
        {"missing file in a missing folder", 2, inMissingDir, ErrorCode::PathNotFound, {}},
        {"missing path", 3, inDir, ErrorCode::PathNotFound, {}},
        {"invalid name", 123, inDir, ErrorCode::PathNotFound, {}},
        {"access denied", 5, inDir, ErrorCode::AccessDenied, {}},
        {"sharing violation", 32, inDir, ErrorCode::AccessDenied, {}},
        {"lock violation", 33, inDir, ErrorCode::AccessDenied, {}},
        {"disk full", 112, inDir, ErrorCode::IoError, {}},
        {"CRC error", 23, inDir, ErrorCode::IoError, {}},
    };
#else
    const Row rows[] = {
        {"missing file", ENOENT, inDir, ErrorCode::NotFound, QStringLiteral("系统找不到指定的文件。")},
        {"missing file in a missing folder", ENOENT, inMissingDir, ErrorCode::PathNotFound,
         QStringLiteral("系统找不到指定的文件。")},
        {"a file on the way", ENOTDIR, inDir, ErrorCode::PathNotFound, QStringLiteral("系统找不到指定的路径。")},
        {"no permission", EACCES, inDir, ErrorCode::AccessDenied, QStringLiteral("拒绝访问。")},
        {"not permitted", EPERM, inDir, ErrorCode::AccessDenied, QStringLiteral("拒绝访问。")},
        {"busy", EBUSY, inDir, ErrorCode::AccessDenied, QStringLiteral("另一个程序正在使用此文件，进程无法访问。")},
        {"I/O error", EIO, inDir, ErrorCode::IoError, QStringLiteral("读写设备时出错。")},
        {"disk full", ENOSPC, inDir, ErrorCode::IoError, QStringLiteral("磁盘空间不足。")},
        {"file too large", EFBIG, inDir, ErrorCode::IoError, QStringLiteral("文件太大。")},
        {"a rare cause keeps the C library's text", EDOM, inDir, ErrorCode::IoError,
         QString::fromLocal8Bit(std::strerror(EDOM))},
    };
#endif
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Status s = FileError("Reading", row.path, row.err);
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.code(), row.code);
        EXPECT_EQ(s.context(), QStringLiteral("Reading"));
#ifdef Q_OS_WIN
        EXPECT_TRUE(s.message().startsWith("Reading: " + DisplayPath(row.path) + ": ")) << s.message().toStdString();
        EXPECT_GT(s.message().size(), ("Reading: " + DisplayPath(row.path) + ": ").size()) << "no reason given";
#else
        EXPECT_EQ(s.message(), "Reading: " + row.path + ": " + row.reason);
#endif
    }
}

}  // namespace
}  // namespace lumenra

namespace lumenra {
namespace {

TEST(ReadOnWorkersTest, LargeFilesReadInPiecesGiveTheSameBytes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Row {
        const char *what;
        qsizetype size;
        int workers;
    };
    const Row rows[] = {
        {"small file, read whole", 1000, 4},
        {"pieces of 4 MiB and a rest", (qsizetype(9) << 20) + 12345, 4},
        {"one worker", (qsizetype(9) << 20), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QByteArray bytes(row.size, Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 131 + i / 4096) & 0xFF);
        // A CR LF across the first two pieces, and lone ones on either side of the second border.
        if (bytes.size() > (qsizetype(9) << 20)) {
            bytes[(qsizetype(4) << 20) - 1] = '\r';
            bytes[qsizetype(4) << 20] = '\n';
            bytes[(qsizetype(8) << 20) - 1] = '\n';
            bytes[qsizetype(8) << 20] = '\r';
        }
        const QString path = dir.filePath(QStringLiteral("big.txt"));
        testing::WriteBytes(path, bytes);
        std::optional<LineEndCounts> counts;
        const Result<QByteArray> got = ReadFileBytesOnWorkers(path, row.workers, &counts);
        ASSERT_TRUE(got.ok()) << got.status.message().toStdString();
        EXPECT_TRUE(got.value == bytes);
        // Counted while read in pieces: the same as counting the whole file.
        if (counts) {
            const LineEndCounts whole = CountLineEnds(bytes, 0, bytes.size());
            EXPECT_EQ(counts->cr, whole.cr);
            EXPECT_EQ(counts->lf, whole.lf);
            EXPECT_EQ(counts->crlf, whole.crlf);
            EXPECT_EQ(counts->high, whole.high);
        }
        EXPECT_EQ(counts.has_value(), row.size > (qsizetype(8) << 20) && row.workers > 1);
    }
    const Result<QByteArray> missing = ReadFileBytesOnWorkers(dir.filePath(QStringLiteral("none.txt")), 4);
    EXPECT_TRUE(missing.ok());
    EXPECT_TRUE(missing.value.isEmpty());
}

}  // namespace
}  // namespace lumenra
