// The TDX panel: the hidden signal editor, the two 菜单 entries that create data numbers,
// and advanced mode.
#include "tdxtest.h"

namespace lumenra::app {
namespace {

// The controls exist and hold their defaults although the panel is not shown. findChild() does not
// look at visibility, so the tests below can fill and click them while they are hidden.
TEST_F(TdxWindowTest, HiddenControlsStartWithTheirDefaults)
{
    auto w = start();
    EXPECT_FALSE(w->tdxPanel()->isVisible());
    // Later tests rely on these defaults: a read that leaves Text41 alone opens the file of code
    // 300322, and data number 99 selects the folder made by SetUp().
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Text41"))->text(), QStringLiteral("300322"));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Text31"))->text(), QStringLiteral("20160722,14534.000"));
    EXPECT_EQ(w->tdxPanel()->dataItems().dataNumber, QStringLiteral("99"));
    for (const char *name : {"RichTextBox1", "Text21", "Text11"})
        EXPECT_TRUE(plain(*w, QString::fromLatin1(name)).isEmpty()) << name;
    // Some captions differ from the object names, 读取序列 showing 读取 for example, so a lookup has to
    // use the name and not the visible text.
    struct Row {
        const char *name, *caption;
    } buttons[] = {{"读取序列", "读取"}, {"Command6", "Command6"}, {"增加序列", "增加"},
                   {"还原16", "还原16"}, {"写入16", "写入16"},     {"Command11", "板块"},
                   {"Command19", "公式调用"}};
    for (const Row &row : buttons) {
        SCOPED_TRACE(row.name);
        auto *b = child<QPushButton>(*w, QString::fromUtf8(row.name));
        EXPECT_EQ(b->text(), QString::fromUtf8(row.caption));
        EXPECT_FALSE(b->isVisible());
    }
}

// Follows records through the boxes: 读取序列 fills RichTextBox1 with hexadecimal and Text21 with the
// list, 增加序列 appends Text31 to the list, 还原16 encodes the list into Text11, and 写入16 writes Text11
// to the file.
TEST_F(TdxWindowTest, ReadAddRestoreAndWriteASignalFile)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    // A record is eight bytes, both halves little-endian: D2A03301 is 0x0133A0D2, the date
    // 20160722, and 00186346 is the float 0x46631800, which is 14534.
    WriteBytes(file, QByteArray::fromHex("D2A0330100186346"));
    auto w = start();
    click(*w, QStringLiteral("读取序列"));
    EXPECT_EQ(plain(*w, QStringLiteral("RichTextBox1")), QStringLiteral("D2A0330100186346"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000"));

    // Written right after the read with nothing changed: nothing is written, even when
    // another program has changed the file since.
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D2A0330100186346"));
    // These bytes differ from Text11, so a write would show: the file would hold the record again.
    WriteBytes(file, "other");
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(ReadBytes(file), QByteArray("other"));

    // The new entry becomes D5A03301 for 20160725 and 00002040 for 2.5. Text11 then differs from
    // what was read, so this time the write goes through and replaces "other".
    child<QLineEdit>(*w, QStringLiteral("Text31"))->setText(QStringLiteral("20160725,2.5"));
    click(*w, QStringLiteral("增加序列"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000|20160725,2.5"));
    click(*w, QStringLiteral("还原16"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text11")), QStringLiteral("D2A0330100186346") + QStringLiteral("D5A0330100002040"));
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(ReadBytes(file), QByteArray::fromHex("D2A0330100186346D5A0330100002040"));
    // Neither the skipped write nor the one that was made raises a message.
    EXPECT_TRUE(dialogs_.shown.empty()) << shownTexts().join(u'\n').toStdString();

    // Command6 rebuilds the list from the hexadecimal box, keeping the final "|".
    setPlain(*w, QStringLiteral("RichTextBox1"), QStringLiteral("D2A0330100186346D2A0ZZ0100186346"));
    // The bad pair ZZ spoils only the date of the second record, which turns to 0; its value half
    // is still decoded as 14534.000. The whole run gives one message.
    click(*w, QStringLiteral("Command6"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000|0,14534.000|"));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].icon, MessageIcon::Critical);
    EXPECT_EQ(dialogs_.shown[0].title + u'|' + dialogs_.shown[0].text, QStringLiteral("Lumenra|输入数字不是有效的十六进制数字"));
}

// Guards stored values against the three decimals of the list. Encoding 0.000 or 1.235 from the
// text would give other floats than the stored 0.0001234 and 1.23456, so entries that were not
// edited must go back with their original bytes.
TEST_F(TdxWindowTest, EntriesNotTouchedKeepTheirFourBytes)
{
    // 0.0001234, 1.23456 and -0.0004 show as 0.000, 1.235 and -0.000 in the list.
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    // Three records of eight bytes. Their value halves are EF640139, 10069E3F and 17B7D1B9, floats
    // that the list can show only rounded.
    const QByteArray stored = QByteArray::fromHex("D2A03301EF6401397DC5330110069E3F7EC5330117B7D1B9");
    WriteBytes(file, stored);
    auto w = start();
    click(*w, QStringLiteral("读取序列"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,0.000|20170109,1.235|20170110,-0.000"));
    child<QLineEdit>(*w, QStringLiteral("Text31"))->setText(QStringLiteral("20170111,2.5"));
    click(*w, QStringLiteral("增加序列"));
    click(*w, QStringLiteral("还原16"));
    click(*w, QStringLiteral("写入16"));
    // Only the added entry is encoded from its text: 7FC53301 is 20170111 and 00002040 is 2.5.
    EXPECT_EQ(ReadBytes(file), stored + QByteArray::fromHex("7FC5330100002040"));
}

TEST_F(TdxWindowTest, AShortTailIsIgnoredAndSaidSo)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/1_600000.dat"));
    // Eleven bytes: one whole record of eight and a tail of three, the count that the note below
    // names.
    WriteBytes(file, QByteArray::fromHex("D2A0330100186346AABBCC"));
    auto w = start();
    // The prefix of the file name follows the code: 600000 is read from 1_600000.dat, while the
    // default 300322 is read from 0_300322.dat.
    child<QLineEdit>(*w, QStringLiteral("Text41"))->setText(QStringLiteral("600000"));
    click(*w, QStringLiteral("读取序列"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000"));
    EXPECT_EQ(child<QLabel>(*w, QStringLiteral("序列提示"))->text(), QStringLiteral("文件末尾3个字节不足一条记录，已忽略"));

    // Another code without a file: empty boxes and a note naming the file.
    child<QLineEdit>(*w, QStringLiteral("Text41"))->setText(QStringLiteral("600001"));
    click(*w, QStringLiteral("读取序列"));
    // The boxes held the records of 600000 until this click. A read that finds no file has to
    // clear them, or old records could be taken for those of 600001.
    EXPECT_TRUE(plain(*w, QStringLiteral("RichTextBox1")).isEmpty());
    EXPECT_TRUE(plain(*w, QStringLiteral("Text21")).isEmpty());
    EXPECT_TRUE(child<QLabel>(*w, QStringLiteral("序列提示"))->text().endsWith(QStringLiteral("1_600001.dat")));
}

TEST_F(TdxWindowTest, BadTextIsRefusedAndTheFileKept)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    const QByteArray old = QByteArray::fromHex("D2A0330100186346");
    WriteBytes(file, old);
    auto w = start();
    // The rows fail for different reasons: the first has the right length but XY is no hexadecimal
    // pair, the second has 15 digits, the third is four bytes of an eight-byte record, and the
    // fourth is a whole record whose date is 0.
    struct Row {
        const char *what;
        QString hex;
    } rows[] = {
        {"not hexadecimal", QStringLiteral("D2A03301001863XY")},
        {"odd length", QStringLiteral("D2A033010018634")},
        {"half a record", QStringLiteral("D2A03301")},
        {"date of zeros", QStringLiteral("0000000000000000")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Messages pile up in the script, so the list is emptied here for the count of one to hold
        // in each row.
        dialogs_.shown.clear();
        setPlain(*w, QStringLiteral("Text11"), row.hex);
        click(*w, QStringLiteral("写入16"));
        EXPECT_EQ(ReadBytes(file), old);
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_TRUE(dialogs_.shown[0].text.startsWith(QStringLiteral("未写入，文件未改动："))) << dialogs_.shown[0].text.toStdString();
    }

    // A list entry that is no record leaves the hexadecimal box as it was.
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("unchanged"));
    // The first entry is good and the second has a date of seven digits. One bad entry stops the
    // whole conversion, so no half-converted text reaches Text11, and the message quotes the entry
    // at fault.
    setPlain(*w, QStringLiteral("Text21"), QStringLiteral("20160722,1.000|2016072,5"));
    dialogs_.shown.clear();
    click(*w, QStringLiteral("还原16"));
    EXPECT_EQ(plain(*w, QStringLiteral("Text11")), QStringLiteral("unchanged"));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(dialogs_.shown[0].text.contains(QStringLiteral("2016072,5")));

    // A data number without its folder: reported, nothing created.
    child<QLineEdit>(*w, QStringLiteral("数据号"))->setText(QStringLiteral("42"));
    // With data number 42 the target folder is signals_user_42, which SetUp() did not make. The
    // text itself is a good record, so the missing folder is the only reason to fail.
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D2A0330100186346"));
    dialogs_.shown.clear();
    click(*w, QStringLiteral("写入16"));
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(dialogs_.shown[0].text.startsWith(QStringLiteral("写入失败，文件未改动：")));
    EXPECT_FALSE(QFileInfo::exists(tdxFile(QStringLiteral("T0002/signals/signals_user_42"))));
}

// Checks the guard against re-entry. A read that handles events can be interrupted by another
// click, and a write or an added entry in the middle would mix two operations on the same file and
// list.
TEST_F(TdxWindowTest, SignalCommandsAreRefusedWhileAReadLetsEventsThrough)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    const QByteArray old = QByteArray::fromHex("D2A0330100186346");
    WriteBytes(file, old);
    auto w = start();
    // This record differs from the one in the file, so a write let through during the read would
    // change the bytes.
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D5A0330100002040"));
    // Clicked from inside the read, when it lets pending events through.
    QTimer::singleShot(0, w.get(), [&] {
        // No step between arming the timer and checking the results runs the event loop except the
        // read, so these clicks can come only from there.
        click(*w, QStringLiteral("写入16"));
        click(*w, QStringLiteral("增加序列"));
    });
    click(*w, QStringLiteral("读取序列"));
    EXPECT_EQ(ReadBytes(file), old);
    // A second entry in the list would mean that 增加序列 had got through.
    EXPECT_EQ(plain(*w, QStringLiteral("Text21")), QStringLiteral("20160722,14534.000"));
    // Afterwards the commands work again.
    click(*w, QStringLiteral("写入16"));
    // The read left Text11 alone, so the click that was refused before now writes the same record.
    EXPECT_EQ(ReadBytes(file), QByteArray::fromHex("D5A0330100002040"));
}

// A creation takes its name from the selected list entry, the part before 】 without the opening 【,
// and then asks whether a number is to be typed in. The steps share one list and one datacfg.dat,
// so their order counts: the refused duplicate and the final size of 120 bytes both depend on the
// first creation.
TEST_F(TdxWindowTest, MenuEntriesCreateDataNumbers)
{
    auto w = start();
    TdxPanel *panel = w->tdxPanel();
    auto *menu = child<QMenu>(*w, QStringLiteral("菜单"));
    // Object names and captions are crossed here: the action named 创建数据号 creates string numbers,
    // and the one named 创建字符数据号 creates series numbers. The variables are named after the result,
    // not after the object name.
    auto *string = child<QAction>(*menu, QStringLiteral("创建数据号"));
    auto *series = child<QAction>(*menu, QStringLiteral("创建字符数据号"));
    EXPECT_EQ(string->text(), QStringLiteral("创建字符数据号"));
    EXPECT_EQ(series->text(), QStringLiteral("创建序列数据号"));
    EXPECT_FALSE(menu->isVisible());

    auto *list = child<QListWidget>(*w, QStringLiteral("文件列表"));
    list->addItem(QStringLiteral("沪深300|D:\\数据\\沪深300.txt"));
    list->addItem(QStringLiteral("【北向资金】D:\\x.txt"));
    list->setCurrentRow(0);
    series->trigger();  // an entry without "】": nothing asked, nothing written
    EXPECT_TRUE(dialogs_.asked.empty());
    list->addItem(QStringLiteral("】D:\\z.txt"));
    list->setCurrentRow(2);
    series->trigger();  // nothing before the "】": no name, nothing asked
    EXPECT_TRUE(dialogs_.asked.empty());
    EXPECT_FALSE(QFileInfo::exists(tdxFile(QStringLiteral("T0002/signals/datacfg.dat"))));

    list->setCurrentRow(1);
    // Answering No leaves the choice of the number to the panel; with no datacfg.dat yet it takes
    // 1.
    dialogs_.answers = {false};
    series->trigger();
    EXPECT_EQ(dialogs_.askedTexts(), QStringList{QStringLiteral("提示\n是否手动输入一个数据号")});
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text,
              QStringLiteral("创建数据名：北向资金\r\n数据号：1\r\n类型：序列\r\n请重新登录通达信。"));
    // The known items were read back from the file.
    ASSERT_EQ(panel->dataItems().items.size(), 1u);
    EXPECT_EQ(panel->dataItems().items[0].name, QStringLiteral("北向资金"));

    // The same name again: taken.
    dialogs_.answers = {false};
    series->trigger();
    EXPECT_EQ(dialogs_.shown.back().text, QStringLiteral("创建失败 北向资金 数据名存在"));

    // A typed number that is no whole number 1 to 65535.
    dialogs_.answers = {true};
    // 0 lies just below the allowed range, so this row checks its lower end.
    dialogs_.typed = {QStringLiteral("0")};
    string->trigger();
    EXPECT_EQ(dialogs_.shown.back().text, QStringLiteral("请输入一个有效的数字"));
    EXPECT_EQ(dialogs_.inputTexts().last(), QStringLiteral("输入数据号\n请输入一个数\n"));
    EXPECT_EQ(dialogs_.inputs.back().topLeft, std::optional<QPoint>(QPoint(533, 333)));

    // A typed number, in any numeric form: 256 is stored as 00 01.
    list->item(1)->setText(QStringLiteral("【简称】D:\\y.txt"));
    dialogs_.answers = {true};
    // Spaces around the number, a plus sign and an exponent are accepted, since the value is
    // whole: 2.56E2 is 256, or 0x0100, stored with the low byte first.
    dialogs_.typed = {QStringLiteral(" +2.56E2 ")};
    string->trigger();
    EXPECT_EQ(dialogs_.shown.back().text,
              QStringLiteral("创建数据名：简称\r\n数据号：256\r\n类型：字符串\r\n请重新登录通达信。"));
    const QByteArray cfg = ReadBytes(tdxFile(QStringLiteral("T0002/signals/datacfg.dat")));
    // An entry takes 60 bytes, so the file holds two and the second starts at offset 60. The
    // refused attempts in between added nothing.
    ASSERT_EQ(cfg.size(), 120);
    EXPECT_EQ(cfg.mid(60, 5), QByteArray::fromHex("0001000000"));
    EXPECT_EQ(child<QComboBox>(*w, QStringLiteral("数据名"))->count(), 2);
}

// The panel's writes are runs with a backup under T0002\LumenraBackup: undone newest
// first, they give back the old bytes of the signal file and the missing datacfg.dat;
// with 保留次数 0 nothing is kept.
TEST_F(TdxWindowTest, ThePanelsWritesCanBeUndone)
{
    const QString file = tdxFile(QStringLiteral("T0002/signals/signals_user_99/0_300322.dat"));
    const QByteArray old = QByteArray::fromHex("D2A0330100186346");
    WriteBytes(file, old);
    auto w = start();
    click(*w, QStringLiteral("读取序列"));
    // The second record makes this text differ from the bytes just read. An unchanged text would
    // not be written, and there would be no run to undo.
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D2A0330100186346D5A0330100002040"));
    click(*w, QStringLiteral("写入16"));
    ASSERT_EQ(ReadBytes(file), QByteArray::fromHex("D2A0330100186346D5A0330100002040"));

    auto *list = child<QListWidget>(*w, QStringLiteral("文件列表"));
    list->addItem(QStringLiteral("【北向资金】D:\\x.txt"));
    list->setCurrentRow(0);
    dialogs_.answers = {false};
    child<QAction>(*child<QMenu>(*w, QStringLiteral("菜单")), QStringLiteral("创建字符数据号"))->trigger();
    const QString cfg = tdxFile(QStringLiteral("T0002/signals/datacfg.dat"));
    ASSERT_TRUE(QFileInfo::exists(cfg)) << shownTexts().join(u'\n').toStdString();

    const QList<store::BackupRunInfo> runs = store::ListBackupRuns(tdxRoot());
    // The list has the newest run first: runs[0] is the creation of datacfg.dat and runs[1] the
    // earlier write of the signal file.
    ASSERT_EQ(runs.size(), 2);
    EXPECT_TRUE(runs[0].folder.contains(QStringLiteral("T0002/LumenraBackup")));
    // Given no run id, the undo takes the newest run. Its file did not exist before the run, so
    // undoing it removes the file and does not restore older bytes.
    store::UndoOutcome undo = store::UndoBackupRun(tdxRoot(), QString(), false, 10);
    ASSERT_TRUE(undo.status.ok()) << undo.status.message().toStdString();
    EXPECT_FALSE(QFileInfo::exists(cfg));
    // The id comes from the list made before the first undo, so this step does not depend on how
    // that undo changed the list.
    undo = store::UndoBackupRun(tdxRoot(), runs[1].id, false, 10);
    ASSERT_TRUE(undo.status.ok()) << undo.status.message().toStdString();
    EXPECT_EQ(ReadBytes(file), old);

    // Backups off in the settings: the write is made, no run is kept.
    ASSERT_TRUE(IniWrite(prog() + SettingsFileName(), QStringLiteral("备份"), QStringLiteral("保留次数"),
                         QStringLiteral("0")).ok());
    // Counted after both undos, so that the comparison shows the effect of the next write alone.
    const qsizetype before = store::ListBackupRuns(tdxRoot()).size();
    // The undo changed the file without the panel, so the file is read again before the next
    // write.
    click(*w, QStringLiteral("读取序列"));
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D5A0330100002040"));
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(ReadBytes(file), QByteArray::fromHex("D5A0330100002040"));
    EXPECT_EQ(store::ListBackupRuns(tdxRoot()).size(), before);
}

// Both writing commands share this check of the root. It has to come before their own questions
// and before a file or folder is made, or a mistyped root would be filled with new files.
TEST_F(TdxWindowTest, ARootWithoutT0002IsAskedAboutBeforeAnythingIsWritten)
{
    auto w = start();
    QTemporaryDir elsewhere;
    // Replaces the root that start() typed in. The new folder is empty and so has no T0002.
    w->findChild<QLineEdit *>(QStringLiteral("大智慧目录"))->setText(Native(elsewhere.path()));
    auto *menu = child<QMenu>(*w, QStringLiteral("菜单"));
    auto *list = child<QListWidget>(*w, QStringLiteral("文件列表"));
    list->addItem(QStringLiteral("【北向资金】D:\\x.txt"));
    list->setCurrentRow(0);

    // No: nothing more is asked and nothing written, by either command.
    dialogs_.answers = {false};
    child<QAction>(*menu, QStringLiteral("创建字符数据号"))->trigger();
    // One question means that the command ended at the No; going on would have asked about the
    // number as well.
    ASSERT_EQ(dialogs_.asked.size(), 1u);
    EXPECT_TRUE(dialogs_.asked[0].text.contains(QStringLiteral("T0002"))) << dialogs_.asked[0].text.toStdString();
    EXPECT_TRUE(dialogs_.asked[0].text.endsWith(QStringLiteral("仍要写入吗？")));
    EXPECT_EQ(dialogs_.asked[0].preset, DefaultAnswer::Yes);
    child<QLineEdit>(*w, QStringLiteral("Text41"))->setText(QStringLiteral("600000"));
    setPlain(*w, QStringLiteral("Text11"), QStringLiteral("D2A0330100186346"));
    dialogs_.answers = {false};
    click(*w, QStringLiteral("写入16"));
    EXPECT_EQ(dialogs_.asked.size(), 2u);
    // Hidden entries are included in the check, so a stray hidden file or folder would be noticed
    // too.
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));

    // Yes: the command goes on to its own question.
    dialogs_.answers = {true, false};
    child<QAction>(*menu, QStringLiteral("创建字符数据号"))->trigger();
    // The two answers are for the root and for typing a number. With one question from each of the
    // two refused commands before, that makes four.
    EXPECT_EQ(dialogs_.asked.size(), 4u);
    EXPECT_EQ(dialogs_.askedTexts().last(), QStringLiteral("提示\n是否手动输入一个数据号"));
}

TEST_F(TdxWindowTest, CreationMessagesNameWhatIsStoredOrInTheWay)
{
    auto w = start();
    auto *menu = child<QMenu>(*w, QStringLiteral("菜单"));
    auto *series = child<QAction>(*menu, QStringLiteral("创建字符数据号"));
    auto *list = child<QListWidget>(*w, QStringLiteral("文件列表"));
    // Code page 936 stores U+9F99 in two bytes, so 30 of them need 60 bytes. The 48 bytes of the
    // name hold 24, and the message shows those 24, not the name asked for. The emoji in the
    // second row has no form in that code page, so the creation is refused and the name is not
    // stored altered.
    struct Row {
        const char *what;
        QString name;
        QString message;
    } rows[] = {
        {"a name longer than 48 bytes is shown as stored", QString(30, QChar(0x9F99)),
         QStringLiteral("创建数据名：") + QString(24, QChar(0x9F99)) + QStringLiteral("\r\n数据号：1\r\n类型：序列\r\n请重新登录通达信。")},
        {"a name code page 936 cannot hold", QStringLiteral("北向") + QString::fromUcs4(U"\U0001F600"),
         QStringLiteral("创建失败 北向") + QString::fromUcs4(U"\U0001F600") + QStringLiteral(" 数据名含有GBK（代码页936）无法保存的字符")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        list->clear();
        list->addItem(QStringLiteral("【") + row.name + QStringLiteral("】D:\\x.txt"));
        list->setCurrentRow(0);
        dialogs_.answers = {false};
        series->trigger();
        // The message of the first row stays in the list, so only the last one is compared.
        EXPECT_EQ(dialogs_.shown.back().text, row.message);
    }
    // 60 bytes is one entry: the refused name left nothing behind.
    EXPECT_EQ(ReadBytes(tdxFile(QStringLiteral("T0002/signals/datacfg.dat"))).size(), 60);
}

TEST_F(TdxWindowTest, ReadingTheItemsWithoutAConfigurationFileSaysSo)
{
    auto w = start();
    w->tdxPanel()->readDataItems();
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("请设置设置正确的大智慧目录，或预先创建好数据号。"));
    // The attempt is logged although no file was found. The line end in the search text makes sure
    // that nothing follows the words on their line.
    const QString log = codec::Decode(ReadBytes(prog_.path() + QStringLiteral("/run.log")));
    EXPECT_TRUE(log.contains(QStringLiteral(" 加载自定义文件\r\n"))) << log.toStdString();
}

TEST_F(TdxWindowTest, AdvancedModeShowsThePanelAndTheMenu)
{
    // Written before start(), so that the window finds the switch in place when it is made.
    ASSERT_TRUE(IniWrite(prog() + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("界面"), QStringLiteral("高级"),
                         QStringLiteral("1")));
    auto w = start();
    TdxPanel *panel = w->tdxPanel();
    EXPECT_TRUE(panel->advancedMode());
    // The panel may appear a little after the main window, so the test waits up to two seconds for
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 2000));
    // A separate window on the screen, yet still below the main window in the object tree, which
    // is why its buttons are found from there.
    EXPECT_TRUE(panel->isWindow());
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("通达信工具"));
    EXPECT_TRUE(child<QPushButton>(*w, QStringLiteral("读取序列"))->isVisible());
    EXPECT_EQ(child<QListWidget>(*w, QStringLiteral("文件列表"))->contextMenuPolicy(), Qt::CustomContextMenu);

    // The panel's buttons reach the two windows.
    click(*panel, QStringLiteral("打开板块"));
    EXPECT_NE(panel->userBlocksWindow(), nullptr);
    click(*panel, QStringLiteral("打开公式调用"));
    ASSERT_NE(panel->formulaTextWindow(), nullptr);
    // No data item was chosen in this test, so the text carries the starting data number 99.
    EXPECT_TRUE(panel->formulaTextWindow()->formulaText().contains(QStringLiteral("数据号:=99;")));
}

TEST_F(TdxWindowTest, WithoutTheSwitchEverythingStaysHidden)
{
    ASSERT_TRUE(IniWrite(prog() + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("界面"), QStringLiteral("高级"),
                         QStringLiteral("0")));
    auto w = start();
    // The short wait gives a delayed showing time to happen. Checked at once, a panel that appears
    // late would pass as hidden.
    QTest::qWait(20);
    EXPECT_FALSE(w->tdxPanel()->advancedMode());
    EXPECT_FALSE(w->tdxPanel()->isVisible());
    EXPECT_NE(child<QListWidget>(*w, QStringLiteral("文件列表"))->contextMenuPolicy(), Qt::CustomContextMenu);
}

}  // namespace
}  // namespace lumenra::app
