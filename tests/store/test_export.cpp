// Export of a data item and its import back: the same store bytes.
#include "store_fixture.h"

#include "store/export.h"
#include "store/importers.h"

#include <bit>
#include <cmath>
#include <limits>
#include <random>

namespace lumenra::store::testing {
namespace {

// ExactValueText takes the record's time as well as its value because the length rule counts both:
// the time's digits, one separator and the value's text must come to at least 11 characters. When
// the shortest text is too short it is padded without changing the number, so 5 at the eight-digit
// time 12345678 becomes 5.0, and 0.5 at the six-digit time 123456 becomes 0.50.
TEST(ExactValueText, ShortestTextThatReadsBackAndPassesTheLengthRule)
{
    // A ten-digit time such as 1567987200 meets the length rule with a one-character value (10 + 1
    // + 1 = 12), so rows using it test the shortest text alone. The shorter times test the padding
    // on both sides of the limit.
    const struct {
        float value;
        int32_t time;
        const char *text;  // nullptr: no text gives the value back
    } rows[] = {
        {5.5f, 1567987200, "5.5"},
        {0.1f, 1567987200, "0.1"},
        {16777216.0f, 1567987200, "16777216"},
        {-3.25e-7f, 1567987200, "-3.25e-07"},
        {5.0f, 123456789, "5"},     // 9 + 1 + 1 characters: long enough
        {5.0f, 12345678, "5.0"},    // 8 + 1 + 1: one more character needed
        {0.5f, 1234567, "0.5"},     // 7 + 1 + 3
        {0.5f, 123456, "0.50"},
        {std::numeric_limits<float>::quiet_NaN(), 1567987200, nullptr},
        {std::numeric_limits<float>::infinity(), 1567987200, nullptr},
        {-0.0f, 1567987200, nullptr},
    };
    for (const auto &r : rows) {
        const auto text = ExactValueText(r.value, r.time);
        if (r.text == nullptr) {
            EXPECT_FALSE(text.has_value()) << r.value;
        } else {
            // This has to stop the test, since the next line dereferences the optional.
            ASSERT_TRUE(text.has_value()) << r.value;
            EXPECT_EQ(*text, QByteArray(r.text)) << r.value;
        }
    }
    // Every text given reads back as the same bits, over a spread of values.
    std::mt19937 rng(5);
    // The generator's seed is fixed, so a failure comes back with the same values on the next run.
    // Raw 32-bit patterns also bring in subnormals, infinities and NaNs, which a range of ordinary
    // numbers would miss.
    for (int i = 0; i < 20000; ++i) {
        const float v = std::bit_cast<float>(uint32_t(rng()));
        if (const auto text = ExactValueText(v, 1567987200)) {
            // The bits are compared and not the floats, because 0.0f == -0.0f holds and a lost
            // sign would go unseen.
            ASSERT_EQ(std::bit_cast<uint32_t>(ToSingle(LeadingNumber(*text))), std::bit_cast<uint32_t>(v)) << text->data();
        } else {
            // Having no text is accepted for NaN, the infinities and zero only; v == 0 is true for
            // -0.0f too. Any other value without a text is a failure.
            ASSERT_TRUE(!std::isfinite(v) || v == 0) << v;
        }
    }
}

// The tests write store files directly, export them from root and compare either the exported
// bytes or, after roundTrip, the store files the import made under a second root.
class ExportTest : public StoreTest {
protected:
    // Exports name into a file and imports that file into other, as the importer of the
    // kind does; returns the export.
    ExportResult roundTrip(const QString &name, DataKind kind, const QString &other)
    {
        // The last argument selects the form: false gives tab-separated GBK text, true the
        // comma-separated form with a UTF-8 byte order mark. The round trip covers the first.
        const Result<ExportResult> r = ExportDataItem(root, name, kind, false);
        // EXPECT is used here because gtest's ASSERT macros return without a value, which does not
        // compile in a function that returns one. After a failed export the helper therefore goes
        // on with whatever bytes the result holds.
        EXPECT_TRUE(r.ok()) << r.status.message().toStdString();
        const QString file = tmp.path() + QStringLiteral("/export-") + name + QStringLiteral(".txt");
        WriteBytes(file, r.value.bytes);
        RecordingHost h;
        h.root = other;
        ImportOutcome out;
        // A kind other than Series and String is taken as Unrelated, so a new DataKind needs a
        // branch of its own here.
        if (kind == DataKind::Series)
            out = 序列导入(other, name, file, h);
        else if (kind == DataKind::String)
            out = 字符串导入(other, name, file, h);
        else
            out = 无关序列导入(other, name, file, h);
        EXPECT_FALSE(out.failed()) << h.lines.join(u'\n').toStdString();
        // The export is handed back so that the caller can check skipped and lines; the imported
        // files are compared by the caller as well.
        return r.value;
    }
    QString otherRoot() const
    {
        const QString other = tmp.path() + QStringLiteral("/other");
        QDir().mkpath(other + QStringLiteral("/USERDATA/SelfData"));
        return other;
    }
};

// A generated store with what a store may hold beyond what an import writes: times of
// day, early times, repeated times, an unsorted .oth, extreme values.
TEST_F(ExportTest, ExportThenImportGivesTheSameStoreBytes)
{
    // One seeded generator feeds the times and values of both the series and the .oth file, so an
    // added or removed draw changes everything generated after it.
    std::mt19937 rng(11);
    auto value = [&]() {
        switch (rng() % 5) {
        case 0:
            return float(int(rng() % 100000)) / 100.0f;
        case 1:
            // The whole number is below 1000000 and fits a float exactly, and the scale runs from
            // 2^-120 to 2^79. The product stays below 2^99, so nothing is rounded or overflows.
            return std::ldexp(float(rng() % 1000000), int(rng() % 200) - 120);
        case 2:
            return -float(rng() % 1000);
        default:
            // The mask clears the sign and the lowest exponent bit. The exponent field can then
            // not be 255, the mark of NaN and infinity: 0xffffffff becomes 0x7f7fffff, the largest
            // finite float. Remainders 3 and 4 both come here, so about two values in five are raw
            // bit patterns.
            return std::bit_cast<float>(uint32_t(rng()) & 0x7f7fffffu);  // finite
        }
    };
    const QString folder = SeriesFolder(root, QStringLiteral("生成"));
    QDir().mkpath(ToFsPath(folder));
    for (int code : {1, 2, 300750, 599999, 600000, 999999}) {
        std::vector<SeriesRecord> records;
        int32_t t = 1000000000 + int32_t(rng() % 100000);
        for (int i = 0; i < 200; ++i) {
            // Times never go down within a file, and i = 3, 10, 17 and so on repeat the one
            // before. The highest possible time is about 1040100000, well inside int32_t.
            t += (i % 7 == 3) ? 0 : int32_t(rng() % 200000);  // some times repeat
            records.push_back({t, value()});
        }
        WriteBytes(folder + SeriesFileName(code), SeriesBytes(records));
    }
    // The fixed records come out of time order, and 1567987200 occurs twice with different values,
    // so sorting or merging by time would change the bytes. The times 12345678 and 1000000 are
    // short enough for the length rule to matter.
    std::vector<SeriesRecord> oth = {{12345678, 5.0f}, {1567987200, 1.5f}, {1000000, 0.5f},
                                     {1567987200, 2.5f}, {1568043000, 3.0f}};
    for (int i = 0; i < 100; ++i)
        oth.push_back({int32_t(1 + rng() % 2000000000), value()});
    WriteBytes(UnrelatedFilePath(root, QStringLiteral("无关")), SeriesBytes(oth));
    QByteArray str;
    AppendString(str, "SZ300750", Gbk(QStringLiteral("宁德时代")));
    AppendString(str, "SH600000", Gbk(QString(121, QChar(0x6D66))));                   // 242 bytes
    AppendString(str, "SZ000001", Gbk(QStringLiteral("a") + QString(121, QChar(0x5E73))));  // 243 bytes
    AppendString(str, "SZ000002", "");
    AppendString(str, "SH600036", Gbk(QStringLiteral("招商,\"银行\"")));
    WriteBytes(StringFilePath(root, QStringLiteral("字符")), str);

    // The second root starts with an empty SelfData folder, so a file found there later can only
    // come from the import.
    const QString other = otherRoot();
    const struct {
        QString name;
        DataKind kind;
        QString folder;  // store files below this
    } items[] = {
        {QStringLiteral("生成"), DataKind::Series, QStringLiteral("/USERDATA/SelfData/生成")},
        {QStringLiteral("无关"), DataKind::Unrelated, QString()},
        {QStringLiteral("字符"), DataKind::String, QString()},
    };
    for (const auto &item : items) {
        SCOPED_TRACE(item.name.toStdString());
        EXPECT_EQ(KindsInStore(root, item.name), QList<DataKind>{item.kind});
        const ExportResult r = roundTrip(item.name, item.kind, other);
        // A skipped record would be missing from the imported file, so this tells a record the
        // export left out from one the import got wrong.
        EXPECT_TRUE(r.skipped.isEmpty()) << r.skipped.join(u',').toStdString();
        EXPECT_GT(r.lines, 0);
    }
    // The codes must be the same as in the loop that wrote the files; a code added only there
    // would go unchecked.
    for (int code : {1, 2, 300750, 599999, 600000, 999999}) {
        const QString file = QStringLiteral("/USERDATA/SelfData/生成/") + SeriesFileName(code);
        EXPECT_EQ(ReadBytes(other + file), ReadBytes(root + file)) << code;
    }
    // The export writes an .oth file's last record first, so equal bytes also show that the import
    // turns the lines round again.
    EXPECT_EQ(ReadBytes(UnrelatedFilePath(other, QStringLiteral("无关"))), ReadBytes(UnrelatedFilePath(root, QStringLiteral("无关"))));
    EXPECT_EQ(ReadBytes(StringFilePath(other, QStringLiteral("字符"))), ReadBytes(StringFilePath(root, QStringLiteral("字符"))));

    // Imported back over the store it came from, nothing changes either.
    const QByteArray before = ReadBytes(UnrelatedFilePath(root, QStringLiteral("无关")));
    (void)roundTrip(QStringLiteral("无关"), DataKind::Unrelated, root);
    EXPECT_EQ(ReadBytes(UnrelatedFilePath(root, QStringLiteral("无关"))), before);
}

TEST_F(ExportTest, LinesAreSortedAndRecordsWithoutAnInputLineAreNamed)
{
    const QString folder = SeriesFolder(root, QStringLiteral("数据"));
    QDir().mkpath(ToFsPath(folder));
    WriteBytes(folder + QStringLiteral("SH600000.Dat"), SeriesBytes({{1567987200, 1.5f}, {1568043000, 2.0f}}));
    WriteBytes(folder + QStringLiteral("SZ000001.Dat"),
               SeriesBytes({{1567987200, std::numeric_limits<float>::quiet_NaN()}, {1568073600, 0.25f}}));
    const Result<ExportResult> r = ExportDataItem(root, QStringLiteral("数据"), DataKind::Series, false);
    ASSERT_TRUE(r.ok());
    // Stocks are ordered by their number and not by the text of the code, which would put SH
    // before SZ. A time at midnight is written as a date alone; 1568043000 is 55800 seconds after
    // 1567987200, hence 15:30:00.
    EXPECT_EQ(r.value.bytes, Gbk(QStringLiteral("股票代码 日期 数据\r\n"
                                                "SZ000001\t2019-09-10\t0.25\r\n"
                                                "SH600000\t2019-09-09\t1.5\r\n"
                                                "SH600000\t2019-09-09 15:30:00\t2\r\n")));
    EXPECT_EQ(r.value.skipped, QStringList{QStringLiteral("SZ000001.Dat 2019-09-09")});

    const Result<ExportResult> csv = ExportDataItem(root, QStringLiteral("数据"), DataKind::Series, true);
    ASSERT_TRUE(csv.ok());
    // The narrow literal is compared byte for byte, so this source has to be compiled with UTF-8
    // as the execution character set.
    EXPECT_TRUE(csv.value.bytes.startsWith("\xEF\xBB\xBF" "股票代码,日期,数据\r\nSZ000001,2019-09-10,0.25\r\n"));
    EXPECT_FALSE(ExportDataItem(root, QStringLiteral("没有"), DataKind::Series, false).ok());

    // String records that no input line gives back: a code that is no stock's code, a
    // text holding a TAB.
    QByteArray str;
    AppendString(str, "ABC", Gbk(QStringLiteral("无数字代码")));
    AppendString(str, "SH600000", "a\tb");
    AppendString(str, "SZ000001", Gbk(QStringLiteral("平安银行")));
    WriteBytes(StringFilePath(root, QStringLiteral("字符")), str);
    const Result<ExportResult> strings = ExportDataItem(root, QStringLiteral("字符"), DataKind::String, false);
    ASSERT_TRUE(strings.ok());
    EXPECT_EQ(strings.value.bytes, Gbk(QStringLiteral("股票代码 字符\r\nSZ000001\t平安银行\r\n")));
    // Skipped string records are named by the code as stored, in the order of the file.
    EXPECT_EQ(strings.value.skipped, (QStringList{QStringLiteral("ABC"), QStringLiteral("SH600000")}));
}

TEST_F(ExportTest, EveryKindNamesWhatNoLineGivesBackAndRefusesAMissingItem)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const QString folder = SeriesFolder(root, QStringLiteral("序列"));
    QDir().mkpath(ToFsPath(folder));
    WriteBytes(folder + QStringLiteral("SH600000.Dat"), SeriesBytes({{1567987200, 1.5f}, {1568073600, nan}}));
    // If the export took this file for a series, a line with the value 9 would show up in the
    // bytes expected below.
    WriteBytes(folder + QStringLiteral("SH600001.Dat.tmp"), SeriesBytes({{1567987200, 9.0f}}));  // a leftover
    // The record that cannot be written lies between two good ones, so the test shows that the
    // export goes on past it.
    WriteBytes(UnrelatedFilePath(root, QStringLiteral("无关")),
               SeriesBytes({{1567987200, 1.0f}, {1568073600, -0.0f}, {1568160000, 3.0f}}));
    QByteArray str;
    AppendString(str, "", Gbk(QStringLiteral("无代码")));
    AppendString(str, "600000.SH", Gbk(QStringLiteral("另一种写法")));
    AppendString(str, "SZ000001", "a\r\nb");
    AppendString(str, "SZ000002", Gbk(QStringLiteral("万科")));
    WriteBytes(StringFilePath(root, QStringLiteral("字符")), str);

    const struct {
        const char *what;
        QString name;
        DataKind kind;
        QString bytes;
        QStringList skipped;
    } rows[] = {
        {"series: a NaN named by file and date, a leftover file ignored", QStringLiteral("序列"), DataKind::Series,
         QStringLiteral("股票代码 日期 序列\r\nSH600000\t2019-09-09\t1.5\r\n"),
         {QStringLiteral("SH600000.Dat 2019-09-10")}},
        {"unrelated: last record first, a -0 named by file and date", QStringLiteral("无关"), DataKind::Unrelated,
         QStringLiteral("日期 无关\r\n2019-09-11\t3\r\n2019-09-09\t1\r\n"), {QStringLiteral("无关.oth 2019-09-10")}},
        {"string: an empty code, a suffixed code, a line break in the text", QStringLiteral("字符"), DataKind::String,
         QStringLiteral("股票代码 字符\r\nSZ000002\t万科\r\n"),
         {QString(), QStringLiteral("600000.SH"), QStringLiteral("SZ000001")}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        const Result<ExportResult> r = ExportDataItem(root, row.name, row.kind, false);
        ASSERT_TRUE(r.ok()) << r.status.message().toStdString();
        EXPECT_EQ(r.value.bytes, Gbk(row.bytes));
        EXPECT_EQ(r.value.skipped, row.skipped);
        // Each line ends in CRLF and the heading is not counted: the unrelated row has three line
        // ends and so two lines.
        EXPECT_EQ(r.value.lines, int(row.bytes.count(QStringLiteral("\r\n"))) - 1);

        const Result<ExportResult> missing = ExportDataItem(root, QStringLiteral("没有"), row.kind, false);
        EXPECT_FALSE(missing.ok());
        // The code is checked for each kind, since a failure for some other reason would also make
        // ok() false.
        EXPECT_EQ(missing.status.code(), ErrorCode::NotFound);
    }
}

}  // namespace
}  // namespace lumenra::store::testing
