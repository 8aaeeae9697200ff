// lumenra-cli undo and export as a child process, and the README's examples of them.
#include "base/fspath.h"

#include "../common/clirun.h"
#include "../common/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

namespace {

using lumenra::testing::CliOutput;
using lumenra::testing::FromConsole;
using lumenra::testing::ReadBytes;
using lumenra::testing::RunCliToEnd;
using lumenra::testing::WriteBytes;

// Files compiled into the test's Qt resources are found under ":/". The function returns a value
// and so can't use ASSERT: when a resource is missing, the test is marked failed and the caller
// goes on with an empty array.
QByteArray Resource(const QString &name)
{
    QFile f(QStringLiteral(":/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}

// Every file below folder by its path relative to it.
std::map<QString, QByteArray> Files(const QString &folder)
{
    std::map<QString, QByteArray> files;
    // A folder that holds no files leaves no entry, and a folder that doesn't exist gives an empty
    // map. An empty result therefore means "no files", whether or not the folder itself is still
    // there.
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Relative keys let the trees of two installations be compared with ==, which then checks
        // file names and contents together.
        files[QDir(folder).relativeFilePath(path)] = ReadBytes(path);
    }
    return files;
}

// Each test gets its own folder with three DZH roots and the example files, and starts the CLI
// through run(). Results are judged by the exit status, the output and snapshots of the store
// taken with Files().
class CliUndoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps gtest from running the test body, so no test goes on with
        // an unusable folder.
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path();
        // DZH installations (the import refuses a root without USERDATA).
        for (const char *root : {"dzh", "dzh2", "fresh"})
            QDir().mkpath(dir + QLatin1Char('/') + QString::fromLatin1(root) + QStringLiteral("/USERDATA"));
        // The child process can't see the resources compiled into this test, so the examples are
        // written out as real files.
        QDir().mkpath(dir + QStringLiteral("/examples"));
        for (const char *name : {"市盈率.txt", "公司简称.txt", "市场情绪.txt"})
            WriteBytes(dir + QStringLiteral("/examples/") + QString::fromUtf8(name),
                       Resource(QStringLiteral("examples/") + QString::fromUtf8(name)));
    }
    CliOutput run(const QStringList &args) { return RunCliToEnd(args); }

    // The folder is deleted together with the fixture, so paths built from dir hold only within
    // one test.
    QTemporaryDir tmp;
    QString dir;
};

// The lines after the marker in README.md, run with /tmp/ and examples/ in the test's
// folder; "# exit N" in a line's comment is its expected exit status.
TEST_F(CliUndoTest, TheReadmeExamplesRunAsDocumented)
{
    const QString readme = QString::fromUtf8(Resource(QStringLiteral("README.md")));
    const qsizetype marker = readme.indexOf(QStringLiteral("<!-- examples: undo-export -->"));
    ASSERT_GE(marker, 0);
    // The text from mid(marker) begins with the marker itself; mid(1) after the split drops that
    // line, so the first element is the first example.
    const QStringList lines = readme.mid(marker).split(u'\n').mid(1);
    int ran = 0;
    for (const QString &line : lines) {
        // The block ends at the first line that isn't an indented command. A blank line between
        // examples would cut off those after it; the count after the loop is there to notice that.
        if (!line.startsWith(QStringLiteral("    lumenra-cli ")))
            break;
        QString command = line.trimmed();
        int expected = 0;
        // Two spaces must stand before the "#", and hash + 3 steps over all three characters.
        // "lumenra-cli undo  # exit 1" splits into the command and the comment "exit 1".
        if (const qsizetype hash = command.indexOf(QStringLiteral("  #")); hash >= 0) {
            const QString comment = command.mid(hash + 3).trimmed();
            // One digit is read after "exit ", so "exit 1" gives 1. A comment that starts
            // otherwise leaves the expected status at 0.
            if (comment.startsWith(QStringLiteral("exit ")))
                expected = comment.mid(5, 1).toInt();
            command = command.left(hash).trimmed();
        }
        // The split is at spaces alone, without shell quoting, so an example can't use an argument
        // that contains a space. The first word is dropped because run() takes only the arguments.
        QStringList args = command.split(u' ', Qt::SkipEmptyParts).mid(1);
        for (QString &a : args) {
            // mid(4) keeps the second slash: "/tmp/dzh" becomes dir + "/dzh". Only the start of an
            // argument is looked at, so the path in "--root=/tmp/dzh" would not be moved.
            if (a.startsWith(QStringLiteral("/tmp/")))
                a = dir + a.mid(4);
            else if (a.startsWith(QStringLiteral("examples/")))
                a = dir + QLatin1Char('/') + a;
        }
        // The examples share one folder and run in README order, so a later one can work on what
        // an earlier one left. A wrong status is reported without stopping the rest.
        const CliOutput out = run(args);
        EXPECT_EQ(out.exitCode, expected) << command.toStdString() << "\n" << FromConsole(out.err).toStdString();
        ++ran;
    }
    // Keeps the test from passing with hardly anything run when the README's layout changes and
    // the loop stops early.
    ASSERT_GE(ran, 8);

    // What the comments say: the exported file imports into the same files, the CSV is
    // UTF-8 with a byte-order mark, and the two undos leave the store empty.
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("--root"), dir + QStringLiteral("/fresh"),
                   QStringLiteral("--series"), dir + QStringLiteral("/examples/市盈率.txt")})
                  .exitCode,
              0);
    // This direct import is the reference for the one made from the exported file: both stores
    // must hold the same relative paths with the same bytes.
    const auto fresh = Files(dir + QStringLiteral("/fresh/USERDATA/SelfData"));
    EXPECT_EQ(fresh.size(), 4u);
    EXPECT_EQ(Files(dir + QStringLiteral("/dzh2/USERDATA/SelfData")), fresh);
    EXPECT_TRUE(ReadBytes(dir + QStringLiteral("/公司简称.csv")).startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(Files(dir + QStringLiteral("/dzh/USERDATA/SelfData")).empty());
}

// One file of a finished import is overwritten. A plain undo must then refuse, name that file and
// leave the run open to undo, while --force takes back the whole run, the changed file included.
TEST_F(CliUndoTest, UndoNamesAFileChangedAfterTheRunAndForceUndoesIt)
{
    const QString root = dir + QStringLiteral("/dzh");
    const QString series = dir + QStringLiteral("/examples/市盈率.txt");
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("--root"), root, QStringLiteral("--series"), series}).exitCode, 0);
    const QString changed = root + QStringLiteral("/USERDATA/SelfData/市盈率/SH600000.Dat");
    // Eight bytes of 1 stand for a later change by someone else, so the file no longer matches
    // what the import wrote.
    WriteBytes(changed, QByteArray(8, '\1'));

    CliOutput out = run({QStringLiteral("undo"), QStringLiteral("--root"), root});
    EXPECT_EQ(out.exitCode, 1);
    // The message shows paths in display form, so the expected path goes through DisplayPath too.
    EXPECT_TRUE(FromConsole(out.err).contains(lumenra::DisplayPath(QStringLiteral("USERDATA/SelfData/市盈率/SH600000.Dat"))))
        << FromConsole(out.err).toStdString();
    EXPECT_TRUE(QFile::exists(changed));

    // The refused undo must not have marked the run as undone: it is still listed as "done" with
    // its four files.
    out = run({QStringLiteral("undo"), QStringLiteral("--root"), root, QStringLiteral("--list")});
    ASSERT_EQ(out.exitCode, 0);
    const QStringList listed = FromConsole(out.out).trimmed().split(u'\n');
    // Fatal, because listed[0] is read next. Trimming before the split removes the last newline,
    // which would otherwise count as a second, empty entry.
    ASSERT_EQ(listed.size(), 1);
    EXPECT_TRUE(listed[0].contains(QStringLiteral("\timport\tdone\t市盈率\t4 file(s)"))) << listed[0].toStdString();

    out = run({QStringLiteral("undo"), QStringLiteral("--root"), root, QStringLiteral("--force")});
    EXPECT_EQ(out.exitCode, 0) << FromConsole(out.err).toStdString();
    // The import had created all four files in an empty store, so undoing it leaves none.
    EXPECT_TRUE(Files(root + QStringLiteral("/USERDATA/SelfData")).empty());

    // Exit 2 is for a command line that is wrong in itself (no root, an unknown option, no name,
    // an unknown kind); exit 1 is for a well-formed request that fails, here a run id that doesn't
    // exist.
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
TEST_F(CliUndoTest, TdxCreateAndImportAreUndone)
{
    const QString root = dir + QStringLiteral("/tdx");
    // SetUp prepares only DZH roots, so the TDX folder is made here.
    QDir().mkpath(root + QStringLiteral("/T0002/signals"));
    ASSERT_EQ(run({QStringLiteral("tdx"), QStringLiteral("create"), QStringLiteral("--root"), root, QStringLiteral("--name"),
                   QStringLiteral("市盈率"), QStringLiteral("--type"), QStringLiteral("series")})
                  .exitCode,
              0);
    // The state between the two runs, which the first undo has to bring back exactly.
    const auto afterCreate = Files(root + QStringLiteral("/T0002/signals"));
    ASSERT_EQ(run({QStringLiteral("tdx"), QStringLiteral("import"), QStringLiteral("--root"), root, QStringLiteral("--number"),
                   QStringLiteral("1"), dir + QStringLiteral("/examples/市盈率.txt")})
                  .exitCode,
              0);
    // If the import had changed nothing, the comparison after the undo would pass without proving
    // anything.
    ASSERT_NE(Files(root + QStringLiteral("/T0002/signals")), afterCreate);
    // The backup lies beside the signals folder, not in it, so it doesn't show up in the
    // snapshots.
    EXPECT_TRUE(QDir(root + QStringLiteral("/T0002/LumenraBackup")).exists());

    CliOutput out = run({QStringLiteral("undo"), QStringLiteral("--root"), root});
    ASSERT_EQ(out.exitCode, 0) << FromConsole(out.err).toStdString();
    EXPECT_EQ(Files(root + QStringLiteral("/T0002/signals")), afterCreate);
    // The same command again: the import is already undone, so this one takes back the create and
    // leaves no signal files.
    out = run({QStringLiteral("undo"), QStringLiteral("--root"), root});
    ASSERT_EQ(out.exitCode, 0) << FromConsole(out.err).toStdString();
    EXPECT_TRUE(Files(root + QStringLiteral("/T0002/signals")).empty());
}

TEST_F(CliUndoTest, VersionUnknownHelpTopicAndQuiet)
{
    CliOutput out = run({QStringLiteral("--version")});
    EXPECT_EQ(out.exitCode, 0);
    EXPECT_TRUE(FromConsole(out.out).startsWith(QStringLiteral("lumenra-cli 1.")));
    // qVersion() is the Qt this test process runs with, so the CLI is expected to run with the
    // same one.
    EXPECT_TRUE(FromConsole(out.out).contains(QStringLiteral("(Qt ") + QString::fromLatin1(qVersion()) + u')'))
        << FromConsole(out.out).toStdString();

    // The misspelt topic is deliberate: the error has to repeat the word as it was typed.
    out = run({QStringLiteral("help"), QStringLiteral("imprt")});
    EXPECT_EQ(out.exitCode, 2);
    EXPECT_TRUE(FromConsole(out.err).contains(QStringLiteral("no help topic imprt"))) << FromConsole(out.err).toStdString();
    for (const char *topic : {"import", "dump", "collect", "tdx", "undo", "export"})
        EXPECT_EQ(run({QStringLiteral("help"), QString::fromLatin1(topic)}).exitCode, 0) << topic;

    // --quiet: the failure line of the missing file and the summary, nothing of the
    // file that went well.
    const QString root = dir + QStringLiteral("/dzh");
    // The good file comes first and the missing one second. One missing file makes the exit status
    // 1 but doesn't hold back the import of the other.
    out = run({QStringLiteral("import"), QStringLiteral("--quiet"), QStringLiteral("--root"), root, QStringLiteral("--series"),
               dir + QStringLiteral("/examples/市盈率.txt"), QStringLiteral("--series"), dir + QStringLiteral("/none.txt")});
    EXPECT_EQ(out.exitCode, 1);
    const QStringList lines = FromConsole(out.out).trimmed().split(u'\n');
    // Fatal, because both lines are indexed below. These lines come on standard output, the
    // failure line too; standard error has to stay empty.
    ASSERT_EQ(lines.size(), 2) << FromConsole(out.out).toStdString();
    EXPECT_TRUE(lines[0].contains(QStringLiteral(" 文件不存在 "))) << lines[0].toStdString();
    // The summary counts the files given, not those imported: it says 2 although one was missing.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(" 所有文件导入完成，导入2个文件"))) << lines[1].toStdString();
    EXPECT_EQ(Files(root + QStringLiteral("/USERDATA/SelfData")).size(), 4u);
    EXPECT_TRUE(out.err.isEmpty()) << FromConsole(out.err).toStdString();  // no progress line off a terminal
}

// --json: one object per file and one for the run, each a line of UTF-8 JSON.
TEST_F(CliUndoTest, JsonGivesAnObjectPerFileAndOneForTheRun)
{
    const QString root = dir + QStringLiteral("/dzh");
    // The objects come in the order of the files on the command line, which the checks by index
    // below rely on.
    const CliOutput out = run({QStringLiteral("import"), QStringLiteral("--json"), QStringLiteral("--root"), root,
                               QStringLiteral("--series"), dir + QStringLiteral("/examples/市盈率.txt"), QStringLiteral("--series"),
                               dir + QStringLiteral("/none.txt"), QStringLiteral("--unrelated"),
                               dir + QStringLiteral("/examples/市场情绪.txt")});
    EXPECT_EQ(out.exitCode, 1);  // one file missing
    std::vector<QJsonObject> objects;
    for (const QByteArray &line : out.out.split('\n')) {
        // The newline after the last object leaves an empty piece at the end of the split, which
        // is no JSON.
        if (line.trimmed().isEmpty())
            continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << line.toStdString();
        objects.push_back(doc.object());
    }
    // Three files and the run make four. Fatal, because the objects are indexed from here on.
    ASSERT_EQ(objects.size(), 4u);
    // The name is the file's name without folder and extension, also for the missing file:
    // none.txt gives "none".
    const struct {
        const char *name, *kind, *outcome;
    } files[] = {{"市盈率", "series", "imported"}, {"none", "series", "missing"}, {"市场情绪", "unrelated", "imported"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(objects[i][QStringLiteral("type")].toString(), QStringLiteral("file"));
        EXPECT_EQ(objects[i][QStringLiteral("name")].toString(), QString::fromUtf8(files[i].name));
        EXPECT_EQ(objects[i][QStringLiteral("kind")].toString(), QString::fromUtf8(files[i].kind));
        EXPECT_EQ(objects[i][QStringLiteral("outcome")].toString(), QString::fromUtf8(files[i].outcome));
        EXPECT_FALSE(objects[i][QStringLiteral("log")].toArray().isEmpty());
    }
    // The sample's 12 records into 4 new stock files; its header line is no data line.
    EXPECT_EQ(objects[0][QStringLiteral("new")].toInt(), 12);
    EXPECT_EQ(objects[0][QStringLiteral("replaced")].toInt(), 0);
    EXPECT_EQ(objects[0][QStringLiteral("filesWritten")].toInt(), 4);
    EXPECT_EQ(objects[0][QStringLiteral("skipped")].toInt(), 0);
    // toInt() gives 0 for an absent key as well, so only contains() can tell "no count" from a
    // count of zero.
    EXPECT_FALSE(objects[1].contains(QStringLiteral("new")));  // the missing file
    const QJsonObject runObject = objects[3];
    EXPECT_EQ(runObject[QStringLiteral("type")].toString(), QStringLiteral("run"));
    // The missing file is among these three and is counted again under "missing".
    EXPECT_EQ(runObject[QStringLiteral("files")].toInt(), 3);
    EXPECT_EQ(runObject[QStringLiteral("missing")].toInt(), 1);
    EXPECT_EQ(runObject[QStringLiteral("written")].toArray().size(), 5);  // four .Dat and the .oth
    EXPECT_TRUE(runObject[QStringLiteral("log")].toArray().first().toString().contains(QStringLiteral("所有文件导入完成")));

    // The backup id is the run that undo takes back.
    const CliOutput undo = run({QStringLiteral("undo"), QStringLiteral("--root"), root});
    ASSERT_EQ(undo.exitCode, 0);
    EXPECT_TRUE(FromConsole(undo.out).startsWith(QStringLiteral("undone ") + runObject[QStringLiteral("backup")].toString()))
        << FromConsole(undo.out).toStdString();
}

// --dry-run writes nothing and says what the import then does: the files it creates and
// changes (as the real run's backup lists them) and the records.
TEST_F(CliUndoTest, DryRunSaysWhatTheImportThenDoes)
{
    const QString root = dir + QStringLiteral("/dzh");
    ASSERT_EQ(run({QStringLiteral("import"), QStringLiteral("--root"), root, QStringLiteral("--series"),
                   dir + QStringLiteral("/examples/市盈率.txt")})
                  .exitCode,
              0);
    QDir().mkpath(dir + QStringLiteral("/new"));
    // The file keeps the name 市盈率.txt in another folder because the data name comes from it; under
    // another name the rows would not meet the stored ones.
    const QString input = dir + QStringLiteral("/new/市盈率.txt");
    WriteBytes(input, lumenra::testing::Gbk(QStringLiteral("SH600000\t2019-09-09\t5.52\r\n"    // as stored
                                                           "SH600000\t2019-09-10\t6\r\n"       // replaces 5.56
                                                           "SH600000\t2019-09-12\t5.6\r\n"     // new date
                                                           "SZ000002\t2019-09-09\t1\r\n")));  // new stock
    // The snapshot covers the whole root, not just SelfData, so a backup written by the dry run
    // would be noticed too.
    const auto before = Files(root);

    const CliOutput preview = run({QStringLiteral("import"), QStringLiteral("--dry-run"), QStringLiteral("--root"), root,
                                   QStringLiteral("--series"), input});
    ASSERT_EQ(preview.exitCode, 0) << FromConsole(preview.err).toStdString();
    EXPECT_EQ(Files(root), before);
    // SZ000002 is the file created and SH600000 the one changed. Added are 2019-09-12 and the
    // SZ000002 row, replaced is 2019-09-10. That makes 5 records for 4 input rows, so "unchanged"
    // covers more than the rows read.
    EXPECT_TRUE(FromConsole(preview.out).contains(QStringLiteral(
        "preview 市盈率 (series): 1 file(s) created, 1 changed; 2 record(s) added, 1 replaced, 2 unchanged; "
        "2019-09-09 - 2019-09-12")))
        << FromConsole(preview.out).toStdString();
    EXPECT_TRUE(FromConsole(preview.out).contains(QStringLiteral("导入成功【序列】数据名：市盈率")));

    const CliOutput real = run({QStringLiteral("import"), QStringLiteral("--json"), QStringLiteral("--root"), root,
                                QStringLiteral("--series"), input});
    ASSERT_EQ(real.exitCode, 0);
    // The run's object is the last line; trimming first keeps last() from returning the empty
    // piece after the final newline.
    const QJsonObject runObject = QJsonDocument::fromJson(real.out.trimmed().split('\n').last()).object();
    QStringList written;
    for (const QJsonValue &v : runObject[QStringLiteral("written")].toArray())
        written << v.toString();
    // Sorted so that the comparison doesn't depend on the order in which the files were written.
    written.sort();
    EXPECT_EQ(written, (QStringList{QStringLiteral("USERDATA/SelfData/市盈率/SH600000.Dat"),
                                    QStringLiteral("USERDATA/SelfData/市盈率/SZ000002.Dat")}));
    // The id from the JSON output must be one that --run accepts.
    const auto list = run({QStringLiteral("undo"), QStringLiteral("--root"), root, QStringLiteral("--list"), QStringLiteral("--run"),
                           runObject[QStringLiteral("backup")].toString()});
    EXPECT_EQ(list.exitCode, 0);
}

}  // namespace
