#include "base/codec.h"
#include "testutil.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

namespace lumenra::codec {
namespace {

const QByteArray kShuJuGbk("\xCA\xFD\xBE\xDD");  // 数据 in code page 936

TEST(Codec, ChineseRoundTripsThroughCodePage936)
{
    EXPECT_EQ(Decode(kShuJuGbk), QStringLiteral("数据"));
    EXPECT_EQ(Encode(QStringLiteral("数据")), kShuJuGbk);
    EXPECT_EQ(Decode(QByteArray("SH600000\t") + kShuJuGbk + "\r\n"), QStringLiteral("SH600000\t数据\r\n"));
    EXPECT_EQ(Encode(QStringLiteral("a数b")), QByteArray("a\xCA\xFD" "b"));
}

TEST(Codec, EuroSignIsByte80)
{
    EXPECT_EQ(Decode(QByteArray("\x80")), QString(QChar(0x20AC)));
    EXPECT_EQ(Encode(QString(QChar(0x20AC))), QByteArray("\x80"));
}

TEST(Codec, CharactersOutsideTheCodePageBecomeQuestionMarks)
{
    EXPECT_EQ(Encode(QString(QChar(0x0E01))), QByteArray("?"));             // Thai ko kai
    EXPECT_EQ(Encode(QStringLiteral("x") + QString(QChar(0x0E01)) + QStringLiteral("数")),
              QByteArray("x?\xCA\xFD"));
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const QByteArray encoded = Encode(emoji);
    ASSERT_FALSE(encoded.isEmpty());
    EXPECT_EQ(encoded.count('?'), encoded.size()) << "only question marks expected";
}

TEST(Codec, DecodeFileHonoursUtf8ByteOrderMark)
{
    const QByteArray utf8 = QByteArray("\xEF\xBB\xBF") + QStringLiteral("数据\r\n").toUtf8();
    EXPECT_TRUE(HasUtf8Bom(utf8));
    EXPECT_EQ(DecodeFile(utf8), QStringLiteral("数据\r\n"));
    // Without the mark the same bytes are code page 936 text.
    EXPECT_EQ(DecodeFile(kShuJuGbk), QStringLiteral("数据"));
    EXPECT_FALSE(HasUtf8Bom(QByteArray("\xEF\xBB")));
    EXPECT_EQ(DecodeFile(QByteArray("\xEF\xBB\xBF")), QString());
}

TEST(Codec, ByteWidth)
{
    EXPECT_EQ(ByteWidth(QLatin1Char('A')), 1);
    EXPECT_EQ(ByteWidth(QChar(0x6570)), 2);  // 数
    EXPECT_EQ(ByteWidth(QChar(0x3000)), 2);  // ideographic space
    EXPECT_EQ(ByteWidth(QChar(0x20AC)), 1);  // euro, byte 0x80
    EXPECT_EQ(ByteWidth(QChar(0x0E01)), 1);  // becomes "?"
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(ByteWidth(emoji[0]), 1);
    EXPECT_EQ(ByteWidth(emoji[1]), 1);
}

TEST(Codec, CharLengthAt)
{
    struct Row {
        const char *what;
        QByteArray bytes;
        qsizetype at;
        int expected;
    };
    const Row rows[] = {
        {"first character", kShuJuGbk, 0, 2},
        {"second character", kShuJuGbk, 2, 2},
        {"lead byte at the very end", kShuJuGbk, 3, 1},
        {"ASCII before a character", QByteArray("a\xCA\xFD"), 0, 1},
        {"lowest trail byte", QByteArray("\x81\x40"), 0, 2},
        {"0x7F is never a trail byte", QByteArray("\x81\x7F"), 0, 1},
        {"digit after a lead byte", QByteArray("\x81\x30"), 0, 1},
        {"0x80 is a single byte", QByteArray("\x80\x40"), 0, 1},
        {"0xFF is no lead byte", QByteArray("\xFF\x40"), 0, 1},
        {"highest lead and trail", QByteArray("\xFE\xFE"), 0, 2},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CharLengthAt(row.bytes, row.at), row.expected);
    }
}

TEST(Codec, IsAscii)
{
    EXPECT_TRUE(IsAscii(QByteArray()));
    EXPECT_TRUE(IsAscii(QByteArray("SH600000\t2019-09-09\t1.5\r\n\x7F")));
    EXPECT_FALSE(IsAscii(QByteArray("abc\x80")));
    EXPECT_FALSE(IsAscii(kShuJuGbk));
}

// Sequences where Windows' conversion and ICU's differ unless mended; both systems must
// give what Windows gives.
TEST(Codec, CornersWhereIcuAndWindowsDifferFollowWindows)
{
    struct DecodeRow {
        const char *what;
        QByteArray bytes;
        QString text;
    };
    const DecodeRow decodes[] = {
        {"lead byte at the end", QByteArray("\xCA\xFD\x81"), QStringLiteral("数?")},
        {"lone lead byte", QByteArray("\x81"), QStringLiteral("?")},
        {"lead byte before a byte that cannot trail: one ? for both", QByteArray("\x81\x20\xCA\xFD"),
         QStringLiteral("?数")},
        {"lead byte before CR LF swallows the CR", QByteArray("a\x81\r\n"), QStringLiteral("a?\n")},
        {"lead byte before NUL keeps the NUL", QByteArray("\x81\0b", 3), QStringLiteral("?") + QChar(0) + u'b'},
        {"euro sign then a lead byte at the end", QByteArray("\x80\x81"), QString(QChar(0x20AC)) + u'?'},
    };
    for (const DecodeRow &row : decodes) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Decode(row.bytes), row.text);
    }
    struct EncodeRow {
        const char *what;
        QString text;
        QByteArray bytes;
    };
    const EncodeRow encodes[] = {
        {"soft hyphen", QStringLiteral("a\u00ADb"), QByteArray("a?b")},
        {"zero-width space", QStringLiteral("a\u200Bb"), QByteArray("a?b")},
        {"byte-order mark inside the text", QStringLiteral("数\uFEFF"), QByteArray("\xCA\xFD?")},
        {"variation selector", QStringLiteral("\u6570\uFE0F"), QByteArray("\xCA\xFD?")},
        {"surrogate pair: one ? per half", QString::fromUcs4(U"a\U0001F600b"), QByteArray("a??b")},
        {"high surrogate at the end", QStringLiteral("a") + QChar(0xD83D), QByteArray("a?")},
        {"superscript two is no 2", QStringLiteral("x\u00B2"), QByteArray("x?")},
        {"cent sign has no look-alike", QStringLiteral("\u00A2"), QByteArray("?")},
    };
    for (const EncodeRow &row : encodes) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(Encode(row.text), row.bytes);
    }
}

// The whole conversion as one table: every lead byte 0x80-0xFF alone and before every
// byte, and every BMP code unit alone. A record is a count, then that many UTF-16 units
// (decoding) or bytes (encoding).
QByteArray CodecTable()
{
    QByteArray table;
    for (int lead = 0x80; lead <= 0xFF; ++lead) {
        for (int next = -1; next <= 0xFF; ++next) {
            QByteArray bytes(1, char(lead));
            if (next >= 0)
                bytes.append(char(next));
            const QString text = Decode(bytes);
            table.append(char(text.size()));
            for (QChar c : text) {
                table.append(char(c.unicode() & 0xFF));
                table.append(char(c.unicode() >> 8));
            }
        }
    }
    for (int u = 0; u <= 0xFFFF; ++u) {
        const QChar c{char16_t(u)};
        const QByteArray bytes = Encode(QStringView(&c, 1));
        table.append(char(bytes.size()));
        table.append(bytes);
    }
    return table;
}

// A table record as text: UTF-16 units as U+XXXX, bytes in hex.
std::string Shown(const QByteArray &record, int unit)
{
    if (record.isEmpty() || record.size() == 1)
        return record.isEmpty() ? "<end>" : "nothing";
    std::string out;
    char buf[16];
    for (qsizetype i = 1; i + unit <= record.size(); i += unit) {
        if (unit == 2)
            std::snprintf(buf, sizeof buf, "U+%04X ", static_cast<unsigned char>(record[i]) |
                                                         static_cast<unsigned char>(record[i + 1]) << 8);
        else
            std::snprintf(buf, sizeof buf, "%02X ", static_cast<unsigned char>(record[i]));
        out += buf;
    }
    out.pop_back();
    return out;
}

// One line per record that differs, for the failure message.
std::vector<std::string> TableDifferences(const QByteArray &got, const QByteArray &want, size_t limit)
{
    std::vector<std::string> out;
    qsizetype g = 0, w = 0;
    auto take = [](const QByteArray &t, qsizetype &at, int unit) {
        if (at >= t.size())
            return QByteArray("<end>");
        const int n = static_cast<unsigned char>(t[at]) * unit;
        const QByteArray r = t.mid(at, 1 + n);
        at += 1 + n;
        return r;
    };
    auto name = [](int index) {
        char buf[32];
        const int decodes = 0x80 * 0x101;
        if (index < decodes) {
            const int lead = 0x80 + index / 0x101, next = index % 0x101 - 1;
            if (next < 0)
                std::snprintf(buf, sizeof buf, "decode %02X", lead);
            else
                std::snprintf(buf, sizeof buf, "decode %02X %02X", lead, next);
        } else {
            std::snprintf(buf, sizeof buf, "encode U+%04X", index - decodes);
        }
        return std::string(buf);
    };
    const int records = 0x80 * 0x101 + 0x10000;
    for (int i = 0; i < records && out.size() < limit; ++i) {
        const int unit = i < 0x80 * 0x101 ? 2 : 1;
        const QByteArray a = take(got, g, unit), b = take(want, w, unit);
        if (a != b)
            out.push_back(name(i) + ": got " + Shown(a, unit) + ", Windows gives " + Shown(b, unit));
    }
    return out;
}

// This system's code page 936 against Windows' own conversion, recorded in
// data/cp936-windows.table (written under Wine with LUMENRA_WRITE_CODEC_TABLE=FILE).
TEST(Codec, EveryDoubleByteCodeAndEveryBmpCharacterConvertAsOnWindows)
{
    const QByteArray table = CodecTable();
    if (const QByteArray out = qgetenv("LUMENRA_WRITE_CODEC_TABLE"); !out.isEmpty()) {
        QFile f(QString::fromLocal8Bit(out));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(qCompress(table, 9));
    }
    QFile f(QStringLiteral(":/cp936-windows.table"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray windows = qUncompress(f.readAll());
    ASSERT_FALSE(windows.isEmpty());
    if (table != windows) {
        std::string list;
        for (const std::string &d : TableDifferences(table, windows, 20))
            list += "\n  " + d;
        ADD_FAILURE() << "the conversion differs from Windows'; the first differences:" << list;
    }
}

}  // namespace
}  // namespace lumenra::codec
