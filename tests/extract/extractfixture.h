#pragma once
// The fixture of the extraction tests: a program folder of its own, a fixed clock, a
// rule with CR LF and "|" as separators, and a series task.
#include "extract/extraction.h"

#include "../common/testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace lumenra::extract {

using collect::CollectionState;
using collect::RuleRecord;

inline const QString CRLF = QStringLiteral("\r\n");

inline QDateTime FixedNow() { return QDateTime(QDate(2019, 9, 10), QTime(9, 30, 0), QTimeZone::utc()); }

class ExtractTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        context.programDir = dir_.path() + u'/';
        context.clock = [] { return FixedNow(); };
        rule.listSeparator = CRLF;
        rule.dataSeparator = QStringLiteral("|");
        state.dataSource = QStringLiteral("D:\\数据\\测试.txt");
        state.dataKind = QStringLiteral("序列");
    }

    void write(const QString &name, const QString &text)
    {
        QFile f(dir_.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(lumenra::testing::Gbk(text));
    }
    void setUpload(const QString &value) { write(QStringLiteral("odl.ini"), QStringLiteral("[自动化]\r\n上传=") + value + CRLF); }

    // Sets the source and tests list item 1.
    void test(const QString &source, int item = 1)
    {
        state.currentSource = source;
        SequenceTest(item, rule, state, context, display);
    }

    QTemporaryDir dir_;
    ExtractContext context;
    RuleRecord rule;
    CollectionState state;
    ExtractionDisplay display;
};

}  // namespace lumenra::extract
