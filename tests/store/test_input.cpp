// Reading users' input files: encodings, line ends, separators, files that are no text,
// and the check that a file can be imported at all.
#include "store_fixture.h"

#include "store/inputcheck.h"
#include "store/inputtext.h"

namespace lumenra::store::testing {
namespace {

// Turns raw bytes into temporary files and checks what the reader makes of them: one form with
// TABs between fields and CR LF between lines, or a refusal with its reason. Both tests walk a
// table whose rows carry an InputKind, because the fields a line must have depend on the kind.
// LoadInput is compared on the converted bytes and on whether they are UTF-8, CheckInputFile on
// the reason it gives.
QByteArray Utf16(const QString &text, bool bigEndian)
{
    QByteArray out(bigEndian ? "\xFE\xFF" : "\xFF\xFE", 2);
    // Goes by UTF-16 code units, so a character beyond the basic plane comes out as its surrogate
    // pair, with the bytes swapped within each unit. For example 浦, U+6D66, becomes 66 6D in
    // little-endian and 6D 66 in big-endian order.
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        out.append(bigEndian ? hi : lo).append(bigEndian ? lo : hi);
    }
    return out;
}

class InputTest : public StoreTest {
protected:
    QString file(const QByteArray &bytes)
    {
        // Counting up gives each call its own file, in1.txt, in2.txt and so on, so no row can read
        // the bytes of an earlier one.
        const QString path = tmp.path() + QStringLiteral("/in%1.txt").arg(++n_);
        WriteBytes(path, bytes);
        return path;
    }
    int n_ = 0;
};

TEST_F(InputTest, EveryFormIsReadIntoTabsAndCrLf)
{
    // The two Chinese characters make the encodings differ; a text of ASCII alone would have the
    // same bytes in GBK and UTF-8.
    const QString utf8Text = QStringLiteral("SH600000\t浦发\r\n");
    struct Row {
        const char *what;
        InputKind kind;
        QByteArray bytes;
        QByteArray text;  // as the importers parse it
        // False for GBK and also for plain ASCII, although ASCII is valid UTF-8. True for UTF-16
        // input, which is converted to UTF-8.
        bool utf8;
    };
    // Long texts, so that the line ends lie at every offset of the blocks they are counted in.
    QByteArray crlfLines, lfLines, oneLoneLf;
    // The number grows from one to four digits, so the lines are 12 to 15 bytes long with their CR
    // LF and the line ends shift against any fixed block size.
    for (int i = 0; i < 3000; ++i) {
        const QByteArray line = "SH600000\t" + QByteArray::number(i);
        crlfLines += line + "\r\n";
        lfLines += line + "\n";
    }
    oneLoneLf = crlfLines;
    // Taking off the last CR LF and adding a lone LF leaves 2,999 proper line ends and a single
    // wrong one, close to the end. A reader that judged by the first lines would miss it.
    oneLoneLf.chop(2);
    oneLoneLf += "\nx\t1";
    // The only bytes above ASCII stand in the last line, so the encoding cannot be settled from
    // the start of the file.
    QByteArray highLate = crlfLines + Gbk(QStringLiteral("SH600000\t浦发"));
    // A file counts as CSV only if it has no TAB and its lines have enough fields for the kind: a
    // series needs three, so "SH600000,5" stays as it is. Quotes protect a comma, doubled quotes
    // become one, and a line end inside quotes becomes a blank, since it would otherwise split the
    // record.
    const Row rows[] = {
        {"a long CR LF file stays as it is", InputKind::String, crlfLines, crlfLines, false},
        {"a long LF file", InputKind::String, lfLines, crlfLines, false},
        {"one lone LF at the end of a long CR LF file", InputKind::String, oneLoneLf, crlfLines + "x\t1", false},
        {"GBK after many ASCII lines is no UTF-8", InputKind::String, highLate, highLate, false},
        {"GBK with CR LF and TABs stays as it is", InputKind::String, Gbk(utf8Text), Gbk(utf8Text), false},
        {"UTF-8 with its mark", InputKind::String, "\xEF\xBB\xBF" + utf8Text.toUtf8(), utf8Text.toUtf8(), true},
        {"UTF-8 without mark (Notepad)", InputKind::String, utf8Text.toUtf8(), utf8Text.toUtf8(), true},
        {"UTF-16 LE with mark (Excel's Unicode text)", InputKind::String, Utf16(utf8Text, false), utf8Text.toUtf8(), true},
        {"UTF-16 BE with mark", InputKind::String, Utf16(utf8Text, true), utf8Text.toUtf8(), true},
        {"LF line ends", InputKind::Unrelated, "2024-01-05\t1\n2024-01-06\t2\n", "2024-01-05\t1\r\n2024-01-06\t2\r\n", false},
        {"lone CR line ends", InputKind::Unrelated, "2024-01-05\t1\r2024-01-06\t2", "2024-01-05\t1\r\n2024-01-06\t2", false},
        {"mixed line ends", InputKind::Unrelated, "a\tb\r\nc\td\ne\tf\r", "a\tb\r\nc\td\r\ne\tf\r\n", false},
        {"CSV as Excel saves it", InputKind::Series, "SH600000,2024-01-05,\"1,234.5\"\r\nSZ000001,2024-01-05,\"say \"\"x\"\"\"\r\n",
         "SH600000\t2024-01-05\t1,234.5\r\nSZ000001\t2024-01-05\tsay \"x\"\r\n", false},
        {"CSV with a quoted line end", InputKind::String, "SH600000,\"a\r\nb\"\r\n", "SH600000\ta b\r\n", false},
        {"commas but too few fields for the kind stay as they are", InputKind::Series, "SH600000,5\r\n",
         "SH600000,5\r\n", false},
        {"a file with a TAB is never CSV", InputKind::String, "SH600000\ta,b\r\nSZ000001,c\r\n",
         "SH600000\ta,b\r\nSZ000001,c\r\n", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        auto in = detail::LoadInput(file(row.bytes), row.kind);
        // Ends the test here, because a failed load has no value to compare. The EXPECT lines
        // below let the later rows run on.
        ASSERT_TRUE(in.ok()) << in.status.message().toStdString();
        EXPECT_EQ(in.value.text().toByteArray(), row.text);
        EXPECT_EQ(in.value.utf8(), row.utf8);
    }
}

TEST_F(InputTest, CheckSaysWhyAFileCannotBeImported)
{
    const QString notText = detail::NotTextFileText();
    struct Row {
        const char *what;
        InputKind kind;
        QByteArray bytes;
        QString reason;  // empty: can be imported
    };
    // The rows with NUL bytes pass their length, as a plain literal would end at the first NUL.
    // Codes without a prefix are refused because the series import drops the first two characters
    // of a code whatever they are, so 600000 would be taken as 0000.
    const Row rows[] = {
        {"a good series file", InputKind::Series, "SH600000\t2024-01-05\t1\r\n", {}},
        {"the suffix form and a header", InputKind::Series,
         Gbk(QStringLiteral("代码\t日期\t数值\r\n600000.SH\t2024-01-05\t1\r\n")), {}},
        {"a CSV string file", InputKind::String, "SH600000,text\r\n", {}},
        {"an unrelated file with LF", InputKind::Unrelated, "2024-01-05\t1\n", {}},
        {"empty", InputKind::Series, "", QStringLiteral("文件是空的")},
        {"only a UTF-8 mark", InputKind::String, "\xEF\xBB\xBF", QStringLiteral("文件是空的")},
        {"an .xlsx (zip)", InputKind::String, QByteArray("PK\x03\x04\x14\x00\x06\x00", 8), notText},
        {"an .xls (OLE)", InputKind::Series, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\x00", 9), notText},
        {"NUL bytes", InputKind::Unrelated, QByteArray("2024-01-05\t1\x00\x00", 14), notText},
        {"codes without prefix", InputKind::Series, "600000\t2024-01-05\t1\r\n1\t2024-01-05\t2\r\n",
         QStringLiteral("内容格式不对")},
        {"values that are no numbers", InputKind::Unrelated, "2024-01-05\t--\r\n2024-01-06\tN/A\r\n",
         QStringLiteral("内容格式不对")},
        {"space-separated", InputKind::Series, "SH600000 2024-01-05 1\r\n", QStringLiteral("内容格式不对")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Status st = CheckInputFile(row.kind, file(row.bytes));
        // An empty reason marks a file that must pass. For the others the exact reason is
        // compared, so a refusal on wrong grounds fails too.
        if (row.reason.isEmpty()) {
            EXPECT_TRUE(st.ok()) << st.detail().toStdString();
        } else {
            EXPECT_FALSE(st.ok());
            EXPECT_EQ(st.detail(), row.reason);
        }
    }
}

}  // namespace
}  // namespace lumenra::store::testing
