// The windows' dialogs as Qt shows them: title, text, icon and buttons, which button
// Enter and Escape take, where an input box stands, and what each answer returns.
#include "app/widgets/dialogs.h"
#include "../../common/testsupport.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace lumenra::app {
namespace {

// Stands for an empty optional from an input box, so that a cancelled input and a typed text can
// be compared in the same answer column. It must differ from every text a row types or presets.
const QString kCancelled = QStringLiteral("<cancelled>");

// Brings a yes/no answer into the same text form as the other dialogs' answers.
QString YesNo(bool yes) { return yes ? QStringLiteral("yes") : QStringLiteral("no"); }

// One call, what must be on screen while its dialog is open, and the key that ends it. The rows
// below fill it by position, so the order of the members matters. Members meant for the other kind
// of dialog are left empty or NoIcon and are not compared.
struct DialogRow {
    const char *what;
    std::function<QString(QtDialogs &)> call;  // the dialog's answer as text
    QString title;
    QString text;             // the message, or the input box's prompt
    QMessageBox::Icon icon;   // message boxes
    QStringList buttons;      // message boxes: the buttons' texts; empty: one button of Qt's own
    QString defaultButton;    // message boxes: the button Enter takes; empty: none checked
    QString preset;           // input boxes: the text it starts with
    std::optional<QPoint> at; // input boxes: where its window stands
    QString typed;            // input boxes: typed over the preset; null: nothing typed
    Qt::Key key;              // the key that answers
    QString answer;
};

// Runs from the timer while the box is open. A failed ASSERT returns from this function only: the
// handler still sends the key, so the box is closed after a failed check too.
void CheckMessageBox(const DialogRow &row, const QMessageBox &box)
{
    EXPECT_EQ(box.windowTitle(), row.title);
    EXPECT_EQ(box.text(), row.text);
    EXPECT_EQ(box.icon(), row.icon);
    QStringList texts;
    for (const QAbstractButton *b : box.buttons())
        texts << b->text();
    // The text of Qt's own button can change with platform and translation, so for such a box only
    // the number of buttons is checked.
    if (row.buttons.isEmpty())
        EXPECT_EQ(texts.size(), 1) << texts.join(u'|').toStdString();
    else
        EXPECT_EQ(texts, row.buttons);
    if (!row.defaultButton.isEmpty()) {
        // A box without a default button returns null here, so the check must stop before its text
        // is read.
        ASSERT_NE(box.defaultButton(), nullptr);
        EXPECT_EQ(box.defaultButton()->text(), row.defaultButton);
    }
}

void CheckInputDialog(const DialogRow &row, QInputDialog &dialog)
{
    EXPECT_EQ(dialog.windowTitle(), row.title);
    EXPECT_EQ(dialog.labelText(), row.text);
    // The preset has to be read before the typing below replaces it.
    EXPECT_EQ(dialog.textValue(), row.preset);
    // Without a requested place the position is left to Qt and the window system, so there is
    // nothing fixed to compare.
    if (row.at) {
        EXPECT_EQ(dialog.pos(), *row.at);
    }
    // Null, not merely empty, means that nothing is typed: the {} in a row gives a null string and
    // leaves the preset alone.
    if (!row.typed.isNull()) {
        auto *edit = dialog.findChild<QLineEdit *>();
        ASSERT_NE(edit, nullptr);
        // With the whole preset selected the first key replaces it: "abc" becomes "needle", not
        // "abcneedle".
        edit->selectAll();
        QTest::keyClicks(edit, row.typed);
    }
}

// Each row opens a real modal dialog. The call blocks until the dialog closes, so the checks and
// the answering key come from a timer that fires inside the dialog's own event loop; only then is
// the returned answer compared.
TEST(QtDialogsTest, ShowsAndAnswersEachDialog)
{
    // Questions preset to 是 appear with Enter and with Escape: the first must give yes and the
    // second no, which shows that Escape does not simply take the default button.
    const std::vector<DialogRow> rows = {
        {"question, 是 preset: Enter takes 是",
         [](QtDialogs &d) { return YesNo(d.askYesNo(QStringLiteral("提示"), QStringLiteral("仍要写入吗？"), DefaultAnswer::Yes)); },
         QStringLiteral("提示"), QStringLiteral("仍要写入吗？"), QMessageBox::Question,
         {QStringLiteral("是"), QStringLiteral("否")}, QStringLiteral("是"), {}, {}, {}, Qt::Key_Return,
         QStringLiteral("yes")},
        {"question, 否 preset: Enter takes 否",
         [](QtDialogs &d) { return YesNo(d.askYesNo(QStringLiteral("提示"), QStringLiteral("撤销吗？"), DefaultAnswer::No)); },
         QStringLiteral("提示"), QStringLiteral("撤销吗？"), QMessageBox::Question,
         {QStringLiteral("是"), QStringLiteral("否")}, QStringLiteral("否"), {}, {}, {}, Qt::Key_Return,
         QStringLiteral("no")},
        {"question, 是 preset: Escape answers 否",
         [](QtDialogs &d) { return YesNo(d.askYesNo(QStringLiteral("提示"), QStringLiteral("替换吗？"), DefaultAnswer::Yes)); },
         QStringLiteral("提示"), QStringLiteral("替换吗？"), QMessageBox::Question,
         {QStringLiteral("是"), QStringLiteral("否")}, QStringLiteral("是"), {}, {}, {}, Qt::Key_Escape,
         QStringLiteral("no")},
        {"choice with buttons of its own: Enter takes the first",
         [](QtDialogs &d) {
             return YesNo(d.askChoice(QStringLiteral("导入预览"), QStringLiteral("预览"), QStringLiteral("导入"),
                                      QStringLiteral("取消"), DefaultAnswer::Yes));
         },
         QStringLiteral("导入预览"), QStringLiteral("预览"), QMessageBox::Question,
         {QStringLiteral("导入"), QStringLiteral("取消")}, QStringLiteral("导入"), {}, {}, {}, Qt::Key_Return,
         QStringLiteral("yes")},
        {"choice: Escape takes the second",
         [](QtDialogs &d) {
             return YesNo(d.askChoice(QStringLiteral("导入预览"), QStringLiteral("预览"), QStringLiteral("导入"),
                                      QStringLiteral("取消"), DefaultAnswer::Yes));
         },
         QStringLiteral("导入预览"), QStringLiteral("预览"), QMessageBox::Question,
         {QStringLiteral("导入"), QStringLiteral("取消")}, QStringLiteral("导入"), {}, {}, {}, Qt::Key_Escape,
         QStringLiteral("no")},
        {"plain message",
         [](QtDialogs &d) {
             // The fixed word returned after this call only shows that the call came back once the
             // key had closed the message.
             d.show(MessageIcon::None, QStringLiteral("提示"), QStringLiteral("没有数据可以更新"));
             return QStringLiteral("shown");
         },
         QStringLiteral("提示"), QStringLiteral("没有数据可以更新"), QMessageBox::NoIcon, {}, {}, {}, {}, {},
         Qt::Key_Escape, QStringLiteral("shown")},
        {"warning",
         [](QtDialogs &d) {
             d.show(MessageIcon::Warning, QStringLiteral("提示"), QStringLiteral("未写入"));
             return QStringLiteral("shown");
         },
         QStringLiteral("提示"), QStringLiteral("未写入"), QMessageBox::Warning, {}, {}, {}, {}, {}, Qt::Key_Escape,
         QStringLiteral("shown")},
        {"error",
         [](QtDialogs &d) {
             d.show(MessageIcon::Critical, QStringLiteral("Lumenra"), QStringLiteral("输入数字不是有效的十六进制数字"));
             return QStringLiteral("shown");
         },
         QStringLiteral("Lumenra"), QStringLiteral("输入数字不是有效的十六进制数字"), QMessageBox::Critical, {}, {}, {},
         {}, {}, Qt::Key_Escape, QStringLiteral("shown")},
        {"input box: what is typed over the preset, on Enter",
         [](QtDialogs &d) {
             return d.input(QStringLiteral("查找内容"), QStringLiteral("请输入要查找的字词"), QStringLiteral("abc"))
                 .value_or(kCancelled);
         },
         QStringLiteral("查找内容"), QStringLiteral("请输入要查找的字词"), QMessageBox::NoIcon, {}, {},
         QStringLiteral("abc"), {}, QStringLiteral("needle"), Qt::Key_Return, QStringLiteral("needle")},
        {"input box at a place on the screen: Escape cancels",
         [](QtDialogs &d) {
             // The 8 is typed before Escape, so returning the edited text on cancel would give "8"
             // and fail the row.
             return d.input(QStringLiteral("输入数据号"), QStringLiteral("请输入一个数"), QStringLiteral("7"),
                            QPoint(40, 50))
                 .value_or(kCancelled);
         },
         QStringLiteral("输入数据号"), QStringLiteral("请输入一个数"), QMessageBox::NoIcon, {}, {}, QStringLiteral("7"),
         QPoint(40, 50), QStringLiteral("8"), Qt::Key_Escape, kCancelled},
        {"input box at a place: the preset kept on Enter",
         [](QtDialogs &d) {
             return d.input(QStringLiteral("输入数据号"), QStringLiteral("请输入一个数"), QStringLiteral("7"),
                            QPoint(40, 50))
                 .value_or(kCancelled);
         },
         QStringLiteral("输入数据号"), QStringLiteral("请输入一个数"), QMessageBox::NoIcon, {}, {}, QStringLiteral("7"),
         QPoint(40, 50), {}, Qt::Key_Return, QStringLiteral("7")},
    };
    for (const DialogRow &row : rows) {
        SCOPED_TRACE(row.what);
        // Catches a call that returns without opening a dialog: an answer such as "no" or "shown"
        // could match even then.
        bool seen = false;
        // The dialog runs its own event loop: the timer finds it there, checks it and
        // answers it with the row's key. One that a key did not close is rejected, so
        // that a fault fails the row instead of blocking the test.
        QTimer timer;
        // The timer repeats, because the dialog may not be up yet at the first tick; ticks that
        // find no visible modal dialog do nothing.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (dialog == nullptr || !dialog->isVisible())
                return;
            // Stopped before the checks, so that the dialog is handled once even if events are
            // processed while keys are sent.
            timer.stop();
            seen = true;
            QWidget *keyTarget = dialog;
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                CheckMessageBox(row, *box);
            } else if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
                CheckInputDialog(row, *input);
                // Test keys go straight to the widget named, not to the one with focus. The line
                // edit gets the key, as it would from a user typing there.
                if (auto *edit = input->findChild<QLineEdit *>())
                    keyTarget = edit;
            } else {
                ADD_FAILURE() << "an unexpected dialog: " << dialog->metaObject()->className();
            }
            // Comes after the checks, since it is meant to close the dialog they read.
            QTest::keyClick(keyTarget, row.key);
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the key did not close the dialog";
                dialog->reject();
            }
        });
        // Must run before the call, which does not return while the dialog is open.
        timer.start();
        QtDialogs dialogs;
        const QString answer = row.call(dialogs);
        EXPECT_TRUE(seen);
        EXPECT_EQ(answer, row.answer);
    }
}

}  // namespace
}  // namespace lumenra::app
