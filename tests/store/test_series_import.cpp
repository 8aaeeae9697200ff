// Related-series and unrelated-series imports.
#include "store_fixture.h"

#include "store/importers.h"

using namespace lumenra;
using namespace lumenra::store;
using namespace lumenra::store::testing;

namespace {

constexpr int32_t k0909 = 1567987200;  // 2019-09-09
constexpr int32_t k0910 = 1568073600;  // 2019-09-10
constexpr int32_t k0908 = 1567900800;  // 2019-09-08

class SeriesImportTest : public StoreTest {
protected:
    QString datPath(const QString &name, int code) const
    {
        return selfData() + name + QLatin1Char('\\') + SeriesFileName(code);
    }
    ImportOutcome run(const QString &name, const QString &content)
    {
        return 序列导入(root, name, input(name + QStringLiteral(".txt"), content), host);
    }
};

}  // namespace

TEST_F(SeriesImportTest, WorkedExampleMergesAndSorts)
{
    WriteBytes(datPath(QStringLiteral("市盈率"), 600000), SeriesBytes({{k0910, 9.9f}, {k0908, 1.0f}}));
    const auto r = run(QStringLiteral("市盈率"), QStringLiteral("SH600000\t2019-09-09\t5.5\r\n"
                                                               "SZ000001\t2019-09-09\t7\r\n"
                                                               "SH600000\t2019-09-10\t5.6"));
    EXPECT_EQ(r.kind, ImportOutcome::Kind::Imported);
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("市盈率"), 1)), SeriesBytes({{k0909, 7.0f}}));
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("市盈率"), 600000)),
              SeriesBytes({{k0908, 1.0f}, {k0909, 5.5f}, {k0910, 5.6f}}));

    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0], QStringLiteral(" 开始导入【序列】数据名：市盈率\t条数：2"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ 导入成功【序列】数据名：市盈率\t耗时：\\d+(\\.\\d*[1-9])?秒$"))
                    .match(t[1])
                    .hasMatch())
        << t[1].toStdString();
    EXPECT_EQ(host.text[int(Bar::File)], QStringLiteral("完成100%"));
    EXPECT_EQ(host.barMax(Bar::File), 999999);
    EXPECT_EQ(host.barValue(Bar::File), 999999);
    // Events are let through at piece 0 (and every 100th piece).
    EXPECT_GE(host.events, 1);
    EXPECT_EQ(host.fileValues.at(1), 0);
}

TEST_F(SeriesImportTest, WithoutCrLfNothingIsImportedAndAWarningNamesTheFile)
{
    for (const char16_t *content : {u"SH600000\t2019-09-09\t5.5", u"SH600000\t2019-09-09\t5.5\nSZ000001\t2019-09-09\t1\n"}) {
        host.lines.clear();
        const auto r = run(QStringLiteral("无换行"), QString::fromUtf16(content));
        EXPECT_EQ(r.kind, ImportOutcome::Kind::NothingToImport);
        EXPECT_FALSE(Exists(datPath(QStringLiteral("无换行"), 600000)));
        EXPECT_TRUE(QFileInfo(ToFsPath(selfData() + QStringLiteral("无换行"))).isDir());
        ASSERT_EQ(host.texts().size(), 1);
        EXPECT_TRUE(host.texts()[0].startsWith(QStringLiteral(" 警告【序列】数据名：无换行\t")));
        EXPECT_TRUE(host.texts()[0].contains(QStringLiteral("无换行.txt")));
    }
}

TEST_F(SeriesImportTest, MarketFollowsFromTheNumberAndPrefixIsAlwaysDropped)
{
    run(QStringLiteral("d"), QStringLiteral("代码\t日期\t值\r\n"  // header: code 0, collected, not written
                                            "SH000001\t2019-09-09\t1\r\n"
                                            "SZ000001\t2019-09-10\t2\r\n"
                                            "300750\t2019-09-09\t3\r\n"
                                            "600000\t2019-09-09\t4\r\n"));
    EXPECT_EQ(host.texts()[0], QStringLiteral(" 开始导入【序列】数据名：d\t条数：5"));
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("d"), 1)), SeriesBytes({{k0909, 1.0f}, {k0910, 2.0f}}));
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("d"), 750)), SeriesBytes({{k0909, 3.0f}}));
    const QStringList files = QDir(ToFsPath(selfData() + QStringLiteral("d"))).entryList(QDir::Files);
    EXPECT_EQ(files, (QStringList{QStringLiteral("SZ000001.Dat"), QStringLiteral("SZ000750.Dat")}));
}

TEST_F(SeriesImportTest, ValuesAndTheLengthRule)
{
    // 1980-01-01 has nine digits, 1971-01-01 eight: short texts are left out.
    run(QStringLiteral("v"), QStringLiteral("SH600000\t2019-09-09\t1,234\r\n"
                                            "SH600000\t2019-09-10\t\r\n"
                                            "SH600000\t1980-01-01\t\r\n"
                                            "SH600000\t1980-01-02\t5\r\n"
                                            "SH600000\t1971-01-01\t5\r\n"
                                            "SH600000\t1971-01-02\t55\r\n"
                                            "SH600001\t2019-09-09\t12345678.9\t(ignored)\r\n"));
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("v"), 600000)),
              SeriesBytes({{31622400, 55.0f}, {315619200, 5.0f}, {k0909, 1.0f}, {k0910, 0.0f}}));
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("v"), 600001)), SeriesBytes({{k0909, 12345679.0f}}));
}

TEST_F(SeriesImportTest, StoredRecordsPassThroughSevenDigitsAndDuplicates)
{
    const QString name = QStringLiteral("m");
    // A time twice in the store (only the first survives), a replaced time, a time
    // below 1, a value that changes in its 7-digit text, and an eight-digit time whose
    // text is too short to be written again.
    WriteBytes(datPath(name, 1), SeriesBytes({{k0908, 3.5f}, {k0908, 8.0f}, {k0910, 9.9f}, {0, 1.0f},
                                              {-5, 1.0f}, {1568160000, 12345679.0f}, {31536000, 5.0f}}));
    run(name, QStringLiteral("SZ000001\t2019-09-10\t1\r\nSZ000001\t2019-09-10\t2\r\nSZ000001\t2019-09-09\t3\r\n"));
    EXPECT_EQ(ReadBytes(datPath(name, 1)), SeriesBytes({{k0908, 3.5f},
                                                        {k0909, 3.0f},
                                                        {k0910, 1.0f},
                                                        {k0910, 2.0f},
                                                        {1568160000, 12345680.0f}}));
}

TEST_F(SeriesImportTest, NotADateIsStoredAtTheTimeOfReadingWithAWarning)
{
    const int64_t before = NowLocalSeconds();
    run(QStringLiteral("n"), QStringLiteral("SH600000\t20190909\t1\r\nSH600000\t2019-09-09\t2\r\nSH600000\t\t3\r\n"));
    const int64_t after = NowLocalSeconds();
    const auto recs = SeriesOf(ReadBytes(datPath(QStringLiteral("n"), 600000)));
    ASSERT_EQ(recs.size(), 3u);
    EXPECT_EQ(recs[0], (SeriesRecord{k0909, 2.0f}));
    for (int i : {1, 2}) {
        EXPECT_GE(recs[size_t(i)].time, before);
        EXPECT_LE(recs[size_t(i)].time, after);
    }
    EXPECT_EQ(recs[1].value, 1.0f);  // equal times keep input order
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 3);
    EXPECT_TRUE(t[2].startsWith(QStringLiteral(" 警告【序列】数据名：n\t2行")));
}

TEST_F(SeriesImportTest, BadLinesStopTheFileBeforeAnythingIsWritten)
{
    struct Case {
        const char16_t *badLine;
        const char16_t *cause;
    };
    const Case cases[] = {
        {u"SH600001\t2019-09-09", u"第3行：少于三个字段"},
        {u"SH1000000\t2019-09-09\t1", u"第3行：代码超出范围：SH1000000"},
        {u"SH-1\t2019-09-09\t1", u"第3行：代码超出范围：SH-1"},
        {u"SH600001\t2039-01-01\t1", u"第3行：日期超出范围：2039-01-01"},
    };
    int n = 0;
    for (const Case &c : cases) {
        host.lines.clear();
        const QString name = QStringLiteral("bad") + QString::number(n++);
        const QString content = QStringLiteral("SZ000001\t2019-09-09\t1\r\nSZ000002\t2019-09-09\t1\r\n") +
                                QString::fromUtf16(c.badLine) + QStringLiteral("\r\nSZ000003\t2019-09-09\t1\r\n");
        const auto r = run(name, content);
        EXPECT_TRUE(r.failed());
        EXPECT_TRUE(QDir(ToFsPath(selfData() + name)).entryList(QDir::Files).isEmpty()) << name.toStdString();
        const QStringList t = host.texts();
        ASSERT_EQ(t.size(), 2);
        EXPECT_TRUE(t[1].startsWith(QStringLiteral(" 导入失败【序列】数据名：") + name + QLatin1Char('\t') +
                                    QString::fromUtf16(c.cause)))
            << t[1].toStdString();
    }
}

TEST_F(SeriesImportTest, AStoreFileThatCannotBeWrittenStopsAfterLowerCodes)
{
    const QString name = QStringLiteral("锁");
    // A folder where SZ000002.Dat should be: it can be neither read as records nor replaced.
    QDir().mkpath(ToFsPath(datPath(name, 2)));
    const auto r = run(name, QStringLiteral("SZ000001\t2019-09-09\t1\r\nSZ000002\t2019-09-09\t2\r\nSZ000003\t2019-09-09\t3\r\n"));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(ReadBytes(datPath(name, 1)), SeriesBytes({{k0909, 1.0f}}));
    EXPECT_FALSE(Exists(datPath(name, 3)));
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t[1].startsWith(QStringLiteral(" 导入失败【序列】数据名：锁\t无法")));
    EXPECT_TRUE(t[1].contains(QStringLiteral("SZ000002.Dat"))) << t[1].toStdString();
}

TEST_F(SeriesImportTest, Utf8FileWithByteOrderMark)
{
    const QString path = tmp.path() + QStringLiteral("/u.txt");
    WriteBytes(path, QByteArray("\xEF\xBB\xBF") + QStringLiteral("股票\t日期\t值\r\nSH600000\t2019年9月9日\t4.5\r\n").toUtf8());
    序列导入(root, QStringLiteral("u"), path, host);
    EXPECT_EQ(ReadBytes(datPath(QStringLiteral("u"), 600000)), SeriesBytes({{k0909, 4.5f}}));
}

TEST_F(SeriesImportTest, RootWithTrailingBackslashAndProgressEvery100Lines)
{
    QString content;
    for (int i = 0; i < 250; ++i)
        content += QStringLiteral("SZ%1\t2019-09-09\t%2\r\n").arg(i + 1, 6, 10, QLatin1Char('0')).arg(i);
    host.root = root + QLatin1Char('\\');
    序列导入(root + QLatin1Char('\\'), QStringLiteral("p"), input(QStringLiteral("p.txt"), content), host);
    EXPECT_EQ(QDir(ToFsPath(selfData() + QStringLiteral("p"))).entryList(QDir::Files).size(), 250);
    // Value 0 at the start, then pieces 0, 100, 200 while collecting.
    EXPECT_EQ(std::vector<int>(host.fileValues.begin(), host.fileValues.begin() + 4), (std::vector<int>{0, 0, 100, 200}));
}

// ---- unrelated series ----

namespace {

class UnrelatedImportTest : public StoreTest {
protected:
    QString othPath(const QString &name) const { return selfData() + name + QStringLiteral(".oth"); }
    ImportOutcome run(const QString &name, const QString &content)
    {
        return 无关序列导入(root, name, input(name + QStringLiteral(".txt"), content), host);
    }
};

}  // namespace

TEST_F(UnrelatedImportTest, WorkedExampleNewEntriesLastLineFirst)
{
    WriteBytes(othPath(QStringLiteral("情绪")), SeriesBytes({{k0908, 1.0f}, {k0910, 9.9f}}));
    const auto r = run(QStringLiteral("情绪"), QStringLiteral("2019-09-09\t1.5\r\n2019-09-10\t1.6"));
    EXPECT_EQ(r.kind, ImportOutcome::Kind::Imported);
    EXPECT_EQ(ReadBytes(othPath(QStringLiteral("情绪"))),
              SeriesBytes({{k0910, 1.6f}, {k0909, 1.5f}, {k0908, 1.0f}}));
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[0], QStringLiteral(" 开始导入【无关序列】数据名：情绪\t条数：1"));
    EXPECT_TRUE(t[1].startsWith(QStringLiteral(" 导入成功【无关序列】数据名：情绪\t耗时：")));
    EXPECT_EQ(host.text[int(Bar::File)], QStringLiteral("完成100%"));
}

TEST_F(UnrelatedImportTest, OrderDuplicatesAndStoredRecordsAfterNewOnes)
{
    // Stored records whose times are not repeated follow in their stored order, whatever
    // their times; the same date twice gives two records, the later line first.
    WriteBytes(othPath(QStringLiteral("o")), SeriesBytes({{k0910 + 86400, 4.0f}, {0, 1.0f}, {k0908, 3.0f}, {k0909, 7.0f}}));
    run(QStringLiteral("o"), QStringLiteral("2019-09-09\t1\r\n2019-09-10\t2\r\n2019-09-09\t5\r\n"));
    EXPECT_EQ(ReadBytes(othPath(QStringLiteral("o"))),
              SeriesBytes({{k0909, 5.0f}, {k0910, 2.0f}, {k0909, 1.0f}, {k0910 + 86400, 4.0f}, {k0908, 3.0f}}));
}

TEST_F(UnrelatedImportTest, NoTabAnywhereLogsBothLinesButWritesNoFile)
{
    run(QStringLiteral("t"), QStringLiteral("日期 数值\r\n2019-09-09 1\r\n"));
    EXPECT_FALSE(Exists(othPath(QStringLiteral("t"))));
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    EXPECT_TRUE(t[1].startsWith(QStringLiteral(" 导入成功【无关序列】数据名：t")));
}

TEST_F(UnrelatedImportTest, DateOverflowFailsAndLeavesTheFileAlone)
{
    const QByteArray before = SeriesBytes({{k0908, 3.0f}});
    WriteBytes(othPath(QStringLiteral("f")), before);
    const auto r = run(QStringLiteral("f"), QStringLiteral("2019-09-09\t1\r\n2039-01-01\t2\r\n"));
    EXPECT_TRUE(r.failed());
    EXPECT_EQ(ReadBytes(othPath(QStringLiteral("f"))), before);
    const QStringList t = host.texts();
    ASSERT_EQ(t.size(), 2);
    EXPECT_EQ(t[1], QStringLiteral(" 导入失败【无关序列】数据名：f\t第2行：日期超出范围：2039-01-01"));
}

TEST_F(UnrelatedImportTest, SelfDataFolderIsCreated)
{
    QDir(ToFsPath(root)).removeRecursively();
    run(QStringLiteral("新"), QStringLiteral("2019-09-09\t1\r\n"));
    EXPECT_EQ(ReadBytes(othPath(QStringLiteral("新"))), SeriesBytes({{k0909, 1.0f}}));
}
