// The dialogs of a window given only message boxes: every question and input box is
// shown as a message and answered 否 or cancelled, a file choice is cancelled.
#include "app/unansweredquestions.h"
#include "../common/testsupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace lumenra::app {
namespace {

using lumenra::testing::RecordingMessages;

TEST(UnansweredQuestionsTest, NothingIsAnsweredYes)
{
    struct Row {
        const char *what;
        std::function<bool(Dialogs &)> answeredYes;  // true when the call said yes or gave a text
        QString shown;                               // "title|text" of the message; empty: none
    };
    const std::vector<Row> rows = {
        {"question, 是 preset",
         [](Dialogs &d) { return d.askYesNo(QStringLiteral("提示"), QStringLiteral("仍要写入吗？"), DefaultAnswer::Yes); },
         QStringLiteral("提示|仍要写入吗？")},
        {"choice with buttons of its own",
         [](Dialogs &d) {
             return d.askChoice(QStringLiteral("导入预览"), QStringLiteral("预览"), QStringLiteral("导入"),
                                QStringLiteral("取消"), DefaultAnswer::Yes);
         },
         QStringLiteral("导入预览|预览")},
        {"input box",
         [](Dialogs &d) {
             return d.input(QStringLiteral("输入数据号"), QStringLiteral("请输入一个数"), QStringLiteral("7")).has_value();
         },
         QStringLiteral("输入数据号|请输入一个数")},
        {"file choice",
         [](Dialogs &d) {
             return d.chooseSaveFile(QStringLiteral("另存为"), QStringLiteral("a.txt"), QString()).has_value();
         },
         QString()},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        RecordingMessages messages;
        UnansweredQuestions dialogs(messages);
        EXPECT_FALSE(row.answeredYes(dialogs));
        QStringList shown;
        for (const auto &m : messages.shown)
            shown << m.title + u'|' + m.text;
        EXPECT_EQ(shown, row.shown.isEmpty() ? QStringList() : QStringList{row.shown});
    }

    RecordingMessages messages;
    UnansweredQuestions dialogs(messages);
    dialogs.show(MessageIcon::Critical, QStringLiteral("Lumenra"), QStringLiteral("错误"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MessageIcon::Critical);
}

}  // namespace
}  // namespace lumenra::app
