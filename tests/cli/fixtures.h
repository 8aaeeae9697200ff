#pragma once
// The fixtures of the lumenra-cli tests: CliTest (a DZH root and small inputs in a
// temporary folder) and CliExamplesTest (three DZH roots and the sample files of
// examples/, which the program is built with as resources).
#include "base/codec.h"
#include "base/fspath.h"
#include "store/records.h"

#include "../common/clirun.h"
#include "../common/storebytes.h"
#include "../common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace lumenra::clitest {



using lumenra::testing::CliOutput;
using lumenra::testing::kCliLineEnd;

// The expected output written with "\n" between lines, in the platform's line ends.
inline QString Eol(QString text) { return text.replace(u'\n', kCliLineEnd); }

// A time of day H:mm:ss, then the text, which begins with a blank.
inline const QRegularExpression kLogLine(QStringLiteral("^(\\d{1,2}:\\d{2}:\\d{2})( .*)$"));

inline QString LogText(const QString &line)
{
    const auto m = kLogLine.match(line);
    return m.hasMatch() ? m.captured(2) : QStringLiteral("<no time of day> ") + line;
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = dir_.filePath(QStringLiteral("dzh"));
        selfData_ = root_ + QStringLiteral("/USERDATA/SelfData");
        // A DZH installation: it holds USERDATA (SelfData is made by the first import).
        ASSERT_TRUE(QDir().mkpath(root_ + QStringLiteral("/USERDATA")));
    }

    QString path(const QString &rel) const { return dir_.filePath(rel); }

    // Writes the file (its folder made as needed) and returns its path.
    QString writeBytes(const QString &rel, const QByteArray &bytes) const
    {
        const QString p = path(rel);
        lumenra::testing::WriteBytes(p, bytes);
        return p;
    }

    // A text file in code page 936; the lines are joined with CR LF.
    QString writeText(const QString &rel, const QStringList &lines, bool finalBreak = true) const
    {
        QString text = lines.join(QStringLiteral("\r\n"));
        if (finalBreak)
            text += QStringLiteral("\r\n");
        return writeBytes(rel, lumenra::codec::Encode(text));
    }

    static QByteArray StringRecordBytes(const QString &code, const QString &text)
    {
        return lumenra::testing::StringRecordBytes(lumenra::codec::Encode(code), lumenra::codec::Encode(text));
    }

    // childSetup runs in the child before the program starts (POSIX only).
    static CliOutput Cli(const QStringList &args, const std::function<void()> &childSetup = {})
    {
        lumenra::testing::CliOptions options;
        options.childSetup = childSetup;
        return lumenra::testing::RunCli(args, options);
    }

    // Writes the three sample inputs (related series, string, unrelated series).
    void writeSamples()
    {
        series_ = writeText(QStringLiteral("in/市盈率.txt"),
                            {QStringLiteral("代码 日期 市盈率"), QStringLiteral("SH600000\t2019-09-09\t5.5"),
                             QStringLiteral("SZ000001\t2019-09-09\t7"), QStringLiteral("SH600000\t2019-09-10\t5.6")});
        strings_ = writeText(QStringLiteral("in/公司简称.txt"),
                             {QStringLiteral("SH600000\t浦发银行"), QStringLiteral("SZ000001\t平安银行")});
        unrelated_ = writeText(QStringLiteral("in/市场情绪.txt"),
                               {QStringLiteral("2019-09-09\t1.5"), QStringLiteral("2019-09-10\t1.6")}, false);
    }

    QTemporaryDir dir_;
    QString root_, selfData_;
    QString series_, strings_, unrelated_;
};


using lumenra::testing::FilesBelow;
using lumenra::testing::ReadBytes;
using lumenra::testing::RunCli;
using lumenra::testing::WriteBytes;

inline QByteArray Resource(const QString &name)
{
    QFile f(QStringLiteral(":/") + name);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    return f.readAll();
}


class CliExamplesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        dir = tmp.path();
        // DZH installations (the import refuses a root without USERDATA).
        for (const char *root : {"dzh", "dzh2", "fresh"})
            QDir().mkpath(dir + QLatin1Char('/') + QString::fromLatin1(root) + QStringLiteral("/USERDATA"));
        QDir().mkpath(dir + QStringLiteral("/examples"));
        for (const char *name : {"市盈率.txt", "公司简称.txt", "市场情绪.txt"})
            WriteBytes(dir + QStringLiteral("/examples/") + QString::fromUtf8(name),
                       Resource(QStringLiteral("examples/") + QString::fromUtf8(name)));
    }
    CliOutput run(const QStringList &args) { return RunCli(args); }

    QTemporaryDir tmp;
    QString dir;
};

}  // namespace lumenra::clitest
