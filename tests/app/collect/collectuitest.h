#pragma once
// The fixture of the collection window tests: a main window over a temporary program
// folder, with dialogs and an opener that answer at once.
#include "../apptest.h"
#include "collectcontrols.h"

#include "app/collect/collectui.h"
#include "app/collect/rulefiles.h"
#include "app/collect/recordpanel.h"
#include "app/collect/rulepanels.h"
#include "app/collect/rulewizard.h"
#include "app/collect/sourceviewer.h"
#include "app/widgets/sourceview.h"
#include "app/collect/recordmodel.h"
#include "app/tdx/userblockswindow.h"
#include "app/tdx/formulatextwindow.h"
#include "app/mainwindow.h"
#include "app/widgets/screenplace.h"
#include "app/tdx/tdxpanel.h"
#include "base/ini.h"
#include "collect/run.h"
#include "../../common/clirun.h"
#include "../../common/testhttpserver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace lumenra::app {


using lumenra::testing::ExtractControls;
using lumenra::testing::RecordControls;
using lumenra::testing::RuleControls;
using lumenra::testing::ViewerControls;
using lumenra::testing::WizardControls;

using extract::SequenceField;
using lumenra::testing::ScriptedDialogs;
using lumenra::testing::WriteGbk;

inline const QString CRLF = QStringLiteral("\r\n");

class RecordingOpener : public Opener {
public:
    void open(const QUrl &target) override { opened.append(target); }
    QList<QUrl> opened;
};

class CollectUiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(prog_.isValid());
        ASSERT_TRUE(dzh_.isValid());
        // An installed DZH has its data folder; a run into another folder would ask first.
        ASSERT_TRUE(QDir(dzh_.path()).mkpath(QStringLiteral("USERDATA")));
    }
    QString prog() const { return prog_.path() + u'/'; }
    QString file(const QString &name) const { return prog() + name; }

    void start(bool advanced = false)
    {
        if (advanced)
            WriteGbk(file(QStringLiteral("Lumenra_setup.ini")), QStringLiteral("[界面]\r\n高级=1\r\n"));
        w = std::make_unique<MainWindow>(prog(), &dialogs);
        ui = w->collectUi();
        ASSERT_NE(ui, nullptr);
        ui->setOpener(&opener);
        ui->setClock([] { return QDateTime(QDate(2019, 9, 10), QTime(9, 30), QTimeZone::utc()); });
        auto *timer = w->findChild<QTimer *>(QStringLiteral("延迟读取默认"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
    }

    // A loaded series task over a local source.
    void loadSource(const QString &text, const QString &kind = QStringLiteral("序列"))
    {
        WriteGbk(file(QStringLiteral("行情.txt")), text);
        ui->engine().clickTask(kind + QStringLiteral("|行情.txt"));
        collect::RuleRecord &r = ui->engine().rule();
        r.codeIndex = QStringLiteral("0");
        r.timeIndex = QStringLiteral("1");
        r.valueIndex = QStringLiteral("2");
        ui->refresh();
    }
    ExtractControls ex() const { return ExtractControls(ui->extractPanel()); }
    RecordControls rec() const { return RecordControls(ui->recordPanel()); }
    QStringList recordRows() const
    {
        QStringList rows;
        RecordListModel *m = ui->recordModel();
        for (int i = 0; i < m->rowCount(); ++i)
            rows.append(m->data(m->index(i)).toString());
        return rows;
    }
    QStringList messageTexts() const { return dialogs.shownTexts(); }
    QListWidget *log() const { return w->findChild<QListWidget *>(QStringLiteral("任务完成度")); }

    QTemporaryDir prog_, dzh_;
    ScriptedDialogs dialogs;
    RecordingOpener opener;
    std::unique_ptr<MainWindow> w;
    CollectUi *ui = nullptr;
};

inline const QString kSource = QStringLiteral("代码|日期|数值\r\n600000|2019-09-09|12.5\r\nsz000001|1567987200|1,234\r\n");

// What a box shows of raw: each CR LF, lone CR or lone LF as one break.
inline QString ShownForm(QString raw)
{
    raw.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    raw.replace(u'\r', u'\n');
    return raw;
}

// A source that shows longer than SourceBox::kBuildAside: line repeated past it.
inline QString LongSource(const QString &line)
{
    const qsizetype times = SourceBox::kBuildAside / ShownForm(line).size() + 1;
    return line.repeated(times);
}

}  // namespace lumenra::app
