// lumenra-cli as a user meets it: its texts in the user's language (log lines and the
// store unchanged), the console of a double-click that stays until Enter, and a DZH root
// whose store paths are longer than Windows' 260 characters.
#include "base/codec.h"
#include "base/uilanguage.h"
#include "../common/clirun.h"
#include "../common/testsupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

using lumenra::testing::FromConsole;

using lumenra::testing::CliOutput;

// Runs the CLI with LUMENRA_LANG set to lang ("" leaves it out: the system's language),
// after the given changes of the environment.
CliOutput Cli(const QString &lang, const QStringList &args, const std::map<QString, QString> &env = {},
              const QString &workingDir = QString())
{
    lumenra::testing::CliOptions options;
    options.language = lang.isEmpty() ? std::nullopt : std::optional<QString>(lang);
    options.environment = env;
    options.workingDir = workingDir;
    return lumenra::testing::RunCli(args, options);
}

QString Example(const char *name)
{
    return QStringLiteral(LUMENRA_SOURCE_DIR "/examples/") + QString::fromUtf8(name);
}

QStringList ImportArgs(const QString &root)
{
    return {QStringLiteral("import"), QStringLiteral("--root"), root,
            QStringLiteral("--series"), Example("市盈率.txt"), QStringLiteral("--string"), Example("公司简称.txt"),
            QStringLiteral("--unrelated"), Example("市场情绪.txt")};
}

// Every file under root, by its path relative to root, with its bytes.
std::map<QString, QByteArray> FilesUnder(const QString &root)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(root, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        files[QDir(root).relativeFilePath(path)] = f.readAll();
    }
    return files;
}

// The log lines without their time of day (everything up to the blank that starts
// the text) and the summary's elapsed seconds.
QStringList LogTexts(const QString &out)
{
    static const QRegularExpression seconds(QStringLiteral("耗时：?[0-9.]+秒"));
    QStringList texts;
    for (QString line : out.split(u'\n', Qt::SkipEmptyParts)) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        texts << line.mid(line.indexOf(u' ')).replace(seconds, QStringLiteral("耗时…秒"));
    }
    return texts;
}

TEST(CliTexts, FollowTheChosenLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.filePath(QStringLiteral("dzh"));
    const QString missingDat = dir.filePath(QStringLiteral("无.Dat"));
    const QString missingRule = dir.filePath(QStringLiteral("无.qov"));
    struct Case {
        const char *lang;
        QStringList args;
        int exitCode;
        bool onErr;
        QString present, absent;
    };
    const std::vector<Case> cases = {
        {"zh_CN", {QStringLiteral("--help")}, 0, false, QStringLiteral("用法：lumenra-cli 命令 [选项]"), QStringLiteral("usage:")},
        {"zh_TW", {QStringLiteral("help"), QStringLiteral("import")}, 0, false,
         QStringLiteral("把制表符分隔的文本文件导入"), QStringLiteral("Imports")},
        {"en", {QStringLiteral("--help")}, 0, false, QStringLiteral("usage: lumenra-cli COMMAND [OPTIONS]"), QStringLiteral("用法")},
        {"zh_CN", {QStringLiteral("import"), QStringLiteral("--root"), root, QStringLiteral("--frob")}, 2, true,
         QStringLiteral("未知选项：--frob"), QStringLiteral("unknown option")},
        {"zh_CN", {QStringLiteral("import"), QStringLiteral("--root"), root, QStringLiteral("x.txt")}, 2, true,
         QStringLiteral("多余的参数：x.txt（输入文件应写在 --series、--string 或 --unrelated 之后）"), QStringLiteral("usage:")},
        // A missing input file fails the call (1); it is no usage error.
        {"zh_CN", {QStringLiteral("dump"), missingDat}, 1, true, missingDat + QStringLiteral("：文件不存在"),
         QStringLiteral("no such file")},
        {"en", {QStringLiteral("dump"), missingDat}, 1, true, missingDat + QStringLiteral(": no such file"), QStringLiteral("文件不存在")},
        {"zh_CN", {QStringLiteral("tdx")}, 2, true, QStringLiteral("缺少通达信命令"), QStringLiteral("missing")},
        {"zh_CN", {QStringLiteral("collect"), QStringLiteral("--rule"), missingRule}, 1, true,
         QStringLiteral("规则文件不存在：") + missingRule, QStringLiteral("no such")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + c.args.join(u' ').toStdString());
        const CliOutput r = Cli(QString::fromLatin1(c.lang), c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        const QString &text = c.onErr ? r.err : r.out;
        EXPECT_TRUE(text.contains(c.present)) << text.toStdString();
        EXPECT_FALSE(text.contains(c.absent)) << text.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(root)) << "a usage error must not touch the store";
}

TEST(CliTexts, SystemLanguageWhenNoneIsChosen)
{
#ifdef Q_OS_WIN
    // The system's language is the one of the Windows session (Wine: the locale it runs in).
    const CliOutput r = Cli(QString(), {QStringLiteral("--help")});
    const bool chinese = lumenra::IsChineseLocale(QLocale::system());
    EXPECT_EQ(r.out.contains(QStringLiteral("用法：lumenra-cli 命令")), chinese) << r.out.toStdString();
    EXPECT_EQ(r.out.contains(QStringLiteral("usage: lumenra-cli COMMAND")), !chinese) << r.out.toStdString();
#else
    const std::map<QString, QString> chinese = {{QStringLiteral("LC_ALL"), QStringLiteral("zh_CN.UTF-8")}};
    const std::map<QString, QString> plain = {{QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8")}};
    EXPECT_TRUE(Cli(QString(), {QStringLiteral("--help")}, chinese).out.contains(QStringLiteral("用法：lumenra-cli 命令")));
    EXPECT_TRUE(Cli(QString(), {QStringLiteral("--help")}, plain).out.contains(QStringLiteral("usage: lumenra-cli COMMAND")));
#endif
}

TEST(CliTexts, LogLinesAndStoreAreTheSameInEveryLanguage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // DZH installations: roots that hold USERDATA.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("zh/USERDATA"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("en/USERDATA"))));
    const CliOutput zh = Cli(QStringLiteral("zh_CN"), ImportArgs(dir.filePath(QStringLiteral("zh"))));
    const CliOutput en = Cli(QStringLiteral("en"), ImportArgs(dir.filePath(QStringLiteral("en"))));
    ASSERT_EQ(zh.exitCode, 0) << zh.err.toStdString();
    ASSERT_EQ(en.exitCode, 0) << en.err.toStdString();
    EXPECT_EQ(LogTexts(zh.out).join(u'\n'), LogTexts(en.out).join(u'\n'));
    EXPECT_TRUE(zh.out.contains(QStringLiteral(" 导入成功【序列】数据名：市盈率"))) << zh.out.toStdString();
    // The store; the run backups beside it carry the time of each run.
    const auto zhFiles = FilesUnder(dir.filePath(QStringLiteral("zh/USERDATA/SelfData")));
    EXPECT_FALSE(zhFiles.empty());
    EXPECT_EQ(zhFiles, FilesUnder(dir.filePath(QStringLiteral("en/USERDATA/SelfData"))));
}

// The translation beside the program covers every text, with the same placeholders.
TEST(CliTexts, TranslationIsCompleteAndBesideTheProgram)
{
    EXPECT_TRUE(QFileInfo::exists(QFileInfo(QStringLiteral(LUMENRA_CLI_PATH)).dir().filePath(
        QStringLiteral("translations/lumenra_zh_CN.qm"))));
    QFile ts(QStringLiteral(LUMENRA_SOURCE_DIR "/translations/lumenra_zh_CN.ts"));
    ASSERT_TRUE(ts.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&ts);
    QString source;
    int messages = 0;
    const QRegularExpression placeholder(QStringLiteral("%[0-9]"));
    auto placeholders = [&](const QString &text) {
        QStringList found;
        for (auto it = placeholder.globalMatch(text); it.hasNext();)
            found << it.next().captured();
        found.sort();
        return found;
    };
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"source") {
            source = xml.readElementText();
        } else if (xml.name() == u"translation") {
            SCOPED_TRACE(source.toStdString());
            EXPECT_NE(xml.attributes().value(QStringLiteral("type")), u"unfinished");
            const QString translation = xml.readElementText();
            EXPECT_FALSE(translation.isEmpty());
            EXPECT_EQ(placeholders(translation), placeholders(source)) << translation.toStdString();
            ++messages;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_GT(messages, 0);
}

// Started from Explorer (a double-click, a shortcut), the CLI has a console of its own,
// which closes when it ends: it shows its text and keeps it there until Enter is pressed.
// Started by another program in a console of its own (a scheduled task), it does not wait.
TEST(CliConsole, OnlyExplorersConsoleWaitsForEnter)
{
#ifndef Q_OS_WIN
    GTEST_SKIP() << "consoles of their own exist on Windows only";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The platform tests' helper under Explorer's name starts the CLI as Explorer does.
    const QString explorer = dir.filePath(QStringLiteral("explorer.exe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(LUMENRA_PLATFORM_HELPER), explorer));
    const QString cli = QDir::toNativeSeparators(QFileInfo(QStringLiteral(LUMENRA_CLI_PATH)).absoluteFilePath());
    const QByteArray prompt = lumenra::codec::Encode(QStringLiteral("按回车键退出"));
    struct Case {
        const char *what;
        bool fromExplorer;
        QString arguments;
        int exitCode;
        QString text;
    };
    const std::vector<Case> cases = {
        {"double-click: the help", true, QString(), 0, QStringLiteral("用法：lumenra-cli 命令 [选项]")},
        {"shortcut with a wrong argument", true, QStringLiteral("dump"), 2, QStringLiteral("缺少文件")},
        {"another program's new console", false, QString(), 2, QStringLiteral("缺少命令")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QProcess p;
        lumenra::testing::CliOptions options;
        options.language = QStringLiteral("zh_CN");
        lumenra::testing::PrepareCli(p, {}, options);
        if (c.fromExplorer) {
            p.setProgram(explorer);
            p.setNativeArguments(QStringLiteral("console \"\\\"%1\\\" %2\"").arg(cli, c.arguments));
        } else {
            p.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *a) {
                a->flags |= 0x00000010;     // CREATE_NEW_CONSOLE
                a->flags &= ~0x08000000UL;  // without CREATE_NO_WINDOW
            });
        }
        p.start();
        ASSERT_TRUE(p.waitForStarted(10000));
        QByteArray out;
        if (c.fromExplorer) {
            for (int i = 0; i < 300 && !out.contains(prompt) && p.state() == QProcess::Running; ++i) {
                p.waitForReadyRead(100);
                out += p.readAllStandardOutput();
            }
            EXPECT_TRUE(out.contains(prompt)) << FromConsole(out).toStdString();
            EXPECT_FALSE(p.waitForFinished(1000)) << "ended without waiting for Enter";
            p.write("\r\n");
        }
        // Standard input stays open otherwise: a program that waited would time out here.
        EXPECT_TRUE(p.waitForFinished(30000));
        if (p.state() != QProcess::NotRunning) {
            p.kill();
            p.waitForFinished();
            continue;
        }
        out += p.readAllStandardOutput();
        const QString all = FromConsole(out) + FromConsole(p.readAllStandardError());
        EXPECT_EQ(p.exitCode(), c.exitCode);
        EXPECT_TRUE(all.contains(c.text)) << all.toStdString();
        EXPECT_EQ(out.contains(prompt), c.fromExplorer) << all.toStdString();
    }
#endif
}

// Every command that 说明.txt and the window's help pane show runs as shown, from the
// program's folder with the samples beside it (a scratch DZH root and TDX root for
// C:\\dzh2 and C:\\tdx, and a rule file of the collection engine in plug\\).
TEST(CliReadme, EveryCommandShownRuns)
{
    QStringList commands;
    for (const char *file : {"/packaging/readme-zh.txt", "/app/resources/startpage.html"}) {
        QFile readme(QStringLiteral(LUMENRA_SOURCE_DIR) + QString::fromLatin1(file));
        ASSERT_TRUE(readme.open(QIODevice::ReadOnly)) << file;
        for (QString line : QString::fromUtf8(readme.readAll()).split(u'\n')) {
            for (const char *tag : {"<p>", "</p>", "<tt>", "</tt>", "<br>"})
                line.remove(QString::fromLatin1(tag));
            line = line.trimmed();
            if (line.startsWith(QStringLiteral("lumenra-cli ")))
                commands << line;
        }
    }
    for (const char *command : {"import", "dump", "--help", "collect", "tdx create", "tdx import", "tdx list"})
        EXPECT_TRUE(commands.join(u'\n').contains(QStringLiteral("lumenra-cli ") + QString::fromLatin1(command))) << command;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(QStringLiteral("程序"));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/示例")));
    ASSERT_TRUE(QDir().mkpath(program + QStringLiteral("/plug")));
    for (const char *name : {"市盈率.txt", "公司简称.txt", "市场情绪.txt"})
        ASSERT_TRUE(QFile::copy(Example(name), program + QStringLiteral("/示例/") + QString::fromUtf8(name)));
    const QString page = dir.filePath(QStringLiteral("页面.txt"));
    {
        QFile f(page);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lumenra::codec::Encode(QStringLiteral("<html><table>\r\n<tr>600000|浦发|20190909|10.5</tr>\r\n</table></html>")));
        QStringList rule(29);
        rule[0] = QDir::toNativeSeparators(page);
        const std::map<int, QString> fields = {{1, QStringLiteral("{n}")},      {2, QStringLiteral("|")},
                                               {3, QStringLiteral("0")},        {4, QStringLiteral("2")},
                                               {6, QStringLiteral("3")},        {7, QStringLiteral("<table>")},
                                               {8, QStringLiteral("</table>")}, {12, QStringLiteral("<tr>|</tr>")}};
        for (const auto &[n, v] : fields)
            rule[n] = v;
        QFile r(program + QStringLiteral("/plug/规则.qov"));
        ASSERT_TRUE(r.open(QIODevice::WriteOnly));
        r.write(lumenra::codec::Encode(rule.join(QStringLiteral("\r\n"))));
    }
    const QString dzh = QDir::toNativeSeparators(dir.filePath(QStringLiteral("dzh2")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("dzh2/USERDATA"))));
    const QString tdx = QDir::toNativeSeparators(dir.filePath(QStringLiteral("tdx")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("tdx/T0002/signals"))));

    for (QString command : commands) {
        SCOPED_TRACE(command.toStdString());
        command.replace(QStringLiteral("C:\\dzh2"), dzh).replace(QStringLiteral("C:\\tdx"), tdx);
        const QStringList args = command.split(u' ', Qt::SkipEmptyParts).mid(1);
        const CliOutput r = Cli(QString(), args, {}, program);
        EXPECT_EQ(r.exitCode, 0) << r.out.toStdString() << r.err.toStdString();
        EXPECT_FALSE(r.out.isEmpty() && !args.contains(QStringLiteral("--out")));
    }
    EXPECT_GT(QFileInfo(program + QStringLiteral("/采集结果.txt")).size(), 0);
    EXPECT_TRUE(QFileInfo::exists(dzh + QStringLiteral("/USERDATA/SelfData/市盈率/SH600000.Dat")));
}

// Store paths beyond 260 characters (MAX_PATH): the Windows file functions take them only
// in their long form, which the platform layer and Qt pass.
TEST(CliPaths, ImportIntoARootWithLongStorePaths)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString deep = dir.filePath(QStringLiteral("深"));
    while (deep.size() < 240)
        deep += QStringLiteral("/大智慧数据目录的一层很长的文件夹名称_0123456789");
    ASSERT_TRUE(QDir().mkpath(deep + QStringLiteral("/USERDATA")));
    const QString shortRoot = dir.filePath(QStringLiteral("短"));
    ASSERT_TRUE(QDir().mkpath(shortRoot + QStringLiteral("/USERDATA")));
    const CliOutput longRun = Cli(QStringLiteral("en"), ImportArgs(QDir::toNativeSeparators(deep)));
    const CliOutput shortRun = Cli(QStringLiteral("en"), ImportArgs(QDir::toNativeSeparators(shortRoot)));
    ASSERT_EQ(longRun.exitCode, 0) << longRun.out.toStdString() << longRun.err.toStdString();
    ASSERT_EQ(shortRun.exitCode, 0) << shortRun.err.toStdString();
    // The store; the run backups beside it carry the time of each run.
    const QString deepStore = deep + QStringLiteral("/USERDATA/SelfData");
    const auto files = FilesUnder(deepStore);
    EXPECT_EQ(files, FilesUnder(shortRoot + QStringLiteral("/USERDATA/SelfData")));
    ASSERT_FALSE(files.empty());
    for (const auto &[relative, bytes] : files)
        EXPECT_GT(QDir::toNativeSeparators(deepStore + u'/' + relative).size(), 260) << relative.toStdString();
    const CliOutput dump = Cli(QStringLiteral("en"), {QStringLiteral("dump"), QDir::toNativeSeparators(
        deep + QStringLiteral("/USERDATA/SelfData/市盈率/SH600000.Dat"))});
    EXPECT_EQ(dump.exitCode, 0) << dump.err.toStdString();
    EXPECT_FALSE(dump.out.isEmpty());
}

}  // namespace
