#include "base/codec.h"
#include "testutil.h"

#include <gtest/gtest.h>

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
    struct Case {
        QByteArray bytes;
        qsizetype at;
        int expected;
    };
    const Case cases[] = {
        {kShuJuGbk, 0, 2},
        {kShuJuGbk, 2, 2},
        {kShuJuGbk, 3, 1},                  // lead byte at the very end
        {QByteArray("a\xCA\xFD"), 0, 1},
        {QByteArray("\x81\x40"), 0, 2},     // lowest trail byte
        {QByteArray("\x81\x7F"), 0, 1},     // 0x7F is never a trail byte
        {QByteArray("\x81\x30"), 0, 1},     // digit after a lead byte
        {QByteArray("\x80\x40"), 0, 1},     // 0x80 is a single byte
        {QByteArray("\xFF\x40"), 0, 1},     // 0xFF is no lead byte
        {QByteArray("\xFE\xFE"), 0, 2},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CharLengthAt(c.bytes, c.at), c.expected)
            << c.bytes.toHex().toStdString() << " at " << c.at;
}

TEST(Codec, IsAscii)
{
    EXPECT_TRUE(IsAscii(QByteArray()));
    EXPECT_TRUE(IsAscii(QByteArray("SH600000\t2019-09-09\t1.5\r\n\x7F")));
    EXPECT_FALSE(IsAscii(QByteArray("abc\x80")));
    EXPECT_FALSE(IsAscii(kShuJuGbk));
}

}  // namespace
}  // namespace lumenra::codec
