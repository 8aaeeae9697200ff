#include "base/atomicfile.h"
#include "base/fspath.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#ifndef Q_OS_WIN
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#endif

namespace lumenra {
namespace {

using testing::ReadBytesOrMissing;
using testing::WriteBytes;

class AtomicFileTest : public testing::TempDirTest {};

TEST_F(AtomicFileTest, TempFileLiesBesideTheTarget)
{
    const QString target = path("SH600000.Dat");
    const QString temp = TempPathFor(target);
    EXPECT_NE(temp, target);
    EXPECT_EQ(QFileInfo(temp).absolutePath(), QFileInfo(target).absolutePath());
}

TEST_F(AtomicFileTest, ReplaceLeavesExactlyTheNewBytes)
{
    const QString target = path("a.dat");
    for (SyncMode sync : {SyncMode::None, SyncMode::Flush}) {
        WriteBytes(target, "old content that is longer");
        const QByteArray fresh("\x01\x02\0\x03 new", 8);
        const Status s = ReplaceFileAtomically(target, fresh, sync);
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(ReadBytesOrMissing(target), fresh);
        EXPECT_EQ(entries(), QStringList{"a.dat"});  // no temporary file left
    }
}

TEST_F(AtomicFileTest, StreamedReplaceWritesThePiecesInOrder)
{
    const QString target = path("b.str");
    WriteBytes(target, QByteArray(1000, 'o'));
    // An empty piece among them, and fewer bytes in all than the old file.
    const QList<QByteArray> pieces{QByteArray("first,"), QByteArray(), QByteArray("\0second,", 8), QByteArray("third")};
    const Status s = ReplaceFileAtomically(target, [&](const std::function<bool(QByteArrayView)> &write) {
        for (const QByteArray &p : pieces)
            ASSERT_TRUE(write(p));
    });
    ASSERT_TRUE(s.ok()) << s.message().toStdString();
    EXPECT_EQ(ReadBytesOrMissing(target), pieces.join());
    EXPECT_EQ(entries(), QStringList{"b.str"});
}

TEST_F(AtomicFileTest, ReplaceCreatesAMissingFile)
{
    ASSERT_TRUE(ReplaceFileAtomically(path("new.dat"), QByteArray("abc")).ok());
    EXPECT_EQ(ReadBytesOrMissing(path("new.dat")), QByteArray("abc"));
    EXPECT_EQ(entries(), QStringList{"new.dat"});
}

TEST_F(AtomicFileTest, FewerBytesLeaveExactlyTheNewLength)
{
    const QString target = path("s.dat");
    for (qsizetype n : {qsizetype(16), qsizetype(8), qsizetype(0)}) {
        WriteBytes(target, QByteArray(256 * 10, 'x'));
        const QByteArray fresh(n, 'n');
        ASSERT_TRUE(ReplaceFileAtomically(target, fresh).ok());
        EXPECT_EQ(QFileInfo(target).size(), n);
        EXPECT_EQ(ReadBytesOrMissing(target), fresh);

        WriteBytes(target, QByteArray(256 * 10, 'x'));
        ASSERT_TRUE(RewriteInPlace(target, fresh).ok());
        EXPECT_EQ(QFileInfo(target).size(), n);
        EXPECT_EQ(ReadBytesOrMissing(target), fresh);
    }
}

TEST_F(AtomicFileTest, StaleTemporaryFileIsReplacedAndGone)
{
    const QString target = path("a.dat");
    WriteBytes(TempPathFor(target), QByteArray(1000, 'j'));
    ASSERT_TRUE(ReplaceFileAtomically(target, QByteArray("ok")).ok());
    EXPECT_EQ(ReadBytesOrMissing(target), QByteArray("ok"));
    EXPECT_EQ(entries(), QStringList{"a.dat"});
}

TEST_F(AtomicFileTest, BackslashPaths)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    ASSERT_TRUE(ReplaceFileAtomically(dir_.path() + "\\sub\\b.dat", QByteArray("xy")).ok());
    EXPECT_EQ(ReadBytesOrMissing(path("sub/b.dat")), QByteArray("xy"));
    ASSERT_TRUE(RewriteInPlace(dir_.path() + "\\sub\\b.dat", QByteArray("z")).ok());
    EXPECT_EQ(ReadBytesOrMissing(path("sub/b.dat")), QByteArray("z"));
}

TEST_F(AtomicFileTest, MissingFolderIsAnErrorAndCreatesNothing)
{
    const QString target = path("nofolder/SH600000.Dat");
    for (const Status &s : {ReplaceFileAtomically(target, QByteArray("abc")), RewriteInPlace(target, QByteArray("abc"))}) {
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.code() == ErrorCode::PathNotFound || s.code() == ErrorCode::NotFound)
            << s.message().toStdString();
        EXPECT_TRUE(s.message().contains(DisplayPath(path("nofolder/SH600000.Dat")))) << s.message().toStdString();
    }
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(AtomicFileTest, RefusedRenameLeavesTargetAndNoTemporaryFile)
{
    // A folder in the target's place cannot be renamed over.
    const QString target = path("busy");
    ASSERT_TRUE(QDir(dir_.path()).mkpath("busy/inner"));
    const Status s = ReplaceFileAtomically(target, QByteArray("abc"));
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains(DisplayPath(target))) << s.message().toStdString();
    EXPECT_EQ(entries(), QStringList{"busy"});
    EXPECT_TRUE(QFileInfo(path("busy/inner")).isDir());
}

TEST_F(AtomicFileTest, TemporaryFileThatCannotBeCreatedIsNamedAsTheStoreFile)
{
    // A folder in the temporary file's place: the temporary file cannot be created.
    const QString target = path("SH600000.Dat");
    WriteBytes(target, "old");
    ASSERT_TRUE(QDir(dir_.path()).mkdir("SH600000.Dat.lmtmp"));
    const Status s = ReplaceFileAtomically(target, QByteArray("new"));
    ASSERT_FALSE(s.ok());
    EXPECT_TRUE(s.detail().startsWith(DisplayPath(target) + QStringLiteral(": "))) << s.message().toStdString();
    EXPECT_FALSE(s.detail().contains(QStringLiteral(".lmtmp"))) << s.message().toStdString();
    EXPECT_GT(s.detail().size(), DisplayPath(target).size() + 2) << "the reason follows the file";
    EXPECT_EQ(ReadBytesOrMissing(target), QByteArray("old"));
}

TEST_F(AtomicFileTest, ReadOnlyFileIsRefusedAndStaysAsItIs)
{
    const QString target = path("ro.dat");
    WriteBytes(target, "old");
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    for (const Status &s : {ReplaceFileAtomically(target, QByteArray("new")), RewriteInPlace(target, QByteArray("new"))}) {
        EXPECT_FALSE(s.ok());
        EXPECT_EQ(s.code(), ErrorCode::AccessDenied) << s.message().toStdString();
        EXPECT_TRUE(s.detail().contains(DisplayPath(target))) << s.message().toStdString();
    }
    EXPECT_EQ(ReadBytesOrMissing(target), QByteArray("old"));
    EXPECT_EQ(entries(), QStringList{"ro.dat"});
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(AtomicFileTest, PreparedReplacementsCommitOrDiscard)
{
    const QString a = path("a.dat"), b = path("b.dat");
    WriteBytes(a, "old a");
    WriteBytes(b, "old b");
    auto pa = PrepareReplacement(a, QByteArray("new a"));
    auto pb = PrepareReplacement(b, QByteArray("new b"));
    ASSERT_TRUE(pa.ok() && pb.ok());
    // Prepared, nothing replaced yet.
    EXPECT_EQ(ReadBytesOrMissing(a), QByteArray("old a"));
    EXPECT_EQ(entries(), (QStringList{"a.dat", "a.dat.lmtmp", "b.dat", "b.dat.lmtmp"}));
    ASSERT_TRUE(CommitReplacement(pa.value).ok());
    DiscardReplacement(pb.value);
    EXPECT_EQ(ReadBytesOrMissing(a), QByteArray("new a"));
    EXPECT_EQ(ReadBytesOrMissing(b), QByteArray("old b"));
    EXPECT_EQ(entries(), (QStringList{"a.dat", "b.dat"}));
}

TEST_F(AtomicFileTest, LeftoverTemporariesOfMatchingFilesAreRemoved)
{
    for (const char *name : {"SZ000001.Dat.lmtmp", "SH600000.Dat.lmtmp", "SZ000001.Dat", "other.oth.lmtmp", "x.lmtmp.txt"})
        WriteBytes(path(name), "x");
    // A worker's folder of temporary files goes with them; one holding anything else stays.
    ASSERT_TRUE(QDir(dir_.path()).mkpath("lumenra-0.lmtmp"));
    ASSERT_TRUE(QDir(dir_.path()).mkpath("lumenra-1.lmtmp"));
    WriteBytes(path("lumenra-0.lmtmp/SZ000002.Dat.lmtmp"), "x");
    WriteBytes(path("lumenra-1.lmtmp/keep.txt"), "x");
    RemoveLeftoverTemporaries(dir_.path(), QStringLiteral("*.Dat"));
    EXPECT_EQ(entries(), (QStringList{"SZ000001.Dat", "lumenra-1.lmtmp", "other.oth.lmtmp", "x.lmtmp.txt"}));
    EXPECT_TRUE(IsTempPath(TempPathFor(path("a.str"))));
    EXPECT_FALSE(IsTempPath(path("a.str")));
}

#ifndef Q_OS_WIN
TEST_F(AtomicFileTest, SymbolicLinkKeepsPointingAtTheReplacedTarget)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("real"));
    const QString target = path("real/SH600000.Dat");
    WriteBytes(target, "old");
    const QString link = path("SH600000.Dat");
    ASSERT_TRUE(QFile::link(target, link));
    ASSERT_TRUE(ReplaceFileAtomically(link, QByteArray("new")).ok());
    EXPECT_TRUE(QFileInfo(link).isSymbolicLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), target);
    EXPECT_EQ(ReadBytesOrMissing(target), QByteArray("new"));
    EXPECT_EQ(ReadBytesOrMissing(link), QByteArray("new"));
    EXPECT_EQ(QDir(path("real")).entryList(QDir::Files), QStringList{"SH600000.Dat"});
}
#endif

TEST_F(AtomicFileTest, RewriteInPlaceKeepsTheSameFile)
{
    const QString target = path("held.dat");
    WriteBytes(target, "0123456789");
    // A reader that holds the file open sees the new content: it is the same file.
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_TRUE(RewriteInPlace(target, QByteArray("abc")).ok());
    EXPECT_EQ(reader.readAll(), QByteArray("abc"));
    EXPECT_EQ(ReadBytesOrMissing(target), QByteArray("abc"));
    EXPECT_EQ(entries(), QStringList{"held.dat"});
}

TEST_F(AtomicFileTest, RewriteInPlaceCreatesAMissingFile)
{
    ASSERT_TRUE(RewriteInPlace(path("new.dat"), QByteArray("abc")).ok());
    EXPECT_EQ(ReadBytesOrMissing(path("new.dat")), QByteArray("abc"));
}

TEST_F(AtomicFileTest, ReplaceKeepsThePermissionsOfTheFile)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "POSIX mode bits; Windows files carry none to keep";
#else
    const QString target = path("p.dat");
    WriteBytes(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(ReplaceFileAtomically(target, QByteArray("new")).ok());
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
#endif
}

#ifdef RLIMIT_FSIZE
// Limits the size of files this process may write, so that a write really fails
// part-way with EFBIG (SIGXFSZ is ignored meanwhile). Restores both on destruction.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ok_ = ::getrlimit(RLIMIT_FSIZE, &saved_) == 0;
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = saved_;
        lim.rlim_cur = bytes;
        ok_ = ok_ && ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return ok_; }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = SIG_DFL;
    bool ok_ = false;
};

#endif

TEST_F(AtomicFileTest, WriteFailingHalfWayLeavesTheOldFileIntact)
{
#ifndef RLIMIT_FSIZE
    GTEST_SKIP() << "makes the write fail part-way with a per-process file-size limit (RLIMIT_FSIZE), "
                    "which this system does not have";
#else
    const QString target = path("SH600000.Dat");
    QByteArray old;
    for (int i = 0; i < 300; ++i)
        old += QByteArray::number(i).rightJustified(8, '0');
    WriteBytes(target, old);

    Status s;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        s = ReplaceFileAtomically(target, QByteArray(64 * 1024, 'n'), SyncMode::Flush);
    }
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.code(), ErrorCode::IoError) << s.message().toStdString();
    EXPECT_EQ(s.context(), QStringLiteral("ReplaceFileAtomically"));
    EXPECT_TRUE(s.detail().contains(QFileInfo(target).fileName())) << s.message().toStdString();
    EXPECT_EQ(ReadBytesOrMissing(target), old);
    EXPECT_EQ(entries(), QStringList{"SH600000.Dat"});

    // Streamed: the write that fails tells the producer to stop, nothing is written
    // after it, and the old file stays.
    int piecesOffered = 0;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        s = ReplaceFileAtomically(target, [&](const std::function<bool(QByteArrayView)> &write) {
            for (int i = 0; i < 64; ++i) {
                ++piecesOffered;
                if (!write(QByteArray(1024, 'p')))
                    return;
            }
        });
    }
    EXPECT_EQ(s.code(), ErrorCode::IoError) << s.message().toStdString();
    EXPECT_LE(piecesOffered, 5);
    EXPECT_EQ(ReadBytesOrMissing(target), old);
    EXPECT_EQ(entries(), QStringList{"SH600000.Dat"});

    // With the limit gone the same replace succeeds.
    ASSERT_TRUE(ReplaceFileAtomically(target, QByteArray(64 * 1024, 'n')).ok());
    EXPECT_EQ(ReadBytesOrMissing(target), QByteArray(64 * 1024, 'n'));
#endif
}

}  // namespace
}  // namespace lumenra
