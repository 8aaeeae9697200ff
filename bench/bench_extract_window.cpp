// The test import in the window: the same generated source as bench_extract (200,000
// list items by default), through the main window's "测试导入" with its record list,
// event processing and count, against the engine's test import alone, in the same run.
//
//   bench_extract_window [items] [repetitions]      (offscreen unless a display is set)
#include "app/collect/collectui.h"
#include "app/collect/recordpanel.h"
#include "app/collect/rulepanels.h"
#include "app/collect/rulewizard.h"
#include "app/collect/sourceviewer.h"
#include "app/collect/recordmodel.h"
#include "app/mainwindow.h"
#include "base/codec.h"
#include "collect/run.h"

#include "benchsupport.h"
#include "tablerule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using namespace lumenra;
using lumenra::bench::Median;
using lumenra::bench::Seconds;

class QuietMessages : public MessageBoxes {
public:
    void show(MessageIcon, const QString &, const QString &text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

class Host : public extract::TestImportHost {
public:
    void showMessage(const QString &) override {}
    void logFailureLine(const QString &) override {}
};

QString Source(int items)
{
    QString s;
    s.reserve(qsizetype(items) * 110);
    s += QStringLiteral("<table>\r\n代码|名称|日期|收盘|涨跌|成交量|成交额|换手|市盈率|备注\r\n");
    for (int i = 0; i < items; ++i)
        s += QStringLiteral(
                 "<tr>sh%1|浦发银行|2019-09-%2|%3.5|-0.1|%4万|1|1.2%|15.3|正常 trading day, no remark</tr>\r\n")
                 .arg(600000 + i % 300000)
                 .arg(1 + i % 28, 2, 10, QLatin1Char('0'))
                 .arg(i % 1000)
                 .arg(100 + i % 9000);
    s += QStringLiteral("</table>\r\n");
    return s;
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int items = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int reps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    QTemporaryDir dir;
    QFile settings(dir.filePath(QStringLiteral("Lumenra_setup.ini")));
    if (settings.open(QIODevice::WriteOnly))
        settings.write(codec::Encode(QStringLiteral("[界面]\r\n高级=1\r\n")));
    settings.close();
    QuietMessages messages;
    app::MainWindow w(dir.path() + u'/', &messages);
    w.show();
    app::CollectUi *ui = w.collectUi();
    const QString source = Source(items);

    std::vector<double> window, engine;
    qsizetype rows = 0;
    for (int r = 0; r < reps; ++r) {
        collect::CollectionState &state = ui->engine().state();
        state.dataSource = QStringLiteral("bench.txt");
        state.dataKind = QStringLiteral("序列");
        state.currentSource = source;
        lumenra::bench::PrepareTableRule(ui->engine().rule());
        window.push_back(Seconds([&] { ui->testImport(); }));
        rows = ui->recordModel()->rowCount();

        collect::RuleRecord rule;
        lumenra::bench::PrepareTableRule(rule);
        collect::CollectionState alone = state;
        alone.currentSource = source;
        extract::ExtractContext context;
        extract::ExtractionDisplay display;
        Host host;
        // Timing only: the record count printed with the figures shows what was built.
        engine.push_back(
            Seconds([&] { (void)extract::TestImport(rule, alone, store::DataItemList{}, context, display, host); }));
    }
    std::printf("items %d: %lld rows in List2\n", items, static_cast<long long>(rows));
    std::printf("window test import  %.3f s (source box, record list, count, events)\n", Median(window));
    std::printf("engine test import  %.3f s\n", Median(engine));
    std::printf("window / engine     %.2f\n", Median(window) / Median(engine));
    return 0;
}
