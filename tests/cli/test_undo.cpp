// lumenra-cli undo (and export) as a child process, and the README's examples of them.
#include "fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using namespace lumenra::clitest;

// The lines after the marker in README.md, run with /tmp/ and examples/ in the test's
// folder; "# exit N" in a line's comment is its expected exit status.
TEST_F(CliExamplesTest, TheReadmeExamplesRunAsDocumented)
{
    const QString readme = QString::fromUtf8(Resource(QStringLiteral("README.md")));
    const qsizetype marker = readme.indexOf(QStringLiteral("<!-- examples: undo-export -->"));
    ASSERT_GE(marker, 0);
    const QStringList lines = readme.mid(marker).split(u'\n').mid(1);
    int ran = 0;
    for (const QString &line : lines) {
        if (!line.startsWith(QStringLiteral("    lumenra-cli ")))
            break;
        QString command = line.trimmed();
        int expected = 0;
        if (const qsizetype hash = command.indexOf(QStringLiteral("  #")); hash >= 0) {
            const QString comment = command.mid(hash + 3).trimmed();
            if (comment.startsWith(QStringLiteral("exit ")))
                expected = comment.mid(5, 1).toInt();
            command = command.left(hash).trimmed();
        }
        QStringList args = command.split(u' ', Qt::SkipEmptyParts).mid(1);
        for (QString &a : args) {
            if (a.startsWith(QStringLiteral("/tmp/")))
                a = dir + a.mid(4);
            else if (a.startsWith(QStringLiteral("examples/")))
                a = dir + QLatin1Char('/') + a;
        }
        const CliOutput out = run(args);
        EXPECT_EQ(out.exitCode, expected) << command.toStdString() << "\n" << out.err.toStdString();
        ++ran;
    }
    ASSERT_GE(ran, 8);

    // What the comments say: the exported file imports into the same files, the CSV is
    // UTF-8 with a byte-order mark, and the two undos leave the store empty.
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("--root"), dir + QStringLiteral("/fresh"),
                   QStringLiteral("--series"), dir + QStringLiteral("/examples/市盈率.txt")})
                  .exitCode,
              0);
    const auto fresh = FilesBelow(dir + QStringLiteral("/fresh/USERDATA/SelfData"));
    EXPECT_EQ(fresh.size(), 4u);
    EXPECT_EQ(FilesBelow(dir + QStringLiteral("/dzh2/USERDATA/SelfData")), fresh);
    EXPECT_TRUE(ReadBytes(dir + QStringLiteral("/公司简称.csv")).startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(FilesBelow(dir + QStringLiteral("/dzh/USERDATA/SelfData")).empty());
}

TEST_F(CliExamplesTest, UndoNamesAFileChangedAfterTheRunAndForceUndoesIt)
{
    const QString root = dir + QStringLiteral("/dzh");
    const QString series = dir + QStringLiteral("/examples/市盈率.txt");
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("--root"), root, QStringLiteral("--series"), series}).exitCode, 0);
    const QString changed = root + QStringLiteral("/USERDATA/SelfData/市盈率/SH600000.Dat");
    WriteBytes(changed, QByteArray(8, '\1'));

    CliOutput out = run({QStringLiteral("undo"), QStringLiteral("--root"), root});
    EXPECT_EQ(out.exitCode, 1);
    EXPECT_TRUE(out.err.contains(lumenra::DisplayPath(QStringLiteral("USERDATA/SelfData/市盈率/SH600000.Dat"))))
        << out.err.toStdString();
    EXPECT_TRUE(QFile::exists(changed));

    out = run({QStringLiteral("undo"), QStringLiteral("--root"), root, QStringLiteral("--list")});
    ASSERT_EQ(out.exitCode, 0);
    const QStringList listed = out.out.trimmed().split(u'\n');
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].contains(QStringLiteral("\timport\tdone\t市盈率\t4 file(s)"))) << listed[0].toStdString();

    out = run({QStringLiteral("undo"), QStringLiteral("--root"), root, QStringLiteral("--force")});
    EXPECT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_TRUE(FilesBelow(root + QStringLiteral("/USERDATA/SelfData")).empty());

    const struct {
        QStringList args;
        int exit;
    } rows[] = {
        {{QStringLiteral("undo")}, 2},
        {{QStringLiteral("undo"), QStringLiteral("--root"), root, QStringLiteral("--run"), QStringLiteral("19990101-000000-1")}, 1},
        {{QStringLiteral("undo"), QStringLiteral("--root"), root, QStringLiteral("--what")}, 2},
        {{QStringLiteral("export"), QStringLiteral("--root"), root}, 2},
        {{QStringLiteral("export"), QStringLiteral("--root"), root, QStringLiteral("--name"), QStringLiteral("x"),
          QStringLiteral("--kind"), QStringLiteral("other")}, 2},
    };
    for (const auto &r : rows)
        EXPECT_EQ(run(r.args).exitCode, r.exit) << r.args.join(u' ').toStdString();
}

// TDX runs are backed up under T0002 and undone like DZH ones, newest first.
TEST_F(CliExamplesTest, TdxCreateAndImportAreUndone)
{
    const QString root = dir + QStringLiteral("/tdx");
    QDir().mkpath(root + QStringLiteral("/T0002/signals"));
    ASSERT_EQ(run({QStringLiteral("tdx"), QStringLiteral("create"), QStringLiteral("--root"), root, QStringLiteral("--name"),
                   QStringLiteral("市盈率"), QStringLiteral("--type"), QStringLiteral("series")})
                  .exitCode,
              0);
    const auto afterCreate = FilesBelow(root + QStringLiteral("/T0002/signals"));
    ASSERT_EQ(run({QStringLiteral("tdx"), QStringLiteral("import"), QStringLiteral("--root"), root, QStringLiteral("--number"),
                   QStringLiteral("1"), dir + QStringLiteral("/examples/市盈率.txt")})
                  .exitCode,
              0);
    ASSERT_NE(FilesBelow(root + QStringLiteral("/T0002/signals")), afterCreate);
    EXPECT_TRUE(QDir(root + QStringLiteral("/T0002/LumenraBackup")).exists());

    CliOutput out = run({QStringLiteral("undo"), QStringLiteral("--root"), root});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_EQ(FilesBelow(root + QStringLiteral("/T0002/signals")), afterCreate);
    out = run({QStringLiteral("undo"), QStringLiteral("--root"), root});
    ASSERT_EQ(out.exitCode, 0) << out.err.toStdString();
    EXPECT_TRUE(FilesBelow(root + QStringLiteral("/T0002/signals")).empty());
}

}  // namespace
