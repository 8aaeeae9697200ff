#include "base/atomicfile.h"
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

using testing::GetBytes;
using testing::PutBytes;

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
        PutBytes(target, "old content that is longer");
        const QByteArray fresh("\x01\x02\0\x03 new", 8);
        const Status s = ReplaceFile(target, fresh, sync);
        ASSERT_TRUE(s.ok()) << s.message().toStdString();
        EXPECT_EQ(GetBytes(target), fresh);
        EXPECT_EQ(entries(), QStringList{"a.dat"});  // no temporary file left
    }
}

TEST_F(AtomicFileTest, ReplaceCreatesAMissingFile)
{
    ASSERT_TRUE(ReplaceFile(path("new.dat"), QByteArray("abc")).ok());
    EXPECT_EQ(GetBytes(path("new.dat")), QByteArray("abc"));
    EXPECT_EQ(entries(), QStringList{"new.dat"});
}

TEST_F(AtomicFileTest, FewerBytesLeaveExactlyTheNewLength)
{
    const QString target = path("s.dat");
    for (qsizetype n : {qsizetype(16), qsizetype(8), qsizetype(0)}) {
        PutBytes(target, QByteArray(256 * 10, 'x'));
        const QByteArray fresh(n, 'n');
        ASSERT_TRUE(ReplaceFile(target, fresh).ok());
        EXPECT_EQ(QFileInfo(target).size(), n);
        EXPECT_EQ(GetBytes(target), fresh);

        PutBytes(target, QByteArray(256 * 10, 'x'));
        ASSERT_TRUE(RewriteInPlace(target, fresh).ok());
        EXPECT_EQ(QFileInfo(target).size(), n);
        EXPECT_EQ(GetBytes(target), fresh);
    }
}

TEST_F(AtomicFileTest, StaleTemporaryFileIsReplacedAndGone)
{
    const QString target = path("a.dat");
    PutBytes(TempPathFor(target), QByteArray(1000, 'j'));
    ASSERT_TRUE(ReplaceFile(target, QByteArray("ok")).ok());
    EXPECT_EQ(GetBytes(target), QByteArray("ok"));
    EXPECT_EQ(entries(), QStringList{"a.dat"});
}

TEST_F(AtomicFileTest, BackslashPaths)
{
    ASSERT_TRUE(QDir(dir_.path()).mkdir("sub"));
    ASSERT_TRUE(ReplaceFile(dir_.path() + "\\sub\\b.dat", QByteArray("xy")).ok());
    EXPECT_EQ(GetBytes(path("sub/b.dat")), QByteArray("xy"));
    ASSERT_TRUE(RewriteInPlace(dir_.path() + "\\sub\\b.dat", QByteArray("z")).ok());
    EXPECT_EQ(GetBytes(path("sub/b.dat")), QByteArray("z"));
}

TEST_F(AtomicFileTest, MissingFolderIsAnErrorAndCreatesNothing)
{
    const QString target = path("nofolder/SH600000.Dat");
    for (const Status &s : {ReplaceFile(target, QByteArray("abc")), RewriteInPlace(target, QByteArray("abc"))}) {
        EXPECT_FALSE(s.ok());
        EXPECT_TRUE(s.code() == ErrorCode::PathNotFound || s.code() == ErrorCode::NotFound)
            << s.message().toStdString();
        EXPECT_TRUE(s.message().contains(path("nofolder/SH600000.Dat"))) << s.message().toStdString();
    }
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(AtomicFileTest, RefusedRenameLeavesTargetAndNoTemporaryFile)
{
    // A folder in the target's place cannot be renamed over.
    const QString target = path("busy");
    ASSERT_TRUE(QDir(dir_.path()).mkpath("busy/inner"));
    const Status s = ReplaceFile(target, QByteArray("abc"));
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(s.message().contains(target)) << s.message().toStdString();
    EXPECT_EQ(entries(), QStringList{"busy"});
    EXPECT_TRUE(QFileInfo(path("busy/inner")).isDir());
}

TEST_F(AtomicFileTest, RewriteInPlaceKeepsTheSameFile)
{
    const QString target = path("held.dat");
    PutBytes(target, "0123456789");
    // A reader that holds the file open sees the new content: it is the same file.
    QFile reader(target);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    ASSERT_TRUE(RewriteInPlace(target, QByteArray("abc")).ok());
    EXPECT_EQ(reader.readAll(), QByteArray("abc"));
    EXPECT_EQ(GetBytes(target), QByteArray("abc"));
    EXPECT_EQ(entries(), QStringList{"held.dat"});
}

TEST_F(AtomicFileTest, RewriteInPlaceCreatesAMissingFile)
{
    ASSERT_TRUE(RewriteInPlace(path("new.dat"), QByteArray("abc")).ok());
    EXPECT_EQ(GetBytes(path("new.dat")), QByteArray("abc"));
}

#ifndef Q_OS_WIN
TEST_F(AtomicFileTest, ReplaceKeepsThePermissionsOfTheFile)
{
    const QString target = path("p.dat");
    PutBytes(target, "old");
    ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
    ASSERT_TRUE(ReplaceFile(target, QByteArray("new")).ok());
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}
#endif

#ifdef Q_OS_LINUX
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

TEST_F(AtomicFileTest, WriteFailingHalfWayLeavesTheOldFileIntact)
{
    const QString target = path("SH600000.Dat");
    QByteArray old;
    for (int i = 0; i < 300; ++i)
        old += QByteArray::number(i).rightJustified(8, '0');
    PutBytes(target, old);

    Status s;
    {
        FileSizeLimit limit(4096);
        ASSERT_TRUE(limit.ok());
        s = ReplaceFile(target, QByteArray(64 * 1024, 'n'), SyncMode::Flush);
    }
    EXPECT_FALSE(s.ok());
    EXPECT_EQ(s.code(), ErrorCode::IoError) << s.message().toStdString();
    EXPECT_EQ(s.context(), QStringLiteral("ReplaceFile"));
    EXPECT_TRUE(s.detail().contains(QFileInfo(target).fileName())) << s.message().toStdString();
    EXPECT_EQ(GetBytes(target), old);
    EXPECT_EQ(entries(), QStringList{"SH600000.Dat"});

    // With the limit gone the same replace succeeds.
    ASSERT_TRUE(ReplaceFile(target, QByteArray(64 * 1024, 'n')).ok());
    EXPECT_EQ(GetBytes(target), QByteArray(64 * 1024, 'n'));
}
#endif

}  // namespace
}  // namespace lumenra
