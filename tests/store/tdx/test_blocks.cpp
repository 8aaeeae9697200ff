// The user blocks: blocknew.cfg and the block files.
#include "tdx_fixture.h"

namespace lumenra::store::tdx {
namespace {

// ---- user blocks ----

TEST_F(TdxTree, BlocksFromA290ByteListAndTheirCodes)
{
    QDir().mkpath(BlockFolder(program));
    QByteArray cfgBytes = EncodeBlockConfig({{QStringLiteral("我的板块"), QStringLiteral("WDBK")},
                                             {QStringLiteral("短线"), QStringLiteral("DX")}});
    // Two records of 120 bytes and these 50 make 290. The tail is less than a record and must not
    // turn into a third block.
    cfgBytes += QByteArray(50, 'z');
    ASSERT_EQ(cfgBytes.size(), 290);
    WriteBytes(BlockConfigPath(program), cfgBytes);
    const auto blocks = ReadBlockConfig(program);
    ASSERT_TRUE(blocks.ok());
    ASSERT_EQ(blocks.value.size(), 2u);
    EXPECT_EQ(blocks.value[0], (BlockRecord{QStringLiteral("我的板块"), QStringLiteral("WDBK")}));
    EXPECT_EQ(blocks.value[1], (BlockRecord{QStringLiteral("短线"), QStringLiteral("DX")}));
    // The name field takes the first 50 bytes of a record and the file name follows it, so WDBK
    // stands at offset 50.
    EXPECT_EQ(cfgBytes.mid(50, 4), QByteArray("WDBK"));

    const QString folder = BlockFolder(program) + QDir::separator();
    // The first character of a seven-character line is dropped: "1600000" gives 600000 and
    // "0000002" gives 000002. "000001" has only six characters and is skipped, as is the empty
    // line.
    WriteBytes(folder + QStringLiteral("WDBK.blk"), "1600000\r\n000001\r\n0000002\r\n\r\n");
    WriteBytes(folder + QStringLiteral("ZXG.blk"), "1600036\r\n");
    EXPECT_EQ(ReadBlockCodes(program, QStringLiteral("WDBK")).value,
              (QStringList{QStringLiteral("600000"), QStringLiteral("000002")}));
    // An empty block name reads ZXG.blk.
    EXPECT_EQ(ReadBlockCodes(program, QString()).value, QStringList{QStringLiteral("600036")});
    EXPECT_TRUE(ReadBlockCodes(program, QStringLiteral("DX")).value.isEmpty());  // no file
}

TEST(TdxBlocks, CodesWhateverTheLineEnds)
{
    // Block files edited outside TDX may end their lines with a bare LF; no code may
    // carry a line break or swallow its neighbours.
    const QStringList three{QStringLiteral("600000"), QStringLiteral("000001"), QStringLiteral("600036")};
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
    // Splitting at CR LF alone would make one long line of the bare LF and bare CR texts. Empty
    // lines, such as those between two breaks, give no code. In the last row "600000" is one
    // character short, so only 600036 is left.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(CodesOfBlockText(row.text), row.codes);
    }
}

TEST(TdxBlocks, FileNamesThatLeaveTheFolderAreRefused)
{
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
    // The name becomes part of a path, hence the refusal of separators, a drive colon and "..",
    // even inside a name. Device names are compared without regard to case, extension or trailing
    // blank, but as whole names: COM1 is refused, while COM, COM10 and CONCEPT pass.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(IsSafeBlockFileName(row.name), row.safe);
        if (!row.safe) {
            // The reader has to check the name itself, not rely on its caller. BadFormat shows
            // that the name was refused, whatever the folder holds.
            EXPECT_EQ(ReadBlockCodes(QStringLiteral("/tmp/"), row.name).status.code(), ErrorCode::BadFormat);
        }
    }
}

}  // namespace
}  // namespace lumenra::store::tdx
