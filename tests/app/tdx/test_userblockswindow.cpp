// The user blocks window (Form4): the TDX installation's blocks and their codes.
#include "tdxtest.h"

namespace lumenra::app {
namespace {

// The block window gets the program folder as its root, so its block files live under prog_ and
// not under tdx_. SetUp() does not make this folder; a test that needs it does so itself, and its
// absence is a case of its own.
class Form4Test : public TdxWindowTest {
protected:
    QString blockFolder() const { return prog_.path() + QStringLiteral("/T0002/blocknew/"); }
};

TEST_F(Form4Test, LayoutAndCaptions)
{
    UserBlocksWindow form(prog(), dialogs_);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Form4"));
    struct Row {
        const char *name;
        QRect geometry;
        QString caption;
    } rows[] = {
        {"Label3", QRect(0, 0, 121, 16), QStringLiteral("用户板块")},
        {"List1", QRect(0, 16, 121, 208), QString()},
        {"Label1", QRect(144, 0, 81, 16), QStringLiteral("板块中已有票")},
        {"List3", QRect(136, 16, 81, 208), QString()},
        {"Label2", QRect(232, 0, 120, 16), QStringLiteral("新添加票(当前页)")},
        {"List4", QRect(232, 16, 89, 172), QString()},
        {"jcbutton1", QRect(232, 192, 89, 33), QStringLiteral("全部加入")},
        {"Label4", QRect(0, 232, 458, 16), QStringLiteral("如果你的通达信打开了“自定义板块存入内存” 功能 ")},
        {"Label5", QRect(0, 256, 190, 16), QStringLiteral("可以取消该功能或重新登录 通达信")},
        {"Check1", QRect(192, 256, 145, 17), QStringLiteral("未取消缓存自定义板块")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        auto *w = child<QWidget>(form, QString::fromLatin1(row.name));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), row.geometry);
        // The casts sort out which rows have a caption to compare: labels and buttons, with Check1
        // among the buttons because QCheckBox is a QAbstractButton. The lists pass by both, so
        // their empty captions are not checked.
        if (auto *l = qobject_cast<QLabel *>(w)) {
            EXPECT_EQ(l->text(), row.caption);
        }
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            EXPECT_EQ(b->text(), row.caption);
        }
    }
    // isVisibleTo() tells whether List2 would be seen once the form is shown. The form is not
    // shown here, so isVisible() would be false for every control and prove nothing.
    EXPECT_FALSE(child<QListWidget>(form, QStringLiteral("List2"))->isVisibleTo(&form));
}

TEST_F(Form4Test, WithoutTheBlockFolderOnlyTheOwnBlockIsListed)
{
    UserBlocksWindow form(prog(), dialogs_);
    EXPECT_EQ(items(child<QListWidget>(form, QStringLiteral("List1"))), QStringList{QStringLiteral("自选股")});
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("Lumenra"));
    EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("程序未放在通达信根目录，将无法写入板块中"));

    QDir().mkpath(blockFolder());
    UserBlocksWindow again(prog(), dialogs_);
    // The second window adds a second message. With the folder there but no blocknew.cfg in it,
    // the text no longer complains about the program's location but says that no blocks were
    // created.
    ASSERT_EQ(dialogs_.shown.size(), 2u);
    EXPECT_EQ(dialogs_.shown[1].text, QStringLiteral("通达信未创建用户板块，当前仅能添加进自选股"));
}

// List1 shows the block names and the hidden List2 the file names at the same rows, so the two
// must stay in step. Choosing a row in List1 fills List3 with the codes from that block's file.
TEST_F(Form4Test, BlocksAndTheirCodesAndTheCacheSetting)
{
    QDir().mkpath(blockFolder());
    QByteArray cfg = EncodeBlockConfig({{QStringLiteral("我的板块"), QStringLiteral("WDBK")},
                                        {QStringLiteral("越界"), QStringLiteral("..\\..\\secret")}});
    // An entry takes 120 bytes, so 290 bytes are two entries and 50 bytes over.
    cfg += QByteArray(50, 'z');  // 290 bytes: the short tail is no block
    WriteBytes(blockFolder() + QStringLiteral("blocknew.cfg"), cfg);
    // A code line has seven characters, and the first is dropped for display: 1600000 shows as
    // 600000 and 0000001 as 000001.
    WriteBytes(blockFolder() + QStringLiteral("ZXG.blk"), "1600000\r\n0000001\r\n");
    WriteBytes(blockFolder() + QStringLiteral("WDBK.blk"), "1600036\r\n000002\r\n\r\n");
    // This is where the third block's name leads from the block folder, as two levels up is the
    // program folder. The file exists and holds a well-formed line, so an empty List3 further down
    // shows that the name was refused, not that there was nothing to read.
    WriteBytes(prog_.path() + QStringLiteral("/secret.blk"), "1999999\r\n");
    ASSERT_TRUE(IniWrite(prog() + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("板块刷新"),
                         QStringLiteral("1")));

    UserBlocksWindow form(prog(), dialogs_);
    EXPECT_TRUE(dialogs_.shown.empty());
    auto *list1 = child<QListWidget>(form, QStringLiteral("List1"));
    auto *list3 = child<QListWidget>(form, QStringLiteral("List3"));
    EXPECT_EQ(items(list1), (QStringList{QStringLiteral("自选股"), QStringLiteral("我的板块"), QStringLiteral("越界")}));
    EXPECT_EQ(items(child<QListWidget>(form, QStringLiteral("List2"))),
              (QStringList{QString(), QStringLiteral("WDBK"), QStringLiteral("..\\..\\secret")}));

    list1->setCurrentRow(0);  // 自选股 reads ZXG.blk
    EXPECT_EQ(items(list3), (QStringList{QStringLiteral("600000"), QStringLiteral("000001")}));
    list1->setCurrentRow(1);  // a six-character line is skipped
    EXPECT_EQ(items(list3), QStringList{QStringLiteral("600036")});
    list1->setCurrentRow(2);  // a file name leaving the block folder is not read
    EXPECT_TRUE(items(list3).isEmpty());

    auto *check = child<QCheckBox>(form, QStringLiteral("Check1"));
    // The 1 written to the settings before the window was made ticks the box. Each click then
    // saves the new state at once, without the window being closed.
    EXPECT_TRUE(check->isChecked());
    check->click();
    EXPECT_EQ(IniRead(prog() + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("板块刷新")),
              QStringLiteral("0"));
    check->click();
    EXPECT_EQ(IniRead(prog() + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("板块刷新")),
              QStringLiteral("1"));
}

// Clicking the current row again changes no selection, so Qt sends no signal for a changed row.
// The second read has to be driven by the click itself.
TEST_F(Form4Test, AClickOnTheBlockShownReadsItsFileAgain)
{
    QDir().mkpath(blockFolder());
    WriteBytes(blockFolder() + QStringLiteral("blocknew.cfg"),
               EncodeBlockConfig({{QStringLiteral("我的板块"), QStringLiteral("WDBK")}}));
    WriteBytes(blockFolder() + QStringLiteral("ZXG.blk"), "1600000\r\n");
    WriteBytes(blockFolder() + QStringLiteral("WDBK.blk"), "1600036\r\n");
    UserBlocksWindow form(prog(), dialogs_);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    auto *list1 = child<QListWidget>(form, QStringLiteral("List1"));
    auto *list3 = child<QListWidget>(form, QStringLiteral("List3"));
    const auto clickRow = [&](int row) {
        // A real mouse event goes to the viewport, at the middle of the row's rectangle. The form
        // is shown and exposed first so that the rows are laid out and the rectangle is valid.
        QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, list1->visualItemRect(list1->item(row)).center());
    };
    clickRow(0);
    EXPECT_EQ(items(list3), QStringList{QStringLiteral("600000")});
    // The block file changes while it is shown: a click on the same block shows it anew.
    WriteBytes(blockFolder() + QStringLiteral("ZXG.blk"), "1600000\r\n0000001\r\n");
    clickRow(0);
    EXPECT_EQ(items(list3), (QStringList{QStringLiteral("600000"), QStringLiteral("000001")}));
    clickRow(1);
    EXPECT_EQ(items(list3), QStringList{QStringLiteral("600036")});
}

TEST_F(Form4Test, Command11OpensOneBlocksWindowAndReadsTheBlocksAgainOnceItWasClosed)
{
    // The blocks go under the program folder although start() types tdx_ in as the root: the
    // window opened by the panel lists what is found here.
    QDir().mkpath(blockFolder());
    WriteBytes(blockFolder() + QStringLiteral("blocknew.cfg"),
               EncodeBlockConfig({{QStringLiteral("板块一"), QStringLiteral("B1")}}));
    auto w = start();
    click(*w, QStringLiteral("Command11"));
    UserBlocksWindow *form = w->tdxPanel()->userBlocksWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    // Not being modal, the form leaves the main window usable, so Command11 can be clicked again
    // while the form is open.
    EXPECT_FALSE(form->isModal());
    click(*w, QStringLiteral("Command11"));
    EXPECT_EQ(w->tdxPanel()->userBlocksWindow(), form);

    // A block made in TDX after the window was closed is listed when it opens again.
    form->close();
    WriteBytes(blockFolder() + QStringLiteral("blocknew.cfg"),
               EncodeBlockConfig({{QStringLiteral("板块一"), QStringLiteral("B1")},
                                  {QStringLiteral("板块二"), QStringLiteral("B2")}}));
    click(*w, QStringLiteral("Command11"));
    // The pointer is fetched again and the old one not reused, since the panel may have made a new
    // window after the close.
    form = w->tdxPanel()->userBlocksWindow();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(items(child<QListWidget>(*form, QStringLiteral("List1"))),
              (QStringList{QStringLiteral("自选股"), QStringLiteral("板块一"), QStringLiteral("板块二")}));
    // With a block in blocknew.cfg, neither opening gives a message.
    EXPECT_TRUE(dialogs_.shown.empty());
}

}  // namespace
}  // namespace lumenra::app
