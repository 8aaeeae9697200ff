// The installation-root check that runs before anything is written under a root.
#include "store/roots.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace lumenra::store {
namespace {

// Checks how a typed installation root is cleaned and then judged. The check looks on disk for the
// folder that marks an installation, USERDATA or T0002, and in the path itself for a root chosen
// too deep, inside that folder. The verdict and the probable root travel together in a RootCheck,
// from which the messages to the user are built.
TEST(RootTextTest, SurroundingQuotesAndBlanksGo)
{
    // Outer blanks go first, then a matching pair of quotes; the blank inside "Program Files"
    // stays. The ideographic space U+3000 counts as a blank too.
    struct Row {
        const char *typed;
        const char *clean;
    } rows[] = {
        {"D:\\dzh", "D:\\dzh"},
        {"  D:\\dzh  ", "D:\\dzh"},
        {"\"D:\\大智慧\"", "D:\\大智慧"},
        {" \"D:\\Program Files\\dzh\" ", "D:\\Program Files\\dzh"},
        {"'D:\\dzh'", "D:\\dzh"},
        {"\"D:\\dzh", "\"D:\\dzh"},  // one quote alone is part of the text
        {"\t\u3000D:\\dzh\u3000", "D:\\dzh"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(CleanRootText(QString::fromUtf8(r.typed)), QString::fromUtf8(r.clean)) << r.typed;
}

TEST(RootCheckTest, DzhVerdicts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString installed = dir.path() + QStringLiteral("/dzh");
    ASSERT_TRUE(QDir().mkpath(installed + QStringLiteral("/USERDATA/SelfData")));
    // A folder that exists but holds no USERDATA must get the same verdict as one that is missing.
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/empty")));

    using V = RootCheck::Verdict;
    // The root to suggest is set only for InsideStore. That verdict follows from the words of the
    // path in any letter case, so D:\USERDATA need not exist. Its suggestion keeps the backslash,
    // since D: alone means the current folder of that drive.
    struct Row {
        QString root;
        V verdict;
        QString probably;
    } rows[] = {
        {installed, V::Installation, {}},
        {QLatin1Char('"') + installed + QLatin1Char('"'), V::Installation, {}},
        {installed + QStringLiteral("\\"), V::Installation, {}},
        {dir.path() + QStringLiteral("/empty"), V::NotInstallation, {}},
        {dir.path() + QStringLiteral("/missing"), V::NotInstallation, {}},
        {QString(), V::NotInstallation, {}},
        {installed + QStringLiteral("/USERDATA"), V::InsideStore, installed},
        {installed + QStringLiteral("\\USERDATA\\SelfData\\"), V::InsideStore, installed},
        {installed + QStringLiteral("\\userdata\\selfdata"), V::InsideStore, installed},
        {QStringLiteral("D:\\USERDATA"), V::InsideStore, QStringLiteral("D:\\")},
    };
    for (const Row &r : rows) {
        const RootCheck c = CheckDzhRoot(r.root);
        EXPECT_EQ(c.verdict, r.verdict) << r.root.toStdString();
        EXPECT_EQ(c.probably, r.probably) << r.root.toStdString();
        EXPECT_EQ(c.ok(), r.verdict == V::Installation);
        // The problem text is empty exactly when the check passes, so either can be used to
        // decide.
        EXPECT_EQ(DzhRootProblem(c).isEmpty(), c.ok());
    }
}

TEST(RootCheckTest, MessagesNameTheRootAndWhatItProbablyIs)
{
    RootCheck none = CheckDzhRoot(QStringLiteral("/nonexistent/dzh"));
    // Only the end is compared, because the root itself stands before it.
    EXPECT_TRUE(DzhRootQuestion(none).endsWith(
        QStringLiteral(" 下没有 USERDATA 文件夹，看起来不是大智慧的安装目录。仍要导入吗？")));
    // The path is cut before USERDATA, not merely one level up, so two levels too deep still leads
    // to D:\dzh.
    RootCheck inside = CheckDzhRoot(QStringLiteral("D:\\dzh\\USERDATA\\SelfData"));
    const QString problem = DzhRootProblem(inside);
    EXPECT_TRUE(problem.contains(QStringLiteral("USERDATA 文件夹"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QStringLiteral("大智慧根目录应是 D:")));
    RootCheck tdx = CheckTdxRoot(QStringLiteral("C:\\new_tdx\\T0002"));
    EXPECT_EQ(tdx.verdict, RootCheck::Verdict::InsideStore);
    EXPECT_EQ(tdx.probably, QStringLiteral("C:\\new_tdx"));
    EXPECT_TRUE(TdxRootProblem(tdx).contains(QStringLiteral("通达信")));
}

TEST(RootCheckTest, TdxRootHoldsT0002)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The same folder fails first and passes once T0002 is made in it, so the check has to look at
    // the disk on each call.
    EXPECT_FALSE(CheckTdxRoot(dir.path()).ok());
    ASSERT_TRUE(QDir().mkpath(dir.path() + QStringLiteral("/T0002")));
    EXPECT_TRUE(CheckTdxRoot(dir.path()).ok());
}

}  // namespace
}  // namespace lumenra::store
