// TDX files: the data-number configuration with its backup and check, the signal files
// and their text forms, the user blocks, and the series import into signal files.
#include "store_fixture.h"

#include "base/codec.h"
#include "base/platform/errors.h"
#include "store/tdx_blocks.h"
#include "store/tdx_datacfg.h"
#include "store/tdx_files.h"
#include "store/tdx_import.h"
#include "store/tdx_signals.h"
#include "store/tdx_text.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <limits>

#ifndef Q_OS_WIN
#include <sys/resource.h>
#endif

namespace lumenra::store::tdx {
namespace {

using lumenra::store::testing::Exists;
using lumenra::store::testing::Gbk;
using lumenra::store::testing::ReadBytes;
using lumenra::store::testing::RecordingHost;
using lumenra::store::testing::WriteBytes;

QByteArray Hex(const char *hex) { return QByteArray::fromHex(hex); }

// Builds a record through the code under test. The first test below checks its bytes against
// literals, which is why the other tests can use it for input and for expected content.
QByteArray RecordBytes(int number, int type, const QString &name, const QTime &time)
{
    DataConfigRecord r;
    r.number = uint16_t(number);
    r.type = uint8_t(type);
    r.name = ConfigNameBytes(name);
    r.stamp = StampBytes(time);
    QByteArray out(kDataConfigRecordSize, '\0');
    EncodeDataConfig(r, out.data());
    return out;
}

// ---- the configuration record ----

TEST(TdxDataConfig, RecordBytesOfTheWorkedCases)
{
    // Number 1, series data, "北向资金", created at 10:07:12: every byte of the record.
    QByteArray expected(60, '\0');
    // The number is stored low byte first at offset 0 and the type at offset 4; the name follows
    // at 8 and the stamp at 56.
    expected[0] = 0x01;
    expected[4] = 0x01;
    const QByteArray name = Gbk(QStringLiteral("北向资金"));
    expected.replace(8, name.size(), name);
    // The stamp is the minute and second as four digits: 10:07:12 gives 0712, and the hour is not
    // stored.
    expected.replace(56, 4, "0712");
    EXPECT_EQ(RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(10, 7, 12)), expected);

    // The number takes two bytes: 300 is 1 × 256 + 44 and is stored as 2C 01. If the high byte
    // were lost, 256 would read as 0 and 300 as 44.
    struct Row {
        const char *what;
        int number;
        QByteArray firstTwo;
    } rows[] = {
        {"1 as 01 00", 1, Hex("0100")},
        {"300 as 2C 01", 300, Hex("2C01")},
        {"256 as 00 01, not the bytes of 1", 256, Hex("0001")},
        {"512 as 00 02", 512, Hex("0002")},
        {"255 as FF 00", 255, Hex("FF00")},
        {"65535 as FF FF", 65535, Hex("FFFF")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray rec = RecordBytes(row.number, kTypeString, QStringLiteral("x"), QTime(0, 0, 0));
        EXPECT_EQ(rec.left(2), row.firstTwo);
        EXPECT_EQ(rec.mid(2, 6), QByteArray(6, '\0'));  // reserved, type 0, reserved
        EXPECT_EQ(DecodeDataConfig(rec.constData()).number, row.number);
    }
}

TEST(TdxDataConfig, NameIsCutAtACharacterBoundary)
{
    const QString thirty = QString(30, QChar(0x5317));  // 30 x 北, 60 bytes
    const QByteArray all = Gbk(thirty);
    ASSERT_EQ(all.size(), 60);
    EXPECT_EQ(ConfigNameBytes(thirty), all.left(48));

    // One ASCII letter first: 48 bytes would split a character, so 47 are kept.
    const QByteArray odd = ConfigNameBytes(QStringLiteral("a") + thirty);
    // 1 + 23 × 2 = 47. The 24th Chinese character would need bytes 48 and 49, so it is left out
    // whole.
    EXPECT_EQ(odd.size(), 47);
    EXPECT_EQ(codec::Decode(odd), QStringLiteral("a") + QString(23, QChar(0x5317)));

    const QByteArray rec = RecordBytes(7, kTypeSeries, thirty, QTime(10, 7, 12));
    // A name that fills its field has no terminating zero; the stamp follows at once, so a reader
    // has to stop at the field's length.
    EXPECT_EQ(rec.mid(8, 48), all.left(48));
    EXPECT_EQ(rec.mid(56), QByteArray("0712"));
}

TEST(TdxDataConfig, FileDecodesCompleteRecordsIntoKnownItems)
{
    // DecodeDataConfigFile is lenient: it takes these 130 bytes as two records and ignores the
    // last 10. ReadDataConfig is stricter and refuses a file with such a tail, as
    // ReadersRefuseAFileOfBrokenRecords shows.
    QByteArray file = RecordBytes(3, kTypeString, QStringLiteral("公司简称"), QTime(1, 2, 3)) +
                      RecordBytes(300, kTypeSeries, QStringLiteral("北向资金"), QTime(1, 2, 3));
    file += QByteArray(10, 'x');  // a damaged tail is no item
    const auto records = DecodeDataConfigFile(file);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(EncodeDataConfigFile(records), file.left(120));
    const auto items = DataItemsOf(records);
    EXPECT_EQ(items[0].name, QStringLiteral("公司简称"));
    EXPECT_EQ(items[0].number, 3);
    EXPECT_EQ(items[0].kindFlag, QStringLiteral("0"));
    EXPECT_EQ(items[1].name, QStringLiteral("北向资金"));
    EXPECT_EQ(items[1].number, 300);
    EXPECT_EQ(items[1].kindFlag, QStringLiteral("1"));
}

// ---- conversions ----

TEST(TdxText, WorkedRecordBothWays)
{
    // 20160722 is 0x0133A0D2, and with the low byte first that becomes D2 A0 33 01. The single
    // 14534 is 0x46631800 and is reversed in the same way.
    EXPECT_EQ(IntToHexLE(u"20160722"), QStringLiteral("D2A03301"));
    EXPECT_EQ(SingleToHexLE(u"14534.000"), QStringLiteral("00186346"));
    EXPECT_EQ(HexFromList(QStringLiteral("20160722,14534.000")).value, QStringLiteral("D2A0330100186346"));
    const ListForm form = ListFromHex(u"D2A0330100186346", false);
    EXPECT_EQ(form.list, QStringLiteral("20160722,14534.000"));
    EXPECT_EQ(form.tailDigits, 0);
    EXPECT_EQ(ListFromHex(u"D2A0330100186346", true).list, QStringLiteral("20160722,14534.000|"));
    // HexToSingle and Hex2Dec read the digits high byte first, the reverse of the stored order, so
    // stored hex has to be turned round before it goes in.
    EXPECT_EQ(HexToSingle(u"46631800"), 14534.0f);
    EXPECT_EQ(Hex2Dec(u"0133a0d2").value_or(-1), 20160722.0);
}

TEST(TdxText, ConversionEdgeCases)
{
    EXPECT_FALSE(Hex2Dec(u"12G4").has_value());
    // Text that is no 32-bit whole number gives four zero bytes instead of an error; 99999999999
    // is beyond that range. A caller that needs to tell bad text from a real 0 has to check before
    // converting.
    EXPECT_EQ(IntToHexLE(u"abc"), QStringLiteral("00000000"));
    EXPECT_EQ(IntToHexLE(u""), QStringLiteral("00000000"));
    EXPECT_EQ(IntToHexLE(u"99999999999"), QStringLiteral("00000000"));
    EXPECT_EQ(IntToHexLE(u"-1"), QStringLiteral("FFFFFFFF"));
    EXPECT_EQ(SingleToHexLE(u""), QStringLiteral("00000000"));
    EXPECT_EQ(AnsiToHex(QStringLiteral("北A")), QStringLiteral("B1B141"));
    EXPECT_EQ(BytesToHex(Hex("00ff10")), QStringLiteral("00FF10"));
    // Surrounding blanks and lower-case digits are accepted; an odd number of digits or a letter
    // outside the hex range is refused.
    EXPECT_EQ(HexToBytes(u"  0aFF ").value, Hex("0aff"));
    EXPECT_FALSE(HexToBytes(u"ABC").ok());
    EXPECT_FALSE(HexToBytes(u"ZZ").ok());

    // The text is read as a number first and must then be whole and in range: 9e0 passes as 9, 1.5
    // does not, and 65536 is one too many.
    struct Row {
        const char *what;
        const char16_t *text;
        // 0 can stand for a refusal because valid data numbers run from 1 to 65535, the upper end
        // being what the record's two-byte field can hold.
        int expected;  // 0: refused
    } rows[] = {
        {"plain", u"300", 300},   {"blanks", u" 12 ", 12},   {"highest", u"65535", 65535},
        {"zero", u"0", 0},        {"too big", u"65536", 0},  {"negative", u"-3", 0},
        {"fraction", u"1.5", 0},  {"empty", u"", 0},         {"letters", u"12a", 0},
        // Other numeric forms of a whole number are that number.
        {"sign", u"+7", 7},       {"point", u"8.0", 8},      {"exponent", u"9e0", 9},
        {"hexadecimal", u"&H10", 16}, {"tiny fraction", u"2.0000001", 0}, {"blank only", u"  ", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(ParseDataNumber(row.text).value_or(0), row.expected);
    }
}

// ---- the signal editor's text forms ----

TEST(TdxSignalText, AddEntryCases)
{
    // A list is a row of date,value entries joined by | in date order, and the result has to keep
    // that order. An entry whose date is already present takes the place of the old one, so
    // 20160725,9.000 replaces 20160725,2.000 instead of standing beside it.
    struct Row {
        const char *what;
        QString list, entry, expected;
    } rows[] = {
        {"inserted between", QStringLiteral("20160722,1.000|20160725,2.000"), QStringLiteral("20160723,5.000"),
         QStringLiteral("20160722,1.000|20160723,5.000|20160725,2.000")},
        {"replaces the last", QStringLiteral("20160722,1.000|20160725,2.000"), QStringLiteral("20160725,9.000"),
         QStringLiteral("20160722,1.000|20160725,9.000")},
        {"appended and sorted first", QStringLiteral("20160722,1.000|20160725,2.000"), QStringLiteral("20160701,3.000"),
         QStringLiteral("20160701,3.000|20160722,1.000|20160725,2.000")},
        {"empty list", QString(), QStringLiteral("20160722,1.000"), QStringLiteral("20160722,1.000")},
        {"one entry, later date", QStringLiteral("20160722,1.000"), QStringLiteral("20160725,2.000"),
         QStringLiteral("20160722,1.000|20160725,2.000")},
        {"one entry, earlier date", QStringLiteral("20160725,2.000"), QStringLiteral("20160722,1.000"),
         QStringLiteral("20160722,1.000|20160725,2.000")},
        {"one entry, same date", QStringLiteral("20160722,1.000"), QStringLiteral("20160722,7.000"),
         QStringLiteral("20160722,7.000")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(AddEntry(row.list, row.entry), row.expected);
    }
}

TEST(TdxSignalText, HexFromListRefusesWhatIsNoRecord)
{
    // An empty list becomes one record of zeros, not empty text. SignalBytesFromHex refuses such a
    // record, so this value does not pass the check for writing.
    EXPECT_EQ(HexFromList(QString()).value, QStringLiteral("0000000000000000"));
    EXPECT_EQ(HexFromList(QStringLiteral("20160722,1.000|20160725,-2.5")).value,
              IntToHexLE(u"20160722") + SingleToHexLE(u"1") + IntToHexLE(u"20160725") + SingleToHexLE(u"-2.5"));
    // A date must be eight digits and a real calendar day, so 20160230 fails. A value must fit a
    // single, whose largest finite value is about 3.4e38, so 1e39 fails. One bad entry refuses the
    // whole list, even when the entry before it is good.
    struct Row {
        const char *what;
        QString list;
    } rows[] = {
        {"seven-digit date", QStringLiteral("2016072,1.000")},
        {"nine-digit date", QStringLiteral("201607221,1.000")},
        {"no such day", QStringLiteral("20160230,1.000")},
        {"no comma", QStringLiteral("20160722")},
        {"value not a number", QStringLiteral("20160722,abc")},
        {"value beyond single", QStringLiteral("20160722,1e39")},
        {"value shown as not a number", QStringLiteral("20160722,") + kNotANumberText},
        {"bad second entry", QStringLiteral("20160722,1.000|x")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const auto r = HexFromList(row.list);
        EXPECT_FALSE(r.ok());
        EXPECT_EQ(r.status.code(), ErrorCode::BadFormat);
    }
}

TEST(TdxSignalText, EntriesTheUserDidNotTouchKeepTheirStoredBytes)
{
    // Values the list shows rounded to three decimals, one of them a NaN the list cannot
    // even parse back, and two records that read alike.
    const auto record = [](int32_t date, uint32_t bits) {
        char out[kSignalRecordSize];
        EncodeSignal({date, std::bit_cast<float>(bits)}, out);
        return BytesToHex(QByteArrayView(out, kSignalRecordSize));
    };
    // The list shows 0.0001234 as 0.000, 1.23456 as 1.235 and both twins as 2.000. Converted back
    // from the text alone, these values would be stored in their rounded form.
    const QString tiny = record(20160722, std::bit_cast<uint32_t>(0.0001234f));
    const QString rounded = record(20160725, std::bit_cast<uint32_t>(1.23456f));
    const QString negative = record(20160726, std::bit_cast<uint32_t>(-0.0004f));
    const QString nan = record(20160727, 0x7FC00001u);
    const QString twinA = record(20160728, std::bit_cast<uint32_t>(2.0001f));
    const QString twinB = record(20160728, std::bit_cast<uint32_t>(2.0002f));
    const QString file = tiny + rounded + negative + nan + twinA + twinB;
    const QString list = ListFromHex(file, false).list;
    ASSERT_TRUE(list.startsWith(QStringLiteral("20160722,0.000|20160725,1.235|20160726,-0.000|")));

    // Read, then write back unchanged: every byte as stored.
    EXPECT_EQ(HexFromList(list, file).value, file);

    // After 增加 of a new date and the replacement of one entry, only those two change.
    QString edited = AddEntry(list, QStringLiteral("20160723,5.000"));
    // The inserted date shifts the entries behind it, so stored bytes cannot be matched by
    // position alone: 20160726 was the third record and becomes the fourth.
    edited = AddEntry(edited, QStringLiteral("20160725,9.000"));
    const auto hex = HexFromList(edited, file);
    ASSERT_TRUE(hex.ok()) << hex.status.message().toStdString();
    EXPECT_EQ(hex.value, tiny + IntToHexLE(u"20160723") + SingleToHexLE(u"5") + IntToHexLE(u"20160725") +
                             SingleToHexLE(u"9") + negative + nan + twinA + twinB);
    // Without the file's form the rounded texts are what is written.
    EXPECT_NE(HexFromList(QStringLiteral("20160722,0.000"), {}).value, tiny);
}

TEST(TdxSignalText, BytesForWritingAreChecked)
{
    EXPECT_EQ(SignalBytesFromHex(u"D2A0330100186346").value, Hex("D2A0330100186346"));
    // ListFromHex tolerates a short tail and bad digits because it is for display. This conversion
    // is for writing and takes whole 16-digit records with a valid date, and at least one of them.
    struct Row {
        const char *what;
        const char16_t *hex;
    } rows[] = {
        {"empty", u""},
        {"odd length", u"D2A033010018634"},
        {"not a digit", u"D2A03301001863XY"},
        {"half a record", u"D2A03301"},
        {"record of zeros", u"0000000000000000"},
        {"date 20161322", u"2A9D330100186346"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_FALSE(SignalBytesFromHex(row.hex).ok());
    }
}

TEST(TdxSignalText, ListIgnoresAShortTailAndShowsOddValues)
{
    // 20 digits are one record of 16 and 4 left over; the list shows the record and tailDigits
    // reports the rest.
    const ListForm form = ListFromHex(u"D2A03301001863461122", false);
    EXPECT_EQ(form.list, QStringLiteral("20160722,14534.000"));
    EXPECT_EQ(form.tailDigits, 4);

    char rec[8];
    // A NaN is shown by a fixed text, which HexFromList refuses unless it also gets the stored hex
    // to take the bytes from.
    EncodeSignal({20160722, std::numeric_limits<float>::quiet_NaN()}, rec);
    EXPECT_EQ(ListFromHex(BytesToHex(QByteArrayView(rec, 8)), false).list,
              QStringLiteral("20160722,") + kNotANumberText);
    // A bad digit in either half gives 0 for that half and one message.
    struct Row {
        const char16_t *hex;
        const char16_t *list;
        int messages;
    };
    // Each half is converted by itself: a bad digit among the first eight turns the date into 0
    // and leaves the value 14534.000 intact. With both halves bad the count is 2.
    const Row rows[] = {
        {u"D2A03301ZZ186346", u"20160722,0.000", 1},
        {u"D2A0ZZ0100186346", u"0,14534.000", 1},
        {u"D2A0ZZ01ZZ186346", u"0,0.000", 2},
        {u"D2A0330100186346", u"20160722,14534.000", 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.hex).toStdString());
        const ListForm bad = ListFromHex(QString::fromUtf16(row.hex), false);
        EXPECT_EQ(bad.list, QString::fromUtf16(row.list));
        EXPECT_EQ(bad.badHalves, row.messages);
    }
}

// ---- paths ----

TEST(TdxPaths, SignalFileNames)
{
    const QString s = QString(QDir::separator());
    const QString base = QStringLiteral("R") + s + QStringLiteral("T0002") + s + QStringLiteral("signals") + s;
    // The file name starts with a market digit derived from the code. The code's first digit is
    // not enough to choose it: 500000 gives 0 and 510050 gives 1. The number is normalised, so 099
    // and 99 lead to the same folder.
    struct Row {
        const char *what;
        QString number, code, expected;
    } rows[] = {
        {"Shenzhen", QStringLiteral("99"), QStringLiteral("300322"), base + QStringLiteral("signals_user_99") + s + QStringLiteral("0_300322.dat")},
        {"Shanghai", QStringLiteral("99"), QStringLiteral("600000"), base + QStringLiteral("signals_user_99") + s + QStringLiteral("1_600000.dat")},
        {"500000 is 0", QStringLiteral("5"), QStringLiteral("500000"), base + QStringLiteral("signals_user_5") + s + QStringLiteral("0_500000.dat")},
        {"510050 is 1", QStringLiteral("5"), QStringLiteral("510050"), base + QStringLiteral("signals_user_5") + s + QStringLiteral("1_510050.dat")},
        {"099 gives 99", QStringLiteral("099"), QStringLiteral("300322"), base + QStringLiteral("signals_user_99") + s + QStringLiteral("0_300322.dat")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(SignalFilePath(QStringLiteral("R"), row.number, row.code, false), row.expected);
    }
}

TEST(TdxPaths, CollapsingKeepsANetworkRoot)
{
    // Doubled separators shrink to one, except the pair that opens a network path; with a single
    // backslash the server name would be read as a folder on the current drive. A pair is replaced
    // once and the result is not looked at again, so three backslashes become two.
    struct Row {
        const char *what;
        QString in, out;
    } rows[] = {
        {"network root", QStringLiteral("\\\\server\\share\\\\T0002"), QStringLiteral("\\\\server\\share\\T0002")},
        {"drive root typed with a final separator", QStringLiteral("D:\\tdx\\\\T0002"), QStringLiteral("D:\\tdx\\T0002")},
        {"three in a row", QStringLiteral("D:\\a\\\\\\b"), QStringLiteral("D:\\a\\\\b")},
        {"slashes", QStringLiteral("/tmp//tdx/T0002"), QStringLiteral("/tmp/tdx/T0002")},
        {"nothing doubled", QStringLiteral("D:\\tdx"), QStringLiteral("D:\\tdx")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CollapseSeparators(row.in), row.out);
    }
}

// ---- files under a scratch TDX tree ----

class TdxTree : public ::testing::Test {
protected:
    // Lays out an empty tree: the TDX root with its signals folder, and a separate program folder.
    // There is no configuration file until seed() or a test writes one.
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + QStringLiteral("/tdx");
        program = tmp.path() + QStringLiteral("/prog/");
        QDir().mkpath(root + QStringLiteral("/T0002/signals"));
        QDir().mkpath(program);
        cfg = DataConfigPath(root);
        backup = DataConfigBackupPath(root);
    }

    // Here wanted is the number asked for, or -1 to have a free one chosen. The fixed time
    // 10:07:12 makes the stamp of a new record predictable: 0712.
    CreateRequest request(const QString &name, int type, int wanted)
    {
        CreateRequest r;
        r.root = root;
        r.programDir = program;
        r.name = name;
        r.type = type;
        r.wanted = wanted;
        r.now = QTime(10, 7, 12);
        return r;
    }

    // A configuration file holding items 1, 2 and 4; the known items read from it.
    QByteArray seed()
    {
        // Number 3 is left free so that an automatic choice has a gap to fill.
        const QByteArray old = RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(9, 1, 2)) +
                               RecordBytes(2, kTypeString, QStringLiteral("公司简称"), QTime(9, 1, 3)) +
                               RecordBytes(4, kTypeSeries, QStringLiteral("市盈率"), QTime(9, 1, 4));
        WriteBytes(cfg, old);
        known = DataItemsOf(ReadDataConfig(root).value);
        return old;
    }

    QTemporaryDir tmp;
    QString root, program, cfg, backup;
    // The caller's view of the items. It does not follow later changes to the file, so a test that
    // creates one item and then another has to read it again in between.
    std::vector<DataItem> known;
};

TEST_F(TdxTree, CreateAppendsAfterTheExistingItems)
{
    const QByteArray old = seed();
    ASSERT_EQ(known.size(), 3u);

    // The first free number is 3, but the record goes to the end of the file: the order of records
    // does not follow the order of numbers.
    const CreateOutcome automatic = CreateDataNumber(request(QStringLiteral("融资余额"), kTypeSeries, -1), known);
    EXPECT_EQ(automatic.result, 3);
    const QByteArray once = old + RecordBytes(3, kTypeSeries, QStringLiteral("融资余额"), QTime(10, 7, 12));
    EXPECT_EQ(ReadBytes(cfg), once);
    // The backup copy was moved aside once the file checked out.
    EXPECT_FALSE(Exists(backup));
    // A successful append ends with the backup moved to the set-aside path, where it still holds
    // the content from before the append.
    EXPECT_EQ(ReadBytes(SetAsidePath(program)), old);

    known = DataItemsOf(ReadDataConfig(root).value);
    const CreateOutcome manual = CreateDataNumber(request(QStringLiteral("行业"), kTypeString, 256), known);
    EXPECT_EQ(manual.result, 256);
    EXPECT_EQ(ReadBytes(cfg), once + RecordBytes(256, kTypeString, QStringLiteral("行业"), QTime(10, 7, 12)));
    EXPECT_EQ(ReadDataConfig(root).value.back().number, 256);
}

TEST_F(TdxTree, CreateRefusesTakenNamesAndNumbersWithoutTouchingAnything)
{
    const QByteArray old = seed();
    // The result tells two kinds of failure apart: 0 is a refusal because the name or number is in
    // use, while -1 is an error such as 70000, which does not fit two bytes.
    struct Row {
        const char *what;
        QString name;
        int wanted;
        int expected;
    } rows[] = {
        {"automatic, name taken", QStringLiteral("北向资金"), -1, 0},
        {"manual, number taken", QStringLiteral("新数据"), 2, 0},
        {"manual number out of range", QStringLiteral("新数据"), 70000, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CreateDataNumber(request(row.name, kTypeSeries, row.wanted), known).result, row.expected);
        EXPECT_EQ(ReadBytes(cfg), old);
        EXPECT_FALSE(Exists(backup));
    }
    // The file's own items count even when the caller's list is empty.
    EXPECT_EQ(CreateDataNumber(request(QStringLiteral("市盈率"), kTypeSeries, -1), {}).result, 0);
    EXPECT_EQ(CreateDataNumber(request(QStringLiteral("新数据"), kTypeSeries, 4), {}).result, 0);
    EXPECT_EQ(ReadBytes(cfg), old);
    // A manual number that is free goes through even when the name is known.
    EXPECT_EQ(CreateDataNumber(request(QStringLiteral("北向资金"), kTypeSeries, 5), known).result, 5);
}

TEST_F(TdxTree, CreateOnAMissingFileStartsAtOne)
{
    // A missing file counts as an empty list, so the first automatic number is 1 and the append
    // creates the file.
    const CreateOutcome out = CreateDataNumber(request(QStringLiteral("北向资金"), kTypeSeries, -1), {});
    EXPECT_EQ(out.result, 1);
    EXPECT_EQ(ReadBytes(cfg), RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(10, 7, 12)));
    EXPECT_FALSE(Exists(SetAsidePath(program)));  // there was nothing to back up
}

TEST_F(TdxTree, AllAutomaticNumbersUsedGivesZero)
{
    std::vector<DataItem> full;
    for (int n = 1; n <= kLastAutoNumber; ++n)
        full.push_back({QString::number(n), n, QStringLiteral("1")});
    EXPECT_EQ(CreateDataNumber(request(QStringLiteral("x"), kTypeSeries, -1), full).result, 0);
    EXPECT_FALSE(Exists(cfg));
}

TEST_F(TdxTree, RefusalsSayWhatIsInTheWay)
{
    std::vector<DataItem> full;
    for (int n = 1; n <= kLastAutoNumber; ++n)
        full.push_back({QStringLiteral("d%1").arg(n), n, QStringLiteral("1")});
    // The emoji has no code in code page 936. Stored, it would turn into a different character,
    // and the item would no longer carry the name that was asked for.
    const QString emoji = QStringLiteral("北向") + QString::fromUcs4(U"\U0001F600");
    struct Row {
        const char *what;
        QString name;
        int wanted;
        std::vector<DataItem> known;
        CreateRefusal refusal;
        const char *text;
    } rows[] = {
        {"every automatic number used, the name free", QStringLiteral("新数据"), -1, full, CreateRefusal::NoFreeNumber,
         "没有空闲的数据号"},
        {"a name code page 936 cannot hold", emoji, -1, {}, CreateRefusal::NameNotStorable, "无法保存"},
        {"the same with a wanted number", emoji, 7, {}, CreateRefusal::NameNotStorable, "无法保存"},
        {"name taken", QStringLiteral("d5"), -1, full, CreateRefusal::NameTaken, "数据名存在"},
        {"number taken", QStringLiteral("新数据"), 5, full, CreateRefusal::NumberTaken, "数据号 5 已被使用"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const CreateOutcome out = CreateDataNumber(request(row.name, kTypeSeries, row.wanted), row.known);
        // The refusals share the result 0, so the refusal field is what carries the cause, and
        // CreateRefusalText builds the message from it.
        EXPECT_EQ(out.result, 0);
        EXPECT_EQ(out.refusal, row.refusal);
        const QString text = CreateRefusalText(row.name, out.refusal, row.wanted);
        EXPECT_TRUE(text.startsWith(QStringLiteral("创建失败 ") + row.name));
        EXPECT_TRUE(text.contains(QString::fromUtf8(row.text))) << text.toStdString();
        EXPECT_FALSE(Exists(cfg));
    }
    // A name longer than 48 bytes is reported as stored.
    const CreateOutcome cut = CreateDataNumber(request(QString(30, QChar(0x9F99)), kTypeSeries, -1), {});
    EXPECT_EQ(cut.result, 1);
    // 30 characters need 60 bytes; 24 of them fill the 48-byte field, and storedName gives back
    // those 24 rather than the requested name.
    EXPECT_EQ(cut.storedName, QString(24, QChar(0x9F99)));
}

TEST_F(TdxTree, ReadersRefuseAFileOfBrokenRecords)
{
    const QByteArray whole = RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(9, 1, 2));
    // 76 bytes are one record and 16 stray bytes; 59 bytes are one short of a record. Neither is a
    // multiple of 60, so reading ends with an error that names the size.
    for (const QByteArray &bytes : {whole + whole.left(16), whole.left(59)}) {
        WriteBytes(cfg, bytes);
        const auto read = ReadDataConfig(root);
        EXPECT_FALSE(read.ok());
        EXPECT_EQ(read.status.code(), ErrorCode::BadFormat);
        EXPECT_TRUE(read.status.message().contains(QString::number(bytes.size())));
    }
    WriteBytes(cfg, QByteArray());
    EXPECT_TRUE(ReadDataConfig(root).ok());
}

TEST_F(TdxTree, AnAppendCutShortByAFullDiskIsUndoneAndExplained)
{
#ifdef Q_OS_WIN
    GTEST_SKIP() << "the file size limit that stands in for a full disk is a POSIX resource limit";
#else
    const QByteArray old = seed();
    // The disk "fills" 16 bytes into the new record; writing the whole old content
    // again would fail as well, so only cutting the file back can undo the append.
    struct rlimit saved {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Without this, the signal raised at the limit would end the test process; with it, the write
    // fails with EFBIG.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // The three seeded records take 180 bytes, so the limit is 196: the backup copy still fits,
    // and the append stops after 16 of its 60 bytes.
    small.rlim_cur = rlim_t(old.size() + 16);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const CreateOutcome out = CreateDataNumber(request(QStringLiteral("融资余额"), kTypeSeries, -1), known);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(out.result, -1);
    EXPECT_EQ(ReadBytes(cfg), old);
    // After this failure the backup stays where it is, unlike after a success, and the message
    // names its path so that the user can find it.
    EXPECT_EQ(ReadBytes(backup), old);
    const QString why = out.status.message();
    EXPECT_TRUE(why.contains(platform::ErrorText(EFBIG))) << why.toStdString();
    EXPECT_TRUE(why.contains(QDir::toNativeSeparators(backup))) << why.toStdString();
    EXPECT_TRUE(ReadDataConfig(root).ok());
#endif
}

TEST_F(TdxTree, FailedBackupChangesNothing)
{
    const QByteArray old = seed();
    // A folder where the backup copy should go cannot be replaced by a file.
    QDir().mkpath(backup + QStringLiteral("/blocked"));
    // The backup comes before the append, so when it fails the configuration file has not been
    // touched yet and needs no restoring.
    const CreateOutcome out = CreateDataNumber(request(QStringLiteral("融资余额"), kTypeSeries, -1), known);
    EXPECT_EQ(out.result, -1);
    EXPECT_FALSE(out.status.ok());
    EXPECT_EQ(ReadBytes(cfg), old);
}

TEST_F(TdxTree, WrongResultIsRestoredAndTheBackupKept)
{
    // A check of the length alone would pass the second row: 180 + 60 + 60 = 300 bytes is a
    // multiple of 60. The content has to be checked as well.
    struct Row {
        const char *what;
        QByteArray extra;  // what another writer adds between the append and the check
    } rows[] = {
        {"length no longer a multiple of 60", QByteArray(7, 'x')},
        {"a whole foreign record, length still a multiple of 60", QByteArray(60, 'y')},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const QByteArray old = seed();
        CreateRequest r = request(QStringLiteral("融资余额"), kTypeSeries, -1);
        // The pause hook runs between the append and the check, which lets the test act as a
        // second program writing to the file at that moment. The lambda returns nothing, as
        // ASSERT_TRUE requires.
        r.pause = [&] {
            QFile f(ToFsPath(cfg));
            ASSERT_TRUE(f.open(QIODevice::Append));
            f.write(row.extra);
        };
        const CreateOutcome out = CreateDataNumber(r, known);
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(ReadBytes(cfg), old);
        EXPECT_EQ(ReadBytes(backup), old);
        // Removed so that the backup found in the next row is proved to be that row's own.
        QFile::remove(ToFsPath(backup));
    }
}

TEST_F(TdxTree, AFileOfBrokenRecordsGetsNoMisplacedRecord)
{
    // A record appended after a partial one would start off the 60-byte grid: TDX would
    // read garbage for it and for every item after it.
    const QByteArray whole = RecordBytes(1, kTypeSeries, QStringLiteral("北向资金"), QTime(9, 1, 2));
    // Here the damage exists before the append. The sizes are 61, 59 and 90 bytes, and the request
    // has to fail without cutting, completing or extending the file.
    struct Row {
        const char *what;
        QByteArray old;
    } rows[] = {
        {"one stray byte after a whole record", whole + QByteArray(1, '\x01')},
        {"a single partial record", whole.left(59)},
        {"a record and a half", whole + whole.left(30)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        WriteBytes(cfg, row.old);
        const CreateOutcome out = CreateDataNumber(request(QStringLiteral("融资余额"), kTypeSeries, -1), {});
        EXPECT_EQ(out.result, -1);
        EXPECT_FALSE(out.status.ok());
        EXPECT_EQ(ReadBytes(cfg), row.old);
    }
}

TEST_F(TdxTree, ANameIsTakenWhenItWouldBeStoredAsAKnownOne)
{
    // Names are stored cut to 48 bytes and in code page 936; two names that are stored
    // alike would be two items of one name in TDX's list.
    const QString stored = QString(24, QChar(0x9F99)) + QChar(0x7532);  // 24 × 龙 + 甲: 50 bytes
    // The first name is cut to its 24 leading characters when it is stored, and the emoji in the
    // second is replaced by a question mark. The list read from the file afterwards holds these
    // stored forms.
    WriteBytes(cfg, RecordBytes(1, kTypeSeries, stored, QTime(9, 1, 2)) +
                        RecordBytes(2, kTypeSeries, QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b"),
                                    QTime(9, 1, 3)));
    const QByteArray old = ReadBytes(cfg);
    known = DataItemsOf(ReadDataConfig(root).value);
    // A requested name is compared in its stored form too. 24 × 龙 + 乙 is cut to the same 48 bytes
    // as the stored name, and two different emoji end up as the same bytes.
    struct Row {
        const char *what;
        QString name;
        int expected;
    } rows[] = {
        {"differs only beyond the 48-byte cut", QString(24, QChar(0x9F99)) + QChar(0x4E59), 0},
        {"the stored name itself", QString(24, QChar(0x9F99)), 0},
        {"the same character code page 936 lacks, stored as ?", QStringLiteral("a") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b"), 0},
        {"another such character", QStringLiteral("a") + QString::fromUcs4(U"\U0001F601") + QStringLiteral("b"), 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CreateDataNumber(request(row.name, kTypeSeries, -1), known).result, row.expected);
        EXPECT_EQ(ReadBytes(cfg), old);
    }
    // A name that differs within the stored bytes is new.
    EXPECT_EQ(CreateDataNumber(request(QString(23, QChar(0x9F99)) + QStringLiteral("乙"), kTypeSeries, -1), known).result,
              3);
}

TEST_F(TdxTree, MoveAsideReplacesTheSetAsideFile)
{
    EXPECT_EQ(MoveAside(root + QStringLiteral("/none"), program).code(), ErrorCode::NotFound);
    // A set-aside file from an earlier run must not block the move. Its content is replaced, so
    // one generation is kept.
    WriteBytes(SetAsidePath(program), "old");
    const QString file = root + QStringLiteral("/T0002/a.dat");
    WriteBytes(file, "new");
    EXPECT_TRUE(MoveAside(file, program).ok());
    EXPECT_FALSE(Exists(file));
    EXPECT_EQ(ReadBytes(SetAsidePath(program)), QByteArray("new"));
}

TEST_F(TdxTree, PutBytesAtWritesAtAPosition)
{
    const QString file = root + QStringLiteral("/T0002/p.dat");
    // Positions count from 1. The second write starts at the third byte, overwrites the c and
    // lengthens the file by one; the bytes before it stay, so the file is not emptied when it is
    // opened.
    EXPECT_TRUE(PutBytesAt(file, "abc", 1).ok());
    EXPECT_TRUE(PutBytesAt(file, "XY", 3).ok());
    EXPECT_EQ(ReadBytes(file), QByteArray("abXY"));
    EXPECT_FALSE(PutBytesAt(root + QStringLiteral("/missing/p.dat"), "a", 1).ok());
}

// ---- user blocks ----

TEST_F(TdxTree, BlocksFromA290ByteListAndTheirCodes)
{
    QDir().mkpath(BlockFolder(program));
    QByteArray cfgBytes = EncodeBlockConfig({{QStringLiteral("我的板块"), QStringLiteral("WDBK")},
                                             {QStringLiteral("短线"), QStringLiteral("DX")}});
    // Two block records of 120 bytes each and 50 stray bytes make 290. Unlike the data-number
    // configuration, this list is read without an error despite its tail.
    cfgBytes += QByteArray(50, 'z');
    ASSERT_EQ(cfgBytes.size(), 290);
    WriteBytes(BlockConfigPath(program), cfgBytes);
    const auto blocks = ReadBlockConfig(program);
    ASSERT_TRUE(blocks.ok());
    ASSERT_EQ(blocks.value.size(), 2u);
    EXPECT_EQ(blocks.value[0], (BlockRecord{QStringLiteral("我的板块"), QStringLiteral("WDBK")}));
    EXPECT_EQ(blocks.value[1], (BlockRecord{QStringLiteral("短线"), QStringLiteral("DX")}));
    EXPECT_EQ(cfgBytes.mid(50, 4), QByteArray("WDBK"));

    const QString folder = BlockFolder(program) + QDir::separator();
    // A line is one market digit and a six-digit code, and the digit is dropped. 000001 has six
    // characters in all, so it is too short and is skipped, while 0000002 gives 000002.
    WriteBytes(folder + QStringLiteral("WDBK.blk"), "1600000\r\n000001\r\n0000002\r\n\r\n");
    WriteBytes(folder + QStringLiteral("ZXG.blk"), "1600036\r\n");
    EXPECT_EQ(ReadBlockCodes(program, QStringLiteral("WDBK")).value,
              (QStringList{QStringLiteral("600000"), QStringLiteral("000002")}));
    // Without a block name the codes come from ZXG.blk. A block that is listed but has no file,
    // such as DX, gives an empty list.
    EXPECT_EQ(ReadBlockCodes(program, QString()).value, QStringList{QStringLiteral("600036")});
    EXPECT_TRUE(ReadBlockCodes(program, QStringLiteral("DX")).value.isEmpty());  // no file
}

TEST(TdxBlocks, CodesWhateverTheLineEnds)
{
    // Block files edited outside TDX may end their lines with a bare LF; no code may
    // carry a line break or swallow its neighbours.
    const QStringList three{QStringLiteral("600000"), QStringLiteral("000001"), QStringLiteral("600036")};
    // CR, LF and the pair of them each end a line; empty lines are dropped like other lines that
    // are too short. The last line counts without a line end.
    struct Row {
        const char *what;
        QString text;
        QStringList codes;
    } rows[] = {
        {"CR LF", QStringLiteral("1600000\r\n0000001\r\n1600036\r\n"), three},
        {"bare LF", QStringLiteral("1600000\n0000001\n1600036\n"), three},
        {"bare CR", QStringLiteral("1600000\r0000001\r1600036"), three},
        {"mixed, an empty first line", QStringLiteral("\r\n1600000\n0000001\r\n\n1600036"), three},
        {"short lines skipped", QStringLiteral("600000\n\n1600036\n"), QStringList{QStringLiteral("600036")}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CodesOfBlockText(row.text), row.codes);
    }
}

TEST(TdxBlocks, FileNamesThatLeaveTheFolderAreRefused)
{
    // The name becomes part of a path, so separators, a drive colon and two dots in a row are
    // refused. Device names match without regard to case, extension or a trailing blank, but as
    // whole names: CONCEPT and COM10 pass.
    struct Row {
        const char *what;
        QString name;
        bool safe;
    } rows[] = {
        {"plain", QStringLiteral("WDBK"), true},
        {"parent", QStringLiteral(".."), false},
        {"parent inside", QStringLiteral("a..b"), false},
        {"backslash", QStringLiteral("..\\..\\secret"), false},
        {"slash", QStringLiteral("sub/x"), false},
        {"drive", QStringLiteral("C:x"), false},
        // Windows opens a device for these names in any folder, whatever the extension.
        {"console device", QStringLiteral("CON"), false},
        {"device in lower case", QStringLiteral("nul"), false},
        {"serial port", QStringLiteral("COM1"), false},
        {"printer port with an extension", QStringLiteral("LPT9.x"), false},
        {"device with trailing blank", QStringLiteral("AUX "), false},
        {"console input", QStringLiteral("CONIN$"), false},
        {"a longer name that starts like a device", QStringLiteral("CONCEPT"), true},
        {"COM without a digit", QStringLiteral("COM"), true},
        {"COM10 is an ordinary name", QStringLiteral("COM10"), true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(IsSafeBlockFileName(row.name), row.safe);
        if (!row.safe) {
            EXPECT_EQ(ReadBlockCodes(QStringLiteral("/tmp/"), row.name).status.code(), ErrorCode::BadFormat);
        }
    }
}

// ---- series import into signal files ----

class TdxImport : public TdxTree {
protected:
    QString input(const QString &fileName, const QString &content)
    {
        const QString path = tmp.path() + QLatin1Char('/') + fileName;
        WriteBytes(path, Gbk(content));
        return path;
    }
    QString signalFile(const QString &name) const
    {
        return root + QStringLiteral("/T0002/signals/signals_user_7/") + name;
    }
    std::vector<SignalRecord> records(const QString &name) const
    {
        return DecodeSignalFile(ReadBytes(signalFile(name)));
    }
    RecordingHost host;
};

TEST_F(TdxImport, SecondImportMergesIntoTheFirst)
{
    // The lines are out of date order, one date appears twice and one carries a time. The file has
    // to come out sorted, with 3 for 2019-09-10 because that line comes later, and the time 14:30
    // is dropped. Each code gets a file of its own.
    const QString first = input(QStringLiteral("北向.txt"),
                                QStringLiteral("代码\t日期\t数值\r\nSH600000\t2019-09-10\t2\r\nSH600000\t2019-09-09\t1\r\n"
                                               "SZ000001\t2019/9/9 14:30\t7.5\r\nSH600000\t2019-09-10\t3\r\n"));
    ASSERT_FALSE(ImportSignalSeries(root, 7, QStringLiteral("北向"), first, host).failed());
    EXPECT_EQ(records(QStringLiteral("1_600000.dat")),
              (std::vector<SignalRecord>{{20190909, 1.0f}, {20190910, 3.0f}}));  // the later line wins
    EXPECT_EQ(records(QStringLiteral("0_000001.dat")), (std::vector<SignalRecord>{{20190909, 7.5f}}));

    // A stored value with unusual bits passes through; a stock without new lines keeps
    // its file as it was, time stamp included.
    const float odd = std::bit_cast<float>(0x7FC01234u);
    WriteBytes(signalFile(QStringLiteral("1_600000.dat")),
               EncodeSignalFile({{20190909, 1.0f}, {20190910, 3.0f}, {20190912, odd}}));
    QFile untouched(ToFsPath(signalFile(QStringLiteral("0_000001.dat"))));
    ASSERT_TRUE(untouched.open(QIODevice::ReadWrite));
    const QDateTime past = QDateTime::currentDateTime().addDays(-3);
    // An old modification time makes a rewrite visible even if it writes identical bytes.
    ASSERT_TRUE(untouched.setFileTime(past, QFileDevice::FileModificationTime));
    untouched.close();

    // One line adds 2019-09-11 between stored dates and the other replaces the value of
    // 2019-09-09, so two lines turn 3 records into 4.
    const QString second = input(QStringLiteral("北向2.txt"),
                                 QStringLiteral("SH600000\t2019-09-11\t4\r\nSH600000\t2019-09-09\t9\r\n"));
    ASSERT_FALSE(ImportSignalSeries(root, 7, QStringLiteral("北向2"), second, host).failed());
    const auto merged = records(QStringLiteral("1_600000.dat"));
    ASSERT_EQ(merged.size(), 4u);
    EXPECT_EQ(merged[0], (SignalRecord{20190909, 9.0f}));
    EXPECT_EQ(merged[1], (SignalRecord{20190910, 3.0f}));
    EXPECT_EQ(merged[2], (SignalRecord{20190911, 4.0f}));
    // Compared as bits, because a NaN is unequal even to itself.
    EXPECT_EQ(std::bit_cast<uint32_t>(merged[3].value), 0x7FC01234u);
    EXPECT_EQ(QFileInfo(ToFsPath(signalFile(QStringLiteral("0_000001.dat")))).lastModified().toSecsSinceEpoch(),
              past.toSecsSinceEpoch());

    const QStringList texts = host.texts();
    ASSERT_GE(texts.size(), 4);
    EXPECT_TRUE(texts[0].startsWith(QStringLiteral(" 开始导入【通达信序列】数据名：北向\t条数：")));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral(" 导入成功【通达信序列】数据名：北向\t耗时：")));
}

TEST_F(TdxImport, FailuresNameTheLineAndChangeNothing)
{
    WriteBytes(signalFile(QStringLiteral("1_600000.dat")), EncodeSignalFile({{20190909, 1.0f}}));
    struct Row {
        const char *what;
        QString content;
        QString failure;
    } rows[] = {
        {"two fields", QStringLiteral("SH600000\t2019-09-10\t2\r\nSH600000\t2019-09-11\r\n"),
         QStringLiteral(" 导入失败【通达信序列】数据名：bad\t第2行：少于三个字段（代码、日期、数值）")},
        {"code out of range", QStringLiteral("SH1234567\t2019-09-10\t2\r\n"),
         QStringLiteral(" 导入失败【通达信序列】数据名：bad\t第1行：代码超出范围：SH1234567")},
        // A long bad code is quoted with its first 64 characters, as the DZH import does.
        {"long code quoted short", QStringLiteral("SH") + QString(200, u'7') + QStringLiteral("\t2019-09-10\t2\r\n"),
         QStringLiteral(" 导入失败【通达信序列】数据名：bad\t第1行：代码超出范围：SH") + QString(62, u'7') + QStringLiteral("…")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        host.lines.clear();
        const auto out = ImportSignalSeries(root, 7, QStringLiteral("bad"), input(QStringLiteral("bad.txt"), row.content), host);
        EXPECT_TRUE(out.failed());
        // In the last row the quote takes 64 characters from the start of the code: SH and 62 of
        // the 200 sevens, then an ellipsis.
        EXPECT_TRUE(host.texts().contains(row.failure)) << host.texts().join(u'\n').toStdString();
        EXPECT_EQ(records(QStringLiteral("1_600000.dat")), (std::vector<SignalRecord>{{20190909, 1.0f}}));
    }

    // A stored file whose length is no multiple of 8 is not rewritten.
    WriteBytes(signalFile(QStringLiteral("1_600000.dat")), QByteArray(9, 'q'));
    // 9 bytes are one record and one stray byte. A merge would have to drop or misplace that byte,
    // so the import fails and leaves the file alone.
    EXPECT_TRUE(ImportSignalSeries(root, 7, QStringLiteral("x"),
                                   input(QStringLiteral("x.txt"), QStringLiteral("SH600000\t2019-09-10\t2\r\n")), host)
                    .failed());
    EXPECT_EQ(ReadBytes(signalFile(QStringLiteral("1_600000.dat"))), QByteArray(9, 'q'));

    // Not a TDX directory: nothing is created.
    EXPECT_TRUE(ImportSignalSeries(tmp.path() + QStringLiteral("/nowhere"), 7, QStringLiteral("x"),
                                   input(QStringLiteral("y.txt"), QStringLiteral("SH600000\t2019-09-10\t2\r\n")), host)
                    .failed());
    // A root that does not exist is refused rather than created, so a mistyped path leaves no
    // stray folder tree.
    EXPECT_FALSE(Exists(tmp.path() + QStringLiteral("/nowhere")));
}

}  // namespace
}  // namespace lumenra::store::tdx
