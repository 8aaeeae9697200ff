// The rule files the rule wizard lists below plug\.
#include "collectuitest.h"

namespace lumenra::app {
namespace {

TEST(RuleFiles, DepthIsLimited)
{
    QTemporaryDir dir;
    QString path = dir.path();
    for (int i = 0; i < 4; ++i) {
        path += QStringLiteral("/d%1").arg(i);
        QDir().mkpath(path);
        QFile f(path + QStringLiteral("/r.qov"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(ListRuleFiles(dir.path(), 2), (QStringList{QStringLiteral("d0/r"), QStringLiteral("d0/d1/r")}));
}

}  // namespace
}  // namespace lumenra::app
