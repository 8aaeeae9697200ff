// Paths of the TDX files and the small file operations the tools share.
#include "tdx_fixture.h"

namespace lumenra::store::tdx {
namespace {

// ---- paths ----

TEST(TdxPaths, SignalFileNames)
{
    const QString s = QString(QDir::separator());
    const QString base = QStringLiteral("R") + s + QStringLiteral("T0002") + s + QStringLiteral("signals") + s;
    // The number arrives as text, so the 099 row shows that a leading zero is dropped and both
    // spellings reach the one folder signals_user_99. The digit before the underscore depends on
    // the code: 600000 and 510050 give 1, 300322 and 500000 give 0, so a leading 5 alone does not
    // settle it.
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
    // Each pair of separators shrinks to one in a single pass, so three in a row leave two, not
    // one. The pair that opens a network path has to stay, because without it the path no longer
    // names a server.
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

TEST_F(TdxTree, MoveAsideReplacesTheSetAsideFile)
{
    EXPECT_EQ(MoveAside(root + QStringLiteral("/none"), program).code(), ErrorCode::NotFound);
    // The set-aside path is derived from program alone, not from the file being moved, so a later
    // move lands on the same name and takes the place of what lay there.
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
    // Positions count from 1. "XY" at 3 overwrites the "c" and extends the file by one byte, while
    // "ab" stays because the file is not truncated.
    EXPECT_TRUE(PutBytesAt(file, "abc", 1).ok());
    EXPECT_TRUE(PutBytesAt(file, "XY", 3).ok());
    EXPECT_EQ(ReadBytes(file), QByteArray("abXY"));
    // A missing folder is not created on the way; the write fails.
    EXPECT_FALSE(PutBytesAt(root + QStringLiteral("/missing/p.dat"), "a", 1).ok());
}

}  // namespace
}  // namespace lumenra::store::tdx
