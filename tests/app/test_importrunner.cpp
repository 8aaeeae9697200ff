// The runs of the main window: the import run behind "开始导入" end to end, the DZH root
// before and after a run, the preview with Shift, and the import of the record lines.
#include "windowtest.h"

// ---- the import run ----

TEST_F(WindowTest, EndToEndRunImportsTheListedFilesIntoTheDzhRoot)
{
    // The stored results below show what this text holds: one record for SZ000001 and two for
    // SH600000. That is why the log reports 条数：2 for it but 新增3条: the first figure counts stocks,
    // the second counts records.
    const QString series = input(QStringLiteral("市盈率.txt"), kSeriesText);
    const QString strings = input(QStringLiteral("名称.txt"), kStringText);
    const QString unrelated = input(QStringLiteral("指数.txt"), kUnrelatedText);
    writeListFile(ListKind::Series, {series});
    writeListFile(ListKind::Strings, {strings});
    writeListFile(ListKind::Unrelated, {unrelated});
    // The root in the settings is the one the run writes to, so the question whether to keep a new
    // root does not come up at the end.
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());

    auto w = start();
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->text(), dzhRoot());
    // Before the run the bar shows only the total over the three lists. The done/total form, 3/3,
    // appears once files have been counted.
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 3 个"));
    clickStart(*w);

    // The times are seconds since 1970 at midnight UTC: 1567987200 is 2019-09-09 and 1568073600,
    // which is 86400 more, is 2019-09-10. Comparing whole files also catches extra records and a
    // wrong order.
    EXPECT_EQ(ReadBytes(storeFile(QStringLiteral("市盈率\\SZ000001.Dat"))), SeriesBytes({{1567987200, 7.0f}}));
    EXPECT_EQ(ReadBytes(storeFile(QStringLiteral("市盈率\\SH600000.Dat"))),
              SeriesBytes({{1567987200, 5.5f}, {1568073600, 5.6f}}));
    // Here the expected bytes have the later day first, unlike the ascending .Dat files above, so
    // the order of the records is part of the check.
    EXPECT_EQ(ReadBytes(storeFile(QStringLiteral("指数.oth"))), SeriesBytes({{1568073600, 1.6f}, {1567987200, 1.5f}}));
    const QByteArray str = ReadBytes(storeFile(QStringLiteral("名称.str")));
    // The size has to be asserted before decoding, because DecodeString gets a bare pointer and
    // cannot tell how many bytes are behind it. Equality also proves that exactly one record was
    // stored.
    ASSERT_EQ(str.size(), store::kStringRecordSize);
    const store::StringRecord record = store::DecodeString(str.constData());
    EXPECT_EQ(record.code, QByteArray("SH600000"));
    EXPECT_EQ(record.text, Gbk(QStringLiteral("浦发银行")));

    const QStringList log = logTexts(*w);
    // Each success line is followed by the line of what was written.
    ASSERT_EQ(log.size(), 10) << log.join(QLatin1Char('\n')).toStdString();
    // Ten lines are three for each of the three files (start, success, written) and one closing
    // line. The order is fixed too: series, then strings, then the unrelated series.
    EXPECT_EQ(log[0], QStringLiteral(" 开始导入【序列】数据名：市盈率\t条数：2"));
    // Only the start of the line is compared because the elapsed time after it differs from run to
    // run. The success line of a string file carries no time and can be compared whole.
    EXPECT_TRUE(log[1].startsWith(QStringLiteral(" 导入成功【序列】数据名：市盈率\t耗时：")));
    EXPECT_EQ(log[2], QStringLiteral(" 写入：新增3条，替换0条，股票文件2个"));
    EXPECT_EQ(log[3], QStringLiteral(" 开始导入【字符串】数据名：名称"));
    EXPECT_EQ(log[4], QStringLiteral(" 导入成功【字符串】数据名：名称"));
    EXPECT_EQ(log[5], QStringLiteral(" 写入：新增1条，替换0条，文件1个"));
    EXPECT_EQ(log[6], QStringLiteral(" 开始导入【无关序列】数据名：指数\t条数：1"));
    EXPECT_TRUE(log[7].startsWith(QStringLiteral(" 导入成功【无关序列】数据名：指数\t耗时："))) << log[7].toStdString();
    EXPECT_EQ(log[8], QStringLiteral(" 写入：新增2条，替换0条，文件1个"));
    // The pattern is anchored at both ends, so the line must consist of exactly this text, while
    // the seconds may be whole or have decimals.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^ 所有文件导入完成，导入3个文件,共计耗时\\d+(\\.\\d+)?秒$"))
                    .match(log[9])
                    .hasMatch())
        << log[9].toStdString();

    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 3/3 个"));
    EXPECT_EQ(bar2(*w)->value(), 3);
    EXPECT_EQ(child<ProgressBar>(*w, QStringLiteral("ProgressBar1"))->text(), QStringLiteral("完成100%"));
    // Text3 still holds the series file although a string file and an unrelated file were imported
    // after it, so those two do not overwrite it.
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Text3"))->text(), series);
    EXPECT_EQ(list(*w, QStringLiteral("文件列表"))->currentRow(), 0);
    EXPECT_TRUE(child<QPushButton>(*w, QStringLiteral("一键写入"))->isEnabled());
    EXPECT_FALSE(w->isRunning());
    EXPECT_EQ(w->runState().counter, 3);
    EXPECT_TRUE(dialogs_.shown.empty());
    // The run leaves the lists and their files alone.
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表.txt"))), Gbk(EntryOf(series) + QStringLiteral("\r\n\r\n")));
}

TEST_F(WindowTest, RunWithAllListsEmptyOnlyShowsTheMessage)
{
    const QString s = input(QStringLiteral("名称.txt"), kStringText);
    // One file is listed at first so that a normal run can fill the log. An empty log could not
    // show whether the later, empty run leaves it alone.
    writeListFile(ListKind::Strings, {s});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    clickStart(*w);
    const QStringList logAfterFirstRun = logLines(*w);
    ASSERT_FALSE(logAfterFirstRun.isEmpty());
    // A double click takes the entry off its list, which leaves all lists empty. The bar text is
    // read only after this, so that a change caused by the removal is not blamed on the run.
    doubleClickRow(list(*w, QStringLiteral("文件列表2")), 0);
    const QString barText = bar2(*w)->text();

    clickStart(*w);
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_EQ(dialogs_.shown[0].title, QStringLiteral("提示"));
    EXPECT_EQ(dialogs_.shown[0].text, QStringLiteral("没有数据可以更新"));
    // A run with files clears the log when it starts. A run that finds nothing to do must stop
    // before that step, so the lines of the first run are still there.
    EXPECT_EQ(logLines(*w), logAfterFirstRun);
    EXPECT_EQ(bar2(*w)->text(), barText);
    EXPECT_TRUE(child<QPushButton>(*w, QStringLiteral("一键写入"))->isEnabled());
}

TEST_F(WindowTest, RunWithOnlyStringFilesClearsTheLogAndCountsThem)
{
    const QString a = input(QStringLiteral("名称.txt"), kStringText);
    const QString b = input(QStringLiteral("行业.txt"), QStringLiteral("代码 行业\r\nSZ000001\t银行\r\n"));
    writeListFile(ListKind::Strings, {a, b});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    clickStart(*w);
    clickStart(*w);  // a second run starts with a cleared log

    const QStringList log = logTexts(*w);
    // Two files with three lines each plus the closing line make 7. If the second click did not
    // clear the log, the lines of both runs would add up to 14.
    ASSERT_EQ(log.size(), 7) << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(log[0], QStringLiteral(" 开始导入【字符串】数据名：名称"));
    EXPECT_EQ(log[3], QStringLiteral(" 开始导入【字符串】数据名：行业"));
    EXPECT_TRUE(log[6].startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件,共计耗时")));
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2/2 个"));
    EXPECT_TRUE(QFile::exists(storeFile(QStringLiteral("行业.str"))));
}

TEST_F(WindowTest, MissingSeriesFileIsReportedCountedAndSteppedOver)
{
    const QString gone = input(QStringLiteral("已删除.txt"), kSeriesText);
    const QString kept = input(QStringLiteral("市盈率.txt"), kSeriesText);
    // The missing file comes first on purpose: only then does the import of the second one prove
    // that the run went on after the failure.
    writeListFile(ListKind::Series, {gone, kept});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    // Both entries must have been loaded while both files existed. Otherwise the run might never
    // meet the missing one and the test would check nothing.
    ASSERT_EQ(list(*w, QStringLiteral("文件列表"))->count(), 2);
    QFile::remove(ToFsPath(gone));  // deleted after the lists were loaded

    clickStart(*w);
    const QStringList log = logTexts(*w);
    ASSERT_FALSE(log.isEmpty());
    EXPECT_EQ(log.count(QStringLiteral(" 文件不存在 ") + gone), 1);
    // The message is the very first line, so a missing file gets no 开始导入 line before it.
    EXPECT_EQ(log[0], QStringLiteral(" 文件不存在 ") + gone);
    // The closing line and the bar count files dealt with, not files imported: the missing one is
    // included, which gives 2 and 2/2 with a single file stored.
    EXPECT_TRUE(log.last().startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件,共计耗时"))) << log.last().toStdString();
    EXPECT_EQ(bar2(*w)->value(), 2);
    EXPECT_EQ(bar2(*w)->text(), QStringLiteral("共计需要更新文件 2/2 个"));
    EXPECT_TRUE(QFile::exists(storeFile(QStringLiteral("市盈率\\SH600000.Dat"))));
    EXPECT_EQ(child<QLineEdit>(*w, QStringLiteral("Text3"))->text(), kept);
}

TEST_F(WindowTest, EditsDuringARunTakeEffectForTheNextRunOnly)
{
    const QString a = input(QStringLiteral("甲.txt"), kSeriesText);
    const QString b = input(QStringLiteral("乙.txt"), kSeriesText);
    const QString c = input(QStringLiteral("丙.txt"), kStringText);
    writeListFile(ListKind::Series, {a, b});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    QListWidget *series = list(*w, QStringLiteral("文件列表"));
    bool edited = false;
    // The timer is queued before the click and fires when the run first lets events through, which
    // puts the edits in the middle of the run. clickStart returns only when the run is over, so
    // the captured locals outlive the callback.
    QTimer::singleShot(0, w.get(), [&] {
        EXPECT_TRUE(w->isRunning());
        EXPECT_FALSE(child<QPushButton>(*w, QStringLiteral("一键写入"))->isEnabled());
        // Takes 乙 off the series list while the run still has it ahead. It must be imported all
        // the same, since the run works from the files listed when it started.
        doubleClickRow(series, 1);
        DropFiles(list(*w, QStringLiteral("文件列表2"))->viewport(), {c});
        edited = true;
    });
    clickStart(*w);

    // Without this check the test could pass with a callback that never ran, and with it the
    // expectations inside it.
    EXPECT_TRUE(edited);
    EXPECT_TRUE(QFile::exists(storeFile(QStringLiteral("甲\\SH600000.Dat"))));
    EXPECT_TRUE(QFile::exists(storeFile(QStringLiteral("乙\\SH600000.Dat"))));
    EXPECT_FALSE(QFile::exists(storeFile(QStringLiteral("丙.str"))));
    EXPECT_TRUE(logTexts(*w).last().startsWith(QStringLiteral(" 所有文件导入完成，导入2个文件")));
    EXPECT_EQ(items(series), QStringList{EntryOf(a)});
    EXPECT_EQ(items(list(*w, QStringLiteral("文件列表2"))), QStringList{EntryOf(c)});
    // The edit is also saved: the list file holds only the remaining entry, and the end of the run
    // does not write the old list back.
    EXPECT_EQ(ReadBytes(progFile(QStringLiteral("文件列表.txt"))), Gbk(EntryOf(a) + QStringLiteral("\r\n\r\n")));
}

TEST_F(WindowTest, ClosingDuringARunFinishesTheFileUnderWayThenCloses)
{
    const QString a = input(QStringLiteral("甲.txt"), kSeriesText);
    const QString b = input(QStringLiteral("乙.txt"), kSeriesText);
    writeListFile(ListKind::Series, {a, b});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    bool stillOpen = false;
    // The close request arrives from the event loop while the run is going on. Visibility is
    // sampled right after close() because by the time clickStart returns the window is gone from
    // the screen.
    QTimer::singleShot(0, w.get(), [&] {
        w->close();
        stillOpen = w->isVisible();
    });
    clickStart(*w);

    EXPECT_TRUE(stillOpen);  // the close waited for the run
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(w->isRunning());
    // Both records are there, so the first file was written completely and not cut off by the
    // close.
    EXPECT_EQ(ReadBytes(storeFile(QStringLiteral("甲\\SH600000.Dat"))),
              SeriesBytes({{1567987200, 5.5f}, {1568073600, 5.6f}}));
    // The second file was still waiting when the close was requested and must not be started.
    EXPECT_FALSE(QFile::exists(storeFile(QStringLiteral("乙\\SH600000.Dat"))));
    // The closing line would claim that all files were imported, so a run that was cut short must
    // not log it.
    for (const QString &line : logTexts(*w))
        EXPECT_FALSE(line.contains(QStringLiteral("所有文件导入完成")));
}

TEST_F(WindowTest, TheRunLeavesTheLastSeriesEntrySelectedThroughout)
{
    const QStringList files = {input(QStringLiteral("甲.txt"), kSeriesText), input(QStringLiteral("乙.txt"), kSeriesText),
                               input(QStringLiteral("丙.txt"), kSeriesText)};
    writeListFile(ListKind::Series, files);
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    auto w = start();
    QListWidget *series = list(*w, QStringLiteral("文件列表"));
    std::vector<int> rows;
    // Being declared after the variables its callback captures, the timer is destroyed before them
    // and cannot fire into dead references.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
        // Ticks outside the run are ignored, so each sampled row is one the user could have seen
        // while files were being imported.
        if (w->isRunning())
            rows.push_back(series->currentRow());
    });
    sampler.start(1);
    clickStart(*w);
    sampler.stop();
    // The timer can only tick if the run processes events. With no samples the loop below would
    // pass without having looked at a single row.
    ASSERT_FALSE(rows.empty()) << "the run lets events through between files";
    // Row 2 is the last of the three entries, counted from 0. The selection must not walk along
    // with the file being imported.
    for (int row : rows)
        EXPECT_EQ(row, 2);
    EXPECT_EQ(series->currentRow(), 2);
}

// ---- the DZH root before and after a run ----

TEST_F(WindowTest, BeforeARunTheRootIsCleanedAndARootThatIsNoInstallationIsAskedAbout)
{
    writeListFile(ListKind::Series, {input(QStringLiteral("市盈率.txt"), kSeriesText)});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    // Two separate folders, because the run answered with 是 creates a USERDATA tree in its folder,
    // and the 否 row needs one that is still bare.
    QTemporaryDir bareYes, bareNo;
    const QString sep = QDir::separator();
    const QString selfData = dzhRoot() + sep + QStringLiteral("USERDATA") + sep + QStringLiteral("SelfData");

    struct Row {
        const char *what;
        QString typed;
        QString root;                // the cleaned root the run uses
        std::optional<bool> answer;  // the answer to the root question; none: not asked
        bool written;
    };
    // The first row shows the cleaning: outer spaces and the quotes around the path go, and the
    // bare path is left, which is a real installation and needs no question. The other rows are
    // already clean but fail the check of the root.
    const Row rows[] = {
        {"an installation as 复制为路径 pastes it", QStringLiteral("  \"") + dzhRoot() + QStringLiteral("\" "), dzhRoot(),
         std::nullopt, true},
        {"a folder without USERDATA, 是", Native(bareYes.path()), Native(bareYes.path()), true, true},
        {"a folder without USERDATA, 否", Native(bareNo.path()), Native(bareNo.path()), false, false},
        {"the SelfData folder itself, 否", selfData, selfData, false, false},
        {"the program folder the box shows at a fresh start, 否", prog(), prog(), false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        dialogs_ = ScriptedDialogs();
        if (row.answer)
            dialogs_.answers.push_back(*row.answer);
        auto w = start();
        auto *box = child<QLineEdit>(*w, QStringLiteral("大智慧目录"));
        box->setText(row.typed);
        const QString question = store::DzhRootQuestion(store::CheckDzhRoot(row.root));  // before anything is written
        clickStart(*w);

        EXPECT_EQ(box->text(), row.root);
        if (row.answer) {
            // For the row answered with 是 this count matters as well: its root differs from the
            // one in the settings, yet no second question follows the import.
            ASSERT_EQ(dialogs_.asked.size(), 1u);  // and no offer to keep a root that failed
            EXPECT_EQ(dialogs_.asked[0].title, QStringLiteral("提示"));
            EXPECT_EQ(dialogs_.asked[0].text, question);
            // Makes sure the expected text is a real question. Two empty strings would also have
            // compared equal above.
            EXPECT_TRUE(question.contains(QStringLiteral("USERDATA"))) << question.toStdString();
            // No is preset here, since the answer 是 creates a store tree in a folder that does not
            // look like an installation.
            EXPECT_EQ(dialogs_.asked[0].preset, DefaultAnswer::No);
        } else {
            EXPECT_TRUE(dialogs_.asked.empty());
        }
        EXPECT_EQ(QFile::exists(SeriesStoreFile(row.root, QStringLiteral("市盈率"))), row.written);
        if (!row.written) {
            // Nothing at all: no store tree, no log, the button ready for the next try.
            EXPECT_FALSE(QFileInfo::exists(ToFsPath(row.root + sep + QStringLiteral("USERDATA"))));
            // A refused root must not make the run fall back to the installation named in the
            // settings either.
            EXPECT_FALSE(QFileInfo::exists(ToFsPath(store::SelfDataFolder(dzhRoot()) + QStringLiteral("市盈率"))));
            EXPECT_EQ(logLines(*w), QStringList());
            EXPECT_TRUE(child<QPushButton>(*w, QStringLiteral("一键写入"))->isEnabled());
            EXPECT_FALSE(box->isReadOnly());
        }
        EXPECT_TRUE(dialogs_.shown.empty());
        // The first row writes into the shared installation. Without this removal the later rows,
        // which expect that folder to be absent, would fail because of it.
        QDir(ToFsPath(store::SelfDataFolder(dzhRoot()) + QStringLiteral("市盈率"))).removeRecursively();
    }
}

TEST_F(WindowTest, ABlankRootIsRefusedWithoutAQuestion)
{
    writeListFile(ListKind::Series, {input(QStringLiteral("市盈率.txt"), kSeriesText)});
    auto w = start();
    // Once the spaces and the quotes are taken away nothing is left, so this counts as blank
    // although the box holds text.
    child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(QStringLiteral(" \"\" "));
    clickStart(*w);
    EXPECT_TRUE(dialogs_.asked.empty());
    ASSERT_EQ(dialogs_.shown.size(), 1u);
    EXPECT_TRUE(dialogs_.shown[0].text.startsWith(QStringLiteral("请先填写大智慧根目录")));
    EXPECT_EQ(logLines(*w), QStringList());
    // The blank root must not be taken for the program folder, which is what the box shows when
    // the settings name no root.
    EXPECT_FALSE(QFileInfo::exists(ToFsPath(prog() + QStringLiteral("USERDATA"))));
}

TEST_F(WindowTest, AfterARunIntoAnotherInstallationTheUserIsAskedOnceWhetherToKeepIt)
{
    const QString sep = QDir::separator();
    struct Row {
        const char *what;
        std::optional<QString> setting;  // [大智慧目录] 目录 before the run
        std::optional<bool> answer;      // none: not asked
        bool fileGone;                   // the listed file is deleted before the run
        QString keyAfter;
        size_t askedAfterSecondRun;      // a second run with the file in place
    };
    // The third row shows that roots are compared without regard to a separator at the end: no
    // question comes up and the setting keeps its spelling. In the last row the first run imports
    // nothing and does not ask, so the one question comes from the second run.
    const Row rows[] = {
        {"no root in the settings, 是", std::nullopt, true, false, dzhRoot(), 1},
        {"another root in the settings, 否", QStringLiteral("E:\\dzh"), false, false, QStringLiteral("E:\\dzh"), 1},
        {"the settings' root with a separator at the end", dzhRoot() + sep, std::nullopt, false, dzhRoot() + sep, 0},
        {"nothing imported", QStringLiteral("E:\\dzh"), std::nullopt, true, QStringLiteral("E:\\dzh"), 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        dialogs_ = ScriptedDialogs();
        if (row.answer)
            dialogs_.answers.push_back(*row.answer);
        // The settings file outlives a pass of the loop. It has to go so that the root kept by one
        // row is not found by the next, above all for a row that starts with no setting.
        QFile::remove(progFile(QStringLiteral("Lumenra_setup.ini")));
        if (row.setting)
            writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), *row.setting);
        const QString file = input(QStringLiteral("市盈率.txt"), kSeriesText);
        writeListFile(ListKind::Series, {file});
        auto w = start();
        // The root is typed into the box and not written to the settings, because the difference
        // between the two is what leads to the question.
        child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(dzhRoot());
        if (row.fileGone)
            QFile::remove(ToFsPath(file));
        clickStart(*w);

        if (row.answer) {
            ASSERT_EQ(dialogs_.asked.size(), 1u);
            EXPECT_EQ(dialogs_.asked[0].text, kKeepRootQuestion);
            // Yes is preset here, unlike in the question about a root that is no installation:
            // this root has just taken an import.
            EXPECT_EQ(dialogs_.asked[0].preset, DefaultAnswer::Yes);
        } else {
            EXPECT_TRUE(dialogs_.asked.empty());
        }
        EXPECT_EQ(IniRead(prog() + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("大智慧目录"), QStringLiteral("目录")),
                  row.keyAfter);
        // Asked once: after an answer, a second run into the same root does not ask again
        // (answered 否 by the fake when it does).
        input(QStringLiteral("市盈率.txt"), kSeriesText);
        clickStart(*w);
        // The fake is not reset between the two runs, so this is the total of both. A 1 in a row
        // already asked after its first run means that the second one stayed silent.
        EXPECT_EQ(dialogs_.asked.size(), row.askedAfterSecondRun);
        // The next start shows the kept root.
        EXPECT_EQ(MainWindow(prog(), &dialogs_).findChild<QLineEdit *>(QStringLiteral("大智慧目录"))->text(),
                  row.keyAfter.isEmpty() ? prog() : row.keyAfter);
        QFile::remove(SeriesStoreFile(dzhRoot(), QStringLiteral("市盈率")));
    }
}

// ---- the preview and the record lines ----

TEST_F(WindowTest, ShiftStartPreviewsTheRunAndOnlyImportWritesWhatItSaid)
{
    const QString folder = dzh_.path() + QStringLiteral("/USERDATA/SelfData/市盈率");
    ASSERT_TRUE(QDir().mkpath(folder));
    // 09-09 stays as it is, 09-10 is replaced, 09-11 and SZ000001 are added; the line
    // whose value is no number is skipped.
    WriteBytes(folder + QStringLiteral("/SH600000.Dat"), SeriesBytes({{1567987200, 5.5f}, {1568073600, 4.0f}}));
    const QString series = input(QStringLiteral("市盈率.txt"),
                                 QStringLiteral("SH600000\t2019-09-09\t5.5\r\nSH600000\t2019-09-10\t5.6\r\n"
                                                "SZ000001\t2019-09-09\t7\r\nSH600000\t2019-09-12\tabc\r\nSH600000\t2019-09-11\t5.7\r\n"));
    writeListFile(ListKind::Series, {series});
    writeSettings(QStringLiteral("大智慧目录"), QStringLiteral("目录"), dzhRoot());
    // The new file is SZ000001.Dat and the changed one SH600000.Dat. The dates end at 09-11 and
    // not at 09-12, because the skipped line with the value abc does not count towards the range.
    const QString summary = QStringLiteral(
        "市盈率（序列）：新建 1 个文件，修改 1 个；新增 2 条记录，替换 1 条，未变 1 条；日期 2019-09-09 - 2019-09-11");

    // A snapshot of names and contents of the files below the root, so that a changed file shows
    // up as well as an added or a removed one.
    const std::map<QString, QByteArray> before = FilesBelow(dzh_.path());
    struct Row {
        const char *what;
        bool answer;  // 导入 or 取消
    };
    // 取消 has to come first. It leaves the store as it was, and the second pass then meets the same
    // starting state and the same summary; after an import there would be nothing left to add.
    for (const Row &row : {Row{"取消", false}, Row{"导入", true}}) {
        SCOPED_TRACE(row.what);
        dialogs_ = ScriptedDialogs();
        dialogs_.answers = {row.answer};
        auto w = start();
        QTest::mouseClick(child<QPushButton>(*w, QStringLiteral("一键写入")), Qt::LeftButton, Qt::ShiftModifier);

        // The preview is the single question in both passes. The root is already the one in the
        // settings, so the import asks nothing afterwards.
        ASSERT_EQ(dialogs_.asked.size(), 1u);
        const QString dialog = dialogs_.asked[0].text;
        EXPECT_EQ(dialogs_.asked[0].title, QStringLiteral("导入预览"));
        EXPECT_TRUE(dialog.contains(summary)) << dialog.toStdString();
        if (!row.answer) {
            // Nothing written: not the store, not a backup, not the window's log.
            EXPECT_EQ(FilesBelow(dzh_.path()), before);
            EXPECT_TRUE(logLines(*w).isEmpty()) << logLines(*w).join(QLatin1Char('\n')).toStdString();
            continue;
        }
        // What the preview said is what the run did.
        EXPECT_EQ(ReadBytes(folder + QStringLiteral("/SH600000.Dat")),
                  SeriesBytes({{1567987200, 5.5f}, {1568073600, 5.6f}, {1568160000, 5.7f}}));
        EXPECT_EQ(ReadBytes(folder + QStringLiteral("/SZ000001.Dat")), SeriesBytes({{1567987200, 7.0f}}));
        const QStringList log = logTexts(*w);
        // The import counts a record written again with its old value as replaced; the
        // preview tells it apart (1 replaced, 1 unchanged).
        EXPECT_TRUE(log.contains(QStringLiteral(" 写入：新增2条，替换2条，股票文件2个"))) << log.join(QLatin1Char('\n')).toStdString();
        // The run's lines that name the skipped line are in the preview as well.
        qsizetype skipLines = 0;
        for (const QString &line : log)
            if (line.contains(QStringLiteral("跳过"))) {
                ++skipLines;
                // The log line starts with a space that the preview need not have, so it is
                // trimmed before the search.
                EXPECT_TRUE(dialog.contains(line.trimmed())) << line.toStdString() << "\n" << dialog.toStdString();
            }
        // Guards the loop above, which would pass without a check if the log named no skipped
        // line.
        EXPECT_GT(skipLines, 0) << log.join(QLatin1Char('\n')).toStdString();
    }
}

TEST_F(WindowTest, ImportIntoDzhPutsTheRecordLinesOfList2IntoTheRootUnderTheDataName)
{
    // Has to be written before the window is created. The button tested here must be visible,
    // which is asserted before it is clicked.
    writeSettings(QStringLiteral("界面"), QStringLiteral("高级"), QStringLiteral("1"));
    struct Row {
        const char *what;
        const char16_t *kind;  // the rule's data kind
        QStringList records;
        std::map<QString, QByteArray> store;  // expected files under SelfData
    };
    // The records carry bare codes and the store names show the market added: 600000 becomes
    // SH600000 and 000001 becomes SZ000001. In the string record the second field is the code and
    // the fourth the text. The empty bytes of the .str entry are not compared; that file is
    // decoded instead.
    const Row rows[] = {
        {"series", collect::kDataKindSeries,
         {QStringLiteral("600000|20190909,12.5|"), QStringLiteral("no record line"), QStringLiteral("000001|20190910,7|")},
         {{QStringLiteral("规则数据\\SH600000.Dat"), SeriesBytes({{1567987200, 12.5f}})},
          {QStringLiteral("规则数据\\SZ000001.Dat"), SeriesBytes({{1568073600, 7.0f}})}}},
        {"string", collect::kDataKindString,
         {QStringLiteral("1|600000|99|20190909利好|12.500"), QStringLiteral("no record line")},
         {{QStringLiteral("规则数据.str"), QByteArray()}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        QTemporaryDir dzh, notInstalled;
        // Only one of the two folders gets the USERDATA tree, so the same button can be tried
        // first on a refused root and then on an accepted one.
        ASSERT_TRUE(QDir(dzh.path()).mkpath(QStringLiteral("USERDATA/SelfData")));
        dialogs_ = ScriptedDialogs();
        // One answer is scripted, and the question about the first root uses it up. The later
        // question whether to keep the root gets the fake's own answer.
        dialogs_.answers = {false};
        auto w = start();
        CollectUi *ui = w->collectUi();
        // The selected item supplies the data name, which is why the expected files carry 规则数据 as
        // their folder or file name.
        ui->engine().dataItems().items = {{QStringLiteral("规则数据"), 9, QStringLiteral("1")}};
        ui->engine().dataItems().selected = 0;
        ui->engine().state().dataKind = QString::fromUtf16(row.kind);
        ui->display().records = row.records;
        QPushButton *button = ExtractControls(ui->extractPanel()).导入大智慧;
        ASSERT_TRUE(button->isVisible());

        // A root that is no DZH installation is asked about first: 否 writes nothing.
        child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(Native(notInstalled.path()));
        QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_EQ(dialogs_.asked.size(), 1u);
        // The folder must be entirely empty, which rules out a backup or an empty store tree as
        // well as data files.
        EXPECT_TRUE(QDir(notInstalled.path()).isEmpty());

        child<QLineEdit>(*w, QStringLiteral("大智慧目录"))->setText(Native(dzh.path()));
        QTest::mouseClick(button, Qt::LeftButton);
        // After it, as after the start button's run: whether to keep the new root.
        ASSERT_EQ(dialogs_.asked.size(), 2u);
        EXPECT_EQ(dialogs_.asked[1].text, QStringLiteral("以后都使用这个大智慧目录吗？"));
        const QString selfData = store::SelfDataFolder(Native(dzh.path()));
        for (const auto &[file, bytes] : row.store) {
            const QByteArray stored = ReadBytes(ToFsPath(selfData + file));
            if (file.endsWith(QStringLiteral(".str"))) {
                ASSERT_EQ(stored.size(), store::kStringRecordSize) << file.toStdString();
                const store::StringRecord record = store::DecodeString(stored.constData());
                EXPECT_EQ(record.code, QByteArray("SH600000"));
                EXPECT_EQ(record.text, Gbk(QStringLiteral("20190909利好")));
            } else {
                EXPECT_EQ(stored, bytes) << file.toStdString();
            }
        }
        // The run of the start button: its log lines, a backup to undo, and the line it
        // could not store named as a warning.
        const QStringList log = logTexts(*w);
        const QString joined = log.join(QLatin1Char('\n'));
        EXPECT_TRUE(joined.contains(QStringLiteral("导入成功【"))) << joined.toStdString();
        EXPECT_TRUE(joined.contains(QStringLiteral("数据名：规则数据"))) << joined.toStdString();
        // The unusable line does not stop the import: in the series row it stands between two good
        // records, and both of them are stored.
        EXPECT_TRUE(log.last().startsWith(QStringLiteral(" 警告【采集】")) && log.last().endsWith(QStringLiteral("no record line")))
            << joined.toStdString();
        // Exactly one backup run is recorded, although the store held no files before the import.
        EXPECT_EQ(store::ListBackupRuns(Native(dzh.path())).size(), 1);
    }
}
