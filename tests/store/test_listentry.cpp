// The list entry "name|path" and the data name of a path.
#include "store_fixture.h"

#include "store/importrun.h"
#include "store/listentry.h"

using namespace lumenra;
using namespace lumenra::store;
using namespace lumenra::store::testing;

// Covers the text form "name|path" and the data name that ties its two halves together. A bar may
// occur in the name as well as in the path, so the right cut is the one where the base name of
// what follows equals what stands before it. ForFile names an entry by that same base name, which
// is why an entry it made survives text() and Parse unchanged.
TEST(ListEntryTest, ParseFindsThePathWhoseBaseNameIsTheName)
{
    struct Row {
        const char *what;
        QString text, name, path;
    };
    // In "a|b|/home/u/a|b.txt" the first cut gives the name a, but the rest has the base name a|b;
    // the second cut makes both sides a|b and wins. In "a|b|c" neither cut matches, so the first
    // bar is used.
    const Row rows[] = {
        {"name and path", QStringLiteral("a|C:\\x\\a.txt"), QStringLiteral("a"), QStringLiteral("C:\\x\\a.txt")},
        {"name with dots", QStringLiteral("数据|D:\\数据\\数据.2019.txt"), QStringLiteral("数据"),
         QStringLiteral("D:\\数据\\数据.2019.txt")},
        {"bar in the file name", QStringLiteral("a|b|/home/u/a|b.txt"), QStringLiteral("a|b"), QStringLiteral("/home/u/a|b.txt")},
        {"bar in a folder name", QStringLiteral("c|/tmp/x|y/c.txt"), QStringLiteral("c"), QStringLiteral("/tmp/x|y/c.txt")},
        {"no matching cut: the first bar", QStringLiteral("a|b|c"), QStringLiteral("a"), QStringLiteral("b|c")},
        {"no bar: all name, no path", QStringLiteral("no bar"), QStringLiteral("no bar"), QString()},
        {"empty name", QStringLiteral("|C:\\x.txt"), QString(), QStringLiteral("C:\\x.txt")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const ListEntry e = ListEntry::Parse(row.text);
        EXPECT_EQ(e.name, row.name);
        EXPECT_EQ(e.path, row.path);
        // The text is only compared when it held a bar, as the row without one has no path to
        // write back.
        if (row.text.contains(QLatin1Char('|'))) {
            EXPECT_EQ(e.text(), row.text);
        }
    }
    // A file's entry is named by the file name up to its first dot.
    const QString file = QStringLiteral("D:\\数据\\数据.2019.txt");
    EXPECT_EQ(ListEntry::ForFile(file).text(), QStringLiteral("数据|") + file);
    EXPECT_EQ(ListEntry::Parse(ListEntry::ForFile(file).text()).path, file);
    // Without a dot the whole last part of the path is the name.
    EXPECT_EQ(BaseName(QStringLiteral("D:\\数据\\数据")), QStringLiteral("数据"));
}

// The data name is the file name up to its first ".", whichever separator the path
// uses: Windows paths from Qt (temporary folders, file dialogs, drops) use "/".
TEST(ListEntryTest, DataNameFromPathsWithEitherSeparator)
{
    struct Row {
        const char *what;
        QString path, name;
    };
    // Whichever separator comes last ends the folder part, and only then is the first dot looked
    // for; otherwise v1.2 in a folder name would cut the path short. The colon after a drive
    // letter ends the folder part on Windows only, elsewhere it is an ordinary character.
    const Row rows[] = {
        {"backslashes", QStringLiteral("D:\\数据\\数据.2019.txt"), QStringLiteral("数据")},
        {"slashes, as Qt writes Windows paths", QStringLiteral("C:/Users/张三/AppData/Local/Temp/市盈率.txt"),
         QStringLiteral("市盈率")},
        {"mixed, slash last", QStringLiteral("D:\\数据/沪深300.txt"), QStringLiteral("沪深300")},
        {"mixed, backslash last", QStringLiteral("D:/数据\\沪深300.txt"), QStringLiteral("沪深300")},
        {"dot in a folder name", QStringLiteral("D:/v1.2/行情"), QStringLiteral("行情")},
        {"bare file name", QStringLiteral("市场情绪.txt"), QStringLiteral("市场情绪")},
#ifdef Q_OS_WIN
        {"drive-relative", QStringLiteral("D:市盈率.txt"), QStringLiteral("市盈率")},
#else
        {"colon in a file name", QStringLiteral("D:市盈率.txt"), QStringLiteral("D:市盈率")},
#endif
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(BaseName(row.path), row.name);
        // Both ways must give the same name, or Parse could not find the cut in an entry's text.
        EXPECT_EQ(ListEntry::ForFile(row.path).name, row.name);
    }
}
