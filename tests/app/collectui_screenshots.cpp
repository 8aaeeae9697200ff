// Saves PNG pictures of the collection windows: the main window in advanced mode after a
// test import, each rule panel, the rule wizard Form3 and the source viewer Form5.
// Usage: collectui_screenshots <output folder>
#include "app/collect/collectui.h"
#include "app/widgets/sourcebox.h"
#include "app/collect/recordpanel.h"
#include "app/collect/rulepanels.h"
#include "app/collect/rulewizard.h"
#include "app/collect/sourceviewer.h"
#include "app/mainwindow.h"
#include "app/tdx/tdxpanel.h"
#include "base/codec.h"
#include "collect/run.h"
#include "../common/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTimer>

#include <cstdio>

namespace {

using lumenra::testing::PrintedMessages;

void Write(const QString &path, const QString &text) { lumenra::testing::WriteFileGbk(path, text); }

bool Save(QWidget &w, const QString &path) { return lumenra::testing::SavePicture(w, path); }

}  // namespace

int main(int argc, char **argv)
{
    // The smallest screen advanced mode has to fit: 1366x768, less a 40-pixel task bar
    // that the offscreen platform does not have; another size as a second argument (WxH).
    QSize screen(1366, 768);
    if (argc > 2)
        if (const QStringList wh = QString::fromLocal8Bit(argv[2]).split(u'x'); wh.size() == 2)
            screen = QSize(wh[0].toInt(), wh[1].toInt());
    QTemporaryDir screenConfig;
    lumenra::testing::UseOffscreenScreen(screenConfig.path(), screen.width(), screen.height(), 1.0);
    QApplication app(argc, argv);
    const QString out = lumenra::testing::OutputFolder(argc, argv);
    using namespace lumenra;
    using namespace lumenra::app;
    PrintedMessages messages;
    bool ok = true;

    QTemporaryDir prog;
    const QString p = prog.path() + u'/';
    Write(p + QStringLiteral("Lumenra_setup.ini"), QStringLiteral("[界面]\r\n高级=1\r\n"));
    QString page = QStringLiteral("<table>\r\n代码|名称|日期|收盘|涨跌\r\n");
    const char *names[] = {"浦发银行", "平安银行", "万科A", "招商银行", "贵州茅台"};
    const char *codes[] = {"sh600000", "sz000001", "sz000002", "sh600036", "sh600519"};
    for (int i = 0; i < 5; ++i)
        page += QString::fromLatin1(codes[i]) + u'|' + QString::fromUtf8(names[i]) + QStringLiteral("|2019-09-09|") +
                QString::number(10.5 + i * 3.25) + u'|' + QString::number(i % 2 ? -0.12 * i : 0.3 * i) + QStringLiteral("\r\n");
    page += QStringLiteral("</table>\r\n");
    Write(p + QStringLiteral("行情.txt"), page);

    MainWindow w(p, &messages);
    CollectUi *ui = w.collectUi();
    collect::CollectEngine &engine = ui->engine();
    engine.dataItems().items = {{QStringLiteral("收盘价"), 5, QStringLiteral("1")},
                                {QStringLiteral("涨跌幅"), 6, QStringLiteral("1")}};
    engine.dataItems().selected = 0;
    engine.clickTask(QStringLiteral("序列|行情.txt"));
    engine.rule().startMarker = QStringLiteral("<table>");
    engine.rule().endMarker = QStringLiteral("</table>");
    ui->refresh();
    ui->extractPanel()->setListSeparator(QStringLiteral("\r\n"));
    ui->extractPanel()->setDataSeparator(QStringLiteral("|"));
    ui->extractPanel()->setSequenceNumber(extract::SequenceField::Code, QStringLiteral("0"));
    ui->extractPanel()->setSequenceNumber(extract::SequenceField::Value, QStringLiteral("3"));
    ui->testImport();
    ui->extractPanel()->setSequenceNumber(extract::SequenceField::Time, QStringLiteral("2"));
    ui->extractPanel()->nextItem();
    w.show();
    QTest::qWait(200);
    // Advanced mode as the screen shows it: the main window with the collection and TDX
    // tool windows beside it.
    ok &= lumenra::testing::SaveScreenPicture({&w, ui->toolWindow(), w.tdxPanel()}, screen,
                                              out + QStringLiteral("/collect-advanced.png"));
    ok &= Save(*ui->toolWindow(), out + QStringLiteral("/collect-tools.png"));

    for (int n = 1; n <= 6; ++n) {
        ui->rulePanels()->switchPanel(n);
        QTest::qWait(20);
        ok &= Save(*ui->rulePanels(), out + QStringLiteral("/collect-panel%1.png").arg(n));
    }
    ui->rulePanels()->switchPanel(2);

    ui->extractPanel()->setSequenceNumber(extract::SequenceField::Code, QStringLiteral("9"));
    QTest::qWait(20);
    ok &= Save(*ui->extractPanel(), out + QStringLiteral("/collect-extract-hint.png"));

    ui->openWizard();
    QTest::qWait(50);
    ok &= Save(*ui->ruleWizard(), out + QStringLiteral("/collect-form3.png"));

    ui->openViewer();
    SourceViewer *viewer = ui->sourceViewer();
    viewer->resize(800, 640);
    // The five steps: start marker, end marker, list separator, one list item, data separator.
    const auto select = [&](int box, const QString &what, bool last) {
        SourceBox *b = viewer->findChild<SourceBox *>(QStringLiteral("Text1(%1)").arg(box));
        const QString shown = b->toPlainText();
        const qsizetype at = last ? shown.lastIndexOf(what) : shown.indexOf(what);
        if (at < 0)
            return;
        QTextCursor c = b->textCursor();
        c.setPosition(static_cast<int>(at));
        c.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
        b->setTextCursor(c);
        ui->sourceViewer()->selectionDone(box);
    };
    select(0, QStringLiteral("涨跌\n"), false);
    select(1, QStringLiteral("sh600519"), true);
    select(2, QStringLiteral("\n"), false);
    ui->sourceViewer()->pickItem(1);
    select(3, QStringLiteral("|"), false);
    QTest::qWait(50);
    ok &= Save(*viewer, out + QStringLiteral("/collect-form5.png"));
    return ok ? 0 : 1;
}
