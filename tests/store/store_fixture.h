#pragma once
// A recording sink and small file helpers for the importer and run tests.
#include "../common/storebytes.h"
#include "../common/testsupport.h"
#include "base/codec.h"
#include "base/fspath.h"
#include "base/progressrange.h"
#include "base/calendar.h"
#include "base/textrules.h"
#include "store/logtexts.h"
#include "store/records.h"
#include "store/seriesfile.h"
#include "store/storepaths.h"
#include "store/importrun.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace lumenra::store::testing {

// The dates of the importer tests as store times (seconds since 1970 at 00:00 UTC).
constexpr int32_t k0909 = 1567987200;  // 2019-09-09
constexpr int32_t k0910 = 1568073600;  // 2019-09-10
constexpr int32_t k0908 = 1567900800;  // 2019-09-08

using lumenra::testing::FilesBelow;
using lumenra::testing::Gbk;
using lumenra::testing::ReadBytes;
using lumenra::testing::SeriesBytes;
using lumenra::testing::SeriesOf;
using lumenra::testing::StringRecordBytes;
using lumenra::testing::WriteBytes;
using lumenra::testing::RecordingMessages;
using lumenra::testing::ShownMessage;

class RecordingHost : public RunHost {
public:
    void log(const QString &line) override { lines.push_back(line); }
    void clearLog() override
    {
        lines.clear();
        ++clears;
    }
    void setBarValue(Bar bar, int v) override
    {
        range(bar).setValue(v);
        if (bar == Bar::File)
            fileValues.push_back(v);
    }
    void setBarMax(Bar bar, int m) override { range(bar).setMax(m); }
    void setBarText(Bar bar, const QString &t) override
    {
        text[int(bar)] = t;
        if (bar == Bar::Overall)
            overallTexts.push_back(t);
    }
    int barValue(Bar bar) const override { return ranges[int(bar)].value(); }
    int barMax(Bar bar) const override { return ranges[int(bar)].max(); }
    void letEventsThrough() override { ++events; }
    void trace(const QString &line) override { traces.push_back(line); }
    MessageBoxes &messages() override { return msgs; }
    QString dzhRoot() const override { return root; }
    void seriesEntryStarting(int index, const QString &path) override { started.push_back({index, path}); }
    void closeDataManagerDialog() override { ++dialogCloses; }

    ProgressRange &range(Bar bar) { return ranges[int(bar)]; }

    // The log lines without their time of day (which must be there).
    QStringList texts() const
    {
        static const QRegularExpression time(QStringLiteral("^\\d{1,2}:\\d{2}:\\d{2}(?= )"));
        QStringList out;
        for (const QString &l : lines) {
            const auto m = time.match(l);
            EXPECT_TRUE(m.hasMatch()) << l.toStdString();
            out << l.mid(m.capturedLength());
        }
        return out;
    }

    QString root;
    QStringList lines;
    QStringList traces;
    QStringList overallTexts;
    std::vector<int> fileValues;
    std::vector<std::pair<int, QString>> started;
    ProgressRange ranges[2];
    QString text[2];
    RecordingMessages msgs;
    int events = 0;
    int clears = 0;
    int dialogCloses = 0;
};

inline bool Exists(const QString &path) { return QFileInfo::exists(ToFsPath(path)); }

// A DZH root in a temporary folder, typed with backslashes as a Windows user would.
class StoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + QStringLiteral("/dzh");
        QDir().mkpath(root + QStringLiteral("/USERDATA/SelfData"));
        host.root = root;
    }
    QString selfData() const { return root + QStringLiteral("\\USERDATA\\SelfData\\"); }
    QString input(const QString &fileName, const QString &content)
    {
        const QString path = tmp.path() + QLatin1Char('/') + fileName;
        WriteBytes(path, Gbk(content));
        return path;
    }

    QTemporaryDir tmp;
    QString root;
    RecordingHost host;
};

}  // namespace lumenra::store::testing
