// The signal files' text forms in the manual editor.
#include "tdx_fixture.h"

namespace lumenra::store::tdx {
namespace {

// ---- the signal editor's text forms ----

TEST(TdxSignalText, AddEntryCases)
{
    // A list is text of the form date,value with | between entries. The new entry takes the place
    // of one with the same date, or else is sorted in by date, so it may end up in front. Texts
    // are carried over unchanged, and an empty list yields the entry alone with no separator.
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
    // An empty list becomes one record of sixteen zero digits rather than an empty text.
    // SignalBytesFromHex refuses exactly that record, so an emptied list does not reach a file as
    // data.
    EXPECT_EQ(HexFromList(QString()).value, QStringLiteral("0000000000000000"));
    // Each entry gives eight digits for the date and eight for the value, joined without
    // separators. The value need not have three decimals.
    EXPECT_EQ(HexFromList(QStringLiteral("20160722,1.000|20160725,-2.5")).value,
              IntToHexLE(u"20160722") + SingleToHexLE(u"1") + IntToHexLE(u"20160725") + SingleToHexLE(u"-2.5"));
    // One bad entry refuses the whole list, even behind a good one. The date must have eight
    // digits and be a real calendar day, so 30 February fails. The text shown for a NaN is refused
    // here because no stored form is passed along from which its bytes could be taken.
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
        // Takes the value as bits so that a particular NaN can be written down exactly.
        char out[kSignalRecordSize];
        EncodeSignal({date, std::bit_cast<float>(bits)}, out);
        return BytesToHex(QByteArrayView(out, kSignalRecordSize));
    };
    // The list shows 0.0001234 as 0.000 and 1.23456 as 1.235, so parsing the shown text would
    // store different bytes. The twins share a date and both read 2.000, so text alone cannot tell
    // which stored record belongs to which entry.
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
    // Replaces the entry shown as 1.235. Its stored bytes must not be used again, because the text
    // no longer matches them.
    edited = AddEntry(edited, QStringLiteral("20160725,9.000"));
    const auto hex = HexFromList(edited, file);
    ASSERT_TRUE(hex.ok()) << hex.status.message().toStdString();
    // The new day sorts in between the first two records, so entries no longer sit at their stored
    // positions; the match must survive that shift. Both twins are still there in their old order,
    // which means adding an entry does not merge other entries that share a date.
    EXPECT_EQ(hex.value, tiny + IntToHexLE(u"20160723") + SingleToHexLE(u"5") + IntToHexLE(u"20160725") +
                             SingleToHexLE(u"9") + negative + nan + twinA + twinB);
    // Without the file's form the rounded texts are what is written.
    EXPECT_NE(HexFromList(QStringLiteral("20160722,0.000"), {}).value, tiny);
}

TEST(TdxSignalText, BytesForWritingAreChecked)
{
    EXPECT_EQ(SignalBytesFromHex(u"D2A0330100186346").value, Hex("D2A0330100186346"));
    // Digits must form whole records of sixteen, and the date in them must be a real day. The
    // record of zeros fails on its date, since 0 is none.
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
    // Sixteen digits make the record and 1122 is left over. The tail is counted in digits, not
    // bytes, hence 4.
    const ListForm form = ListFromHex(u"D2A03301001863461122", false);
    EXPECT_EQ(form.list, QStringLiteral("20160722,14534.000"));
    EXPECT_EQ(form.tailDigits, 4);

    char rec[8];
    EncodeSignal({20160722, std::numeric_limits<float>::quiet_NaN()}, rec);
    EXPECT_EQ(ListFromHex(BytesToHex(QByteArrayView(rec, 8)), false).list,
              QStringLiteral("20160722,") + kNotANumberText);
    // A bad digit in either half gives 0 for that half and one message.
    struct Row {
        const char16_t *hex;
        const char16_t *list;
        int messages;
    };
    // The two halves are judged separately: a bad digit in the date leaves the value readable, and
    // the other way round. Both halves bad count as two, although it is one record.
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

}  // namespace
}  // namespace lumenra::store::tdx
