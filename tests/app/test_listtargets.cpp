// The three input lists and the window as drop targets: drops accepted, refused and
// skipped, double-clicks, reloads, and drops onto the window outside the lists.
#include "windowtest.h"

// ---- the three lists ----

namespace {

struct ListCase {
    ListKind kind;
    const char *name;
    const char *good;
    const char *bad;  // a second line that fails this list's test
};

const ListCase kListCases[] = {
    {ListKind::Series, "文件列表", "代码\t日期\t数值\r\nSH600000\t2019-09-09\t5.5\r\n",
     "代码\t日期\t数值\r\nSH600000\t20160722\r\n"},
    {ListKind::Strings, "文件列表2", "代码\t名称\r\nSH600000\t浦发银行\r\n", "代码 名称\r\nSH600000 浦发银行\r\n"},
    {ListKind::Unrelated, "文件列表3", "日期\t数值\r\n2019-09-09\t1.5\r\n", "日期\t数值\r\n2019-09-09 1.5\r\n"},
};

}  // namespace

TEST_F(WindowTest, DropsOntoEachListAcceptRefuseInOneMessageAndSkipDuplicates)
{
    for (const ListCase &c : kListCases) {
        const QString name = QString::fromUtf8(c.name);
        SCOPED_TRACE(c.name);
        dialogs_.shown.clear();
        auto w = start();
        QListWidget *l = list(*w, name);
        const QString good = input(name + QStringLiteral("数据.2019.txt"), QString::fromUtf8(c.good));
        const QString bad = input(name + QStringLiteral("坏.txt"), QString::fromUtf8(c.bad));
        const QString empty = input(name + QStringLiteral("空.txt"), QString());
        const QString dir = folder(name + QStringLiteral("文件夹"));

        EXPECT_TRUE(DropFiles(l->viewport(), {good, bad, empty, dir, good}));

        const QString entry = name + QStringLiteral("数据|") + good;
        EXPECT_EQ(items(l), QStringList{entry});
        // One message for the whole drop names every refused file and why.
        ASSERT_EQ(dialogs_.shown.size(), 1u);
        EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("提示"));
        EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("3 个文件没有加入列表：\r\n\r\n") + bad +
                                               QStringLiteral("\r\n内容格式不对\r\n\r\n") + empty +
                                               QStringLiteral("\r\n文件是空的\r\n\r\n") + dir +
                                               QStringLiteral("\r\n是文件夹，请拖入其中的文件"));
        EXPECT_EQ(ReadBytes(progFile(ListFileName(c.kind))), Gbk(entry + QStringLiteral("\r\n\r\n")));
        EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 1 个"));
        EXPECT_EQ(bar2(*w)->max(), 1);
        EXPECT_EQ(bar2(*w)->value(), 0);
        // Only this list's file was written.
        for (ListKind other : kAllLists) {
            if (other != c.kind) {
                EXPECT_FALSE(QFile::exists(progFile(ListFileName(other))));
            }
        }
        for (ListKind kind : kAllLists)
            QFile::remove(progFile(ListFileName(kind)));
    }
}

TEST_F(WindowTest, TheSameFileGoesIntoTwoListsAndTheCountAddsUp)
{
    auto w = start();
    const QString file = input(QStringLiteral("沪深300.txt"), kSeriesText);
    DropFiles(list(*w, QStringLiteral("文件列表"))->viewport(), {file});
    DropFiles(list(*w, QStringLiteral("文件列表2")), {file});  // at the view itself, too
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表"))), QStringList{QStringLiteral("沪深300|") + file});
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))), QStringList{QStringLiteral("沪深300|") + file});
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2 个"));
    EXPECT_EQ(bar2(*w)->max(), 2);

    // A drop without file paths changes nothing but still rewrites the list file.
    QFile::remove(progFile(QStringLiteral("文件列表2.txt")));
    lumenra::testing::DropUrls(list(*w, QStringLiteral("文件列表2"))->viewport(),
                               {QUrl(QStringLiteral("https://example.com/a.txt"))});
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))).size(), 1);
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表2.txt"))),
              Gbk(QStringLiteral("沪深300|") + file + QStringLiteral("\r\n\r\n")));
}

TEST_F(WindowTest, DoubleClickRemovesTheEntryAndTheLastRemovalKeepsTheCount)
{
    const QString a = input(QStringLiteral("甲.txt"), kUnrelatedText);
    const QString b = input(QStringLiteral("乙.txt"), kUnrelatedText);
    writeListFile(ListKind::Unrelated, {a, b});
    auto w = start();
    QListWidget *l = list(*w, QStringLiteral("文件列表3"));
    ASSERT_EQ(l->count(), 2);
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2 个"));

    doubleClickRow(l, 0);
    EXPECT_EQ(items(l), QStringList{EntryOf(b)});
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表3.txt"))), Gbk(EntryOf(b) + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 1 个"));

    doubleClickRow(l, 0);
    EXPECT_EQ(l->count(), 0);
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表3.txt"))), QByteArray("\r\n"));
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 1 个"));  // total 0: left as it was
}

TEST_F(WindowTest, ReloadDropsAnEntryWhoseFileWasDeletedButKeepsItInTheFile)
{
    const QString kept = input(QStringLiteral("保留.txt"), kSeriesText);
    const QString gone = input(QStringLiteral("删除.txt"), kSeriesText);
    const QString str = input(QStringLiteral("名称.txt"), kStringText);
    writeListFile(ListKind::Series, {gone, kept});
    writeListFile(ListKind::Strings, {str});
    QFile::remove(ToFsPath(gone));
    const QByteArray before = ReadBytes(progFile(QStringLiteral("文件列表.txt")));

    auto w = start();
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表"))), QStringList{EntryOf(kept)});
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))), QStringList{EntryOf(str)});
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表.txt"))), before);
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2 个"));
    EXPECT_EQ(bar2(*w)->max(), 2);
}

TEST_F(WindowTest, ABlankClickKeepsTheSelectionForTheDoubleClick)
{
    const QString a = input(QStringLiteral("甲.txt"), kUnrelatedText);
    const QString b = input(QStringLiteral("乙.txt"), kUnrelatedText);
    writeListFile(ListKind::Unrelated, {a, b});
    auto w = start();
    QListWidget *l = list(*w, QStringLiteral("文件列表3"));
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, l->visualItemRect(l->item(1)).center());
    ASSERT_TRUE(l->item(1)->isSelected());
    // A double-click on the blank area below the entries: press, release, double-click.
    const QPoint blank(20, l->viewport()->height() - 5);
    ASSERT_FALSE(l->indexAt(blank).isValid());
    QTest::mouseClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, blank);
    EXPECT_TRUE(l->item(1)->isSelected());
    QTest::mouseDClick(l->viewport(), Qt::LeftButton, Qt::NoModifier, blank);
    EXPECT_EQ(items(l), QStringList{EntryOf(a)});
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表3.txt"))), Gbk(EntryOf(a) + QStringLiteral("\r\n\r\n")));
}

TEST_F(WindowTest, ADragWithoutFilesOntoAListRewritesItsFileAndRefreshesTheCount)
{
    const QString a = input(QStringLiteral("甲.txt"), kStringText);
    writeListFile(ListKind::Strings, {a});
    auto w = start();
    // The list file holds more than the list shows (an entry whose file has gone).
    WriteGbk(progFile(ListFileName(ListKind::Strings)), EntryOf(a) + QStringLiteral("\r\nb|/gone.txt\r\n\r\n"));
    bar2(*w)->setText(QStringLiteral("别的"));
    QMimeData mime;
    mime.setText(QStringLiteral("不是文件"));
    QWidget *target = list(*w, QStringLiteral("文件列表2"))->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))), QStringList{EntryOf(a)});
    EXPECT_EQ(ReadBytes(progFile(ListFileName(ListKind::Strings))), Gbk(EntryOf(a) + QStringLiteral("\r\n\r\n")));
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 1 个"));
}

// ---- drops onto the window outside the lists ----

TEST_F(WindowTest, DropsOntoTheWindowClearTheSeriesListAndReloadItLater)
{
    const QString series = input(QStringLiteral("沪深300.txt"), kSeriesText);
    writeListFile(ListKind::Series, {series});
    const QString dropped = folder(QStringLiteral("某文件夹"));
    for (const char *target : {"大智慧目录", "一键写入", "任务完成度", "Form1"}) {
        SCOPED_TRACE(target);
        auto w = start();
        QWidget *t = QString::fromUtf8(target) == QStringLiteral("Form1") ? w.get()
                                                                           : child<QWidget>(*w, QString::fromUtf8(target));
        if (auto *view = qobject_cast<QListWidget *>(t))
            t = view->viewport();
        auto *box = child<QLineEdit>(*w, QStringLiteral("大智慧目录"));
        const QString rootBefore = box->text();
        ASSERT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 1);

        EXPECT_TRUE(DropFiles(t, {dropped}));
        EXPECT_EQ(box->text(), rootBefore);
        EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Label12"))->text(), dropped + QLatin1Char('\\'));
        EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 0);
        EXPECT_EQ(bar2(*w)->text(), QString::fromUtf8(target) == QStringLiteral("任务完成度")
                                        ? QStringLiteral("正在加载数据。。。")
                                        : QStringLiteral("共计需要更新文件 1 个"));

        waitLoaded(*w);
        EXPECT_EQ(items(list(*w, QStringLiteral("文件列表"))), QStringList{EntryOf(series)});
        const QStringList tags = runLogTags();
        EXPECT_EQ(tags.mid(3), (QStringList{QStringLiteral("加载默认任务"), QStringLiteral("加载默认任务")}));
    }
}

TEST_F(WindowTest, DropOntoTheLogWithEmptyListsLeavesTheLoadingText)
{
    auto w = start();
    DropFiles(list(*w, QStringLiteral("任务完成度"))->viewport(), {input(QStringLiteral("x.txt"), kSeriesText)});
    waitLoaded(*w);
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("正在加载数据。。。"));
    EXPECT_EQ(list(*w, QStringLiteral("任务完成度"))->count(), 0);
}

TEST_F(WindowTest, DropsOnFramesBarsLabelAndWebPaneAreRefused)
{
    const QString series = input(QStringLiteral("沪深300.txt"), kSeriesText);
    writeListFile(ListKind::Series, {series});
    const QString dropped = folder(QStringLiteral("某文件夹"));
    auto w = start();
    auto *web = child<QTextBrowser>(*w, QStringLiteral("WebBrowser2"));
    struct Row {
        const char *what;
        QWidget *target;
        QPoint at;
    };
    const Row rows[] = {
        {"frame caption", child<QWidget>(*w, QStringLiteral("Frame5")), QPoint(200, 6)},
        {"frame margin below its list", child<QWidget>(*w, QStringLiteral("Frame4")), QPoint(100, 108)},
        {"progress bar", child<QWidget>(*w, QStringLiteral("ProgressBar1")), QPoint(20, 10)},
        {"Label2", child<QWidget>(*w, QStringLiteral("Label2")), QPoint(5, 5)},
        {"web pane", web->viewport(), QPoint(50, 50)},
    };
    auto *timer = w->findChild<QTimer *>(QStringLiteral("延迟读取默认"));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        // Delivered as Qt delivers a drag: to the control, then up to its parents.
        EXPECT_FALSE(DropFiles(row.target, {dropped}, row.at));
        EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 1);
        EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Label12"))->text(), QString());
        EXPECT_FALSE(timer->isActive());
    }
    // The background itself still takes the drop.
    EXPECT_TRUE(DropFiles(w.get(), {dropped}, QPoint(3, 300)));
    EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 0);
}
