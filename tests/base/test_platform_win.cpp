// Windows only: the platform layer against a second process (platform_helper) that
// stands in for DZH, holding a store file open or showing its custom-data manager.
// scripts/test-windows runs these under code page 936 and under code page 1252.
#include "base/atomicfile.h"
#include "base/platform/datamanager.h"
#include "base/platform/errors.h"
#include "base/platform/files.h"
#include "base/platform/renames.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "base/textfile.h"
#include "testutil.h"
#include "../common/platformhelper.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace lumenra {
namespace {

using testing::ReadBytesOrMissing;
using testing::PlatformHelper;
using testing::WriteBytes;

class PlatformWinTest : public testing::TempDirTest {};

struct ShareRow {
    const char *what;
    const char *share;
};

TEST_F(PlatformWinTest, RenameOverAFileHeldOpenIsRefused)
{
    const ShareRow rows[] = {{"holder shares nothing", "none"},
                             {"holder shares reading", "read"},
                             {"holder shares reading and writing", "readwrite"}};
    for (const ShareRow &row : rows) {
        SCOPED_TRACE(row.what);
        const QString target = path(QStringLiteral("SH600000.Dat"));
        const QString temp = TempPathFor(target);
        WriteBytes(target, "old");
        WriteBytes(temp, "new");
        int err = 0;
        {
            PlatformHelper holder({QStringLiteral("hold"), target, QString::fromLatin1(row.share)});
            ASSERT_TRUE(holder.ready()) << holder.said();
            err = platform::RenameReplacing(temp, target, false);
            EXPECT_EQ(holder.finish(), 0);
        }
        EXPECT_NE(err, 0);
        EXPECT_TRUE(platform::IsRenameRefusedByOpenFile(err)) << err << " " << platform::ErrorText(err).toStdString();
        EXPECT_EQ(ReadBytesOrMissing(target), QByteArray("old"));
        EXPECT_EQ(ReadBytesOrMissing(temp), QByteArray("new"));
        ASSERT_EQ(platform::RemoveFile(temp), 0);
    }
}

TEST_F(PlatformWinTest, ReplacingAFileHeldOpenRewritesItInPlaceOnlyWhenWritingIsShared)
{
    struct Row {
        const char *what;
        const char *share;
        bool replaced;
    };
    const Row rows[] = {
        {"holder shares reading and writing: rewritten in place", "readwrite", true},
        {"holder shares everything", "all", true},
        {"holder shares reading only: refused, old bytes kept", "read", false},
        {"holder shares nothing: refused, old bytes kept", "none", false},
    };
    const QByteArray old(2000, 'o');
    const QByteArray fresh("\x00\x96\x75\x5d\x00\x00\x60\x40", 8);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QString target = path(QStringLiteral("SH600000.Dat"));
        WriteBytes(target, old);
        Status s;
        {
            PlatformHelper holder({QStringLiteral("hold"), target, QString::fromLatin1(row.share)});
            ASSERT_TRUE(holder.ready()) << holder.said();
            s = ReplaceFileAtomically(target, fresh);
            EXPECT_EQ(holder.finish(), 0);
        }
        if (row.replaced) {
            EXPECT_TRUE(s.ok()) << s.message().toStdString();
            EXPECT_EQ(ReadBytesOrMissing(target), fresh);
        } else {
            ASSERT_FALSE(s.ok());
            EXPECT_EQ(s.code(), ErrorCode::AccessDenied) << s.message().toStdString();
            EXPECT_TRUE(s.message().contains(QStringLiteral("SH600000.Dat"))) << s.message().toStdString();
            EXPECT_EQ(ReadBytesOrMissing(target), old);
        }
        EXPECT_EQ(entries(), QStringList{QStringLiteral("SH600000.Dat")});  // no temporary file left
    }
}

// On Windows a file is unreadable while another program holds it open without sharing
// reading: every reader reports it as access denied, naming the file and the reason,
// and an INI write never replaces what it could not read.
TEST_F(PlatformWinTest, AFileHeldWithoutSharingIsAccessDeniedForEveryReaderAndWriter)
{
    const QString p = path(QStringLiteral("locked.ini"));
    WriteBytes(p, "[S]\r\nk=old\r\n");
    Status written;
    {
        PlatformHelper holder({QStringLiteral("hold"), p, QStringLiteral("none")});
        ASSERT_TRUE(holder.ready()) << holder.said();
        for (const Status &s : {ReadTextFileAsIs(p).status, ReadTextFileCrLf(p).status, ReadFileBytes(p).status}) {
            EXPECT_EQ(s.code(), ErrorCode::AccessDenied) << s.message().toStdString();
            EXPECT_TRUE(s.message().contains(DisplayPath(p))) << s.message().toStdString();
        }
        EXPECT_EQ(IniRead(p, QStringLiteral("S"), QStringLiteral("k")), QString());
        written = IniWrite(p, QStringLiteral("S"), QStringLiteral("k"), QStringLiteral("new"));
        EXPECT_EQ(holder.finish(), 0);
    }
    EXPECT_TRUE(written.IsAccessDenied()) << written.message().toStdString();
    EXPECT_EQ(ReadBytesOrMissing(p), QByteArray("[S]\r\nk=old\r\n"));
    EXPECT_EQ(entries(), QStringList{QStringLiteral("locked.ini")});
}

// DZH registers its dialog through the ANSI API with code-page-936 bytes; a program
// may register it through the Unicode API. Either way it is found and asked to close,
// whatever the system's ANSI code page.
TEST_F(PlatformWinTest, DataManagerDialogIsFoundAndClosedByItsTitle)
{
    const char *apis[] = {"unicode", "ansi"};
    for (const char *api : apis) {
        SCOPED_TRACE(api);
        PlatformHelper dialog({QStringLiteral("dialog"), QString::fromLatin1(api)});
        ASSERT_TRUE(dialog.ready()) << dialog.said();
        SCOPED_TRACE(dialog.said());
        platform::CloseDataManagerDialog();
        EXPECT_EQ(dialog.finish(5000), 0) << "the dialog was not asked to close: " << dialog.said();
        EXPECT_NE(dialog.said().find("closed"), std::string::npos) << dialog.said();
    }
}

// Paths the system's file functions take beyond MAX_PATH only in the "\\\\?\\" form;
// shorter ones keep the form they had (relative ones stay relative).
TEST(SystemPathTest, LongPathsTakeTheLongForm)
{
    const QString segment = QStringLiteral("\\大智慧数据目录的一层很长的文件夹名称_0123456789");
    QString longDrive = QStringLiteral("C:\\dzh");
    while (longDrive.size() < 300)
        longDrive += segment;
    QString longUnc = QStringLiteral("\\\\server\\share");
    while (longUnc.size() < 300)
        longUnc += segment;
    struct Row {
        const char *what;
        QString in, out;
    };
    const Row rows[] = {
        {"short absolute path: native separators only", QStringLiteral("C:/dzh/USERDATA/SelfData/a.oth"),
         QStringLiteral("C:\\dzh\\USERDATA\\SelfData\\a.oth")},
        {"short relative path stays relative", QStringLiteral("USERDATA/SelfData"), QStringLiteral("USERDATA\\SelfData")},
        {"long drive path", longDrive, QStringLiteral("\\\\?\\") + longDrive},
        {"long path with \"/\" and \"..\"", QString(longDrive).replace(u'\\', u'/') + QStringLiteral("/x/../a.Dat"),
         QStringLiteral("\\\\?\\") + longDrive + QStringLiteral("\\a.Dat")},
        {"long UNC path", longUnc, QStringLiteral("\\\\?\\UNC\\") + longUnc.mid(2)},
        {"already in the long form", QStringLiteral("\\\\?\\") + longDrive, QStringLiteral("\\\\?\\") + longDrive},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(platform::SystemPath(row.in), row.out);
    }
}

}  // namespace
}  // namespace lumenra

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
