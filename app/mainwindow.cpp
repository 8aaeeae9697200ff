// The main window as wiring: it sets up the form, hands the controls to the parts that
// work on them (the lists, the runs, the log's commands, the collection side and the TDX
// tools) and connects the buttons to them.
#include "app/mainwindow.h"

#include "app/collect/collectui.h"
#include "app/importrunner.h"
#include "app/listtargets.h"
#include "app/logcommands.h"
#include "app/logwindow.h"
#include "app/runhost.h"
#include "app/startup.h"
#include "app/tdx/tdxpanel.h"
#include "app/unansweredquestions.h"
#include "app/undocommand.h"
#include "app/widgets/advancedmode.h"
#include "app/widgets/logmodel.h"
#include "app/widgets/dialogs.h"
#include "app/widgets/progressbar.h"
#include "app/widgets/screenplace.h"
#include "base/ini.h"
#include "base/programfiles.h"
#include "collect/run.h"
#include "store/backup.h"
#include "ui_mainwindow.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <optional>

namespace lumenra::app {

namespace {

// Client area: every control as placed (they reach 697 x 553) with the same 8-pixel
// margin on the right and at the bottom as on the left and at the top.
constexpr int kClientWidth = 705;
constexpr int kClientHeight = 561;

}  // namespace

struct MainWindow::Impl {
    MainWindow *window;
    QString programDir;  // 程序目录
    QtDialogs ownDialogs;
    std::optional<UnansweredQuestions> unanswered;
    Dialogs *dialogs;                // of this window, the collection windows and the TDX tools
    TraceLog trace;                  // run.log
    OperationLog logLines;           // what 任务完成度 shows
    Ui::MainWindow ui;               // the controls as the form places them (app/mainwindow.ui)
    std::optional<LogCommands> log;  // the log's menus and window, and 菜单
    QTimer *startupTimer = nullptr;  // 延迟读取默认
    std::optional<ListTargets> lists;
    CollectUi *collectUi = nullptr;  // the collection panels and windows
    TdxPanel *tdx = nullptr;         // the TDX tools over the hidden controls and 菜单
    std::optional<WindowRunHost> host;
    std::optional<ImportRunner> runner;
    bool shiftOnStart = false;  // the last click on 开始导入 was made with Shift held

    Impl(MainWindow *w, const QString &dir, MessageBoxes *messages, Dialogs *given)
        : window(w), programDir(dir), ownDialogs(w), dialogs(given ? given : &ownDialogs),
          trace(dir + TraceLogFileName()), logLines(&trace)
    {
        if (messages != nullptr && given == nullptr)
            dialogs = &unanswered.emplace(*messages);
    }

    QString settingsFile() const { return programDir + SettingsFileName(); }
    void traceTag(const QString &tag) { trace.appendStamped(tag); }

    void setUp();
    void startUp();
    // The controls the collection side and the TDX tools use, handed over as typed structs.
    CollectControls collectControls();
    TdxControls tdxControls() const;
};

void MainWindow::Impl::setUp()
{
    ui.setupUi(window);

    const QFont barFont(WindowFontFamily(), 9);
    for (ProgressBar *bar : {ui.ProgressBar1, ui.ProgressBar2})
        bar->setTextFont(barFont);

    log.emplace(*window, *ui.任务完成度, logLines, *dialogs, programDir);

    startupTimer = new QTimer(window);
    startupTimer->setObjectName(QStringLiteral("延迟读取默认"));
    startupTimer->setInterval(100);
    startupTimer->setSingleShot(true);

    RunControls controls{ui.任务完成度, &logLines, ui.ProgressBar1, ui.ProgressBar2, ui.大智慧目录, ui.List1, {}};
    controls.collectionReset = [this](const QString &path) {
        if (collectUi != nullptr)
            collectUi->resetForImportFile(path);
    };
    host.emplace(controls, *dialogs, trace);

    lists.emplace(ListControls{ui.文件列表, ui.文件列表2, ui.文件列表3, ui.ProgressBar2, ui.Label12, startupTimer},
                  programDir, *dialogs, [this](const QString &tag) { traceTag(tag); });
    RunnerControls run{ui.大智慧目录,
                       ui.一键写入,
                       &*lists,
                       &*host,
                       &logLines,
                       [this] { log->openLogWindow(); },
                       [this] { window->close(); }};
    runner.emplace(std::move(run), settingsFile(), *dialogs, trace);

    // Drop targets: the three lists, the root box, the start button and the log; the
    // window's background takes what lands on no other target.
    window->setAcceptDrops(true);
    auto *drops = new DropFilter(
        window, *lists, {ui.大智慧目录, ui.一键写入, ui.任务完成度}, [this] { log->openLogWindow(); },
        [this](bool shift) { shiftOnStart = shift; });
    drops->install();
}

void MainWindow::Impl::startUp()
{
    // Both web panes show no dialogs of their own; the visible one starts blank.
    ui.WebBrowser2->clear();
    collectUi->clearWebPane();
    log->menu()->hide();
    window->setWindowTitle(Caption());

    const StartSettings settings = ReadStartSettings(settingsFile(), programDir);
    collectUi->setStartValues(settings.dataNumber, settings.fileName);
    ui.大智慧目录->setText(settings.root);

    // The trace log is recreated at every start (see traceTag for a failed write).
    trace.restart(QStringLiteral("加载软件1"));
    traceTag(QStringLiteral("加载软件2"));
    traceTag(QStringLiteral("加载软件3"));

    // Hidden panels: the waiting panel over the related-series list, 32 pixels in
    // from its left edge and centred on its height; the extraction panel's hint Picture1
    // 8 pixels right of the sequence-number box 代码序号.
    const QPoint listTopLeft = ui.文件列表->mapTo(window, QPoint(0, 0));
    ui.等待窗口->move(listTopLeft.x() + 32, listTopLeft.y() + (ui.文件列表->height() - ui.等待窗口->height()) / 2);
    collectUi->placeHint();
    ui.等待窗口->raise();

    startupTimer->start();
}

CollectControls MainWindow::Impl::collectControls()
{
    CollectControls c;
    c.seriesList = ui.文件列表;
    c.log = ui.任务完成度;
    c.rootBox = ui.大智慧目录;
    c.waitingPanel = ui.等待窗口;
    c.saveSeriesList = [this](const QStringList &entries) { return SaveList(programDir, ListKind::Series, entries); };
    return c;
}

TdxControls MainWindow::Impl::tdxControls() const
{
    TdxControls c;
    c.rootBox = ui.大智慧目录;
    c.seriesList = ui.文件列表;
    c.menu = log->menu();
    c.blocksButton = ui.Command11;
    c.formulaButton = ui.Command19;
    // The data-item boxes are the collection side's extraction panel's.
    const DataItemBoxes boxes = collectUi->dataItemBoxes();
    c.numberBox = boxes.number;
    c.names = boxes.names;
    c.kinds = boxes.kinds;
    c.kindLabel = boxes.kindLabel;
    return c;
}

MainWindow::MainWindow(const QString &programDir, Dialogs *dialogs, QWidget *parent)
    : MainWindow(programDir, nullptr, dialogs, parent)
{
}

MainWindow::MainWindow(const QString &programDir, MessageBoxes *messages, QWidget *parent)
    : MainWindow(programDir, messages, nullptr, parent)
{
}

MainWindow::MainWindow(const QString &programDir, MessageBoxes *messages, Dialogs *dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      d_(std::make_unique<Impl>(this, programDir, messages, dialogs))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowIcon(QIcon(QStringLiteral(":/lumenra/lumenra.png")));
    // Before the form is set up: the progress bars take the window's font as they start.
    setFont(QFont(WindowFontFamily(), 9));
    setFixedSize(kClientWidth, kClientHeight);

    d_->setUp();
    connect(d_->ui.一键写入, &QPushButton::clicked, this, &MainWindow::onStartClicked);
    connect(d_->startupTimer, &QTimer::timeout, this, &MainWindow::loadDefaultLists);
    connect(d_->ui.Command22, &QPushButton::clicked, this, &MainWindow::runStringPassOnly);
    connect(d_->ui.Command23, &QPushButton::clicked, this, &MainWindow::reloadLists);
    connect(d_->ui.Command2, &QPushButton::clicked, this, &MainWindow::readLocalFile);
    // The collection panels first: the TDX tools work on their data-number box.
    d_->collectUi = new CollectUi(this, d_->collectControls(), programDir, *d_->dialogs);
    d_->tdx = new TdxPanel(this, d_->tdxControls(), d_->programDir, *d_->dialogs, &d_->collectUi->engine().dataItems());
    d_->startUp();
    d_->collectUi->setAdvancedMode(AdvancedModeOn(d_->settingsFile()));
    connect(d_->collectUi, &CollectUi::importRecordLinesClicked, this, [this] {
        if (d_->runner->running())
            return;
        CollectUi &collect = *d_->collectUi;
        d_->runner->importRecordLines(collect.display().records, collect.engine().state().isSeries(),
                                      collect.engine().dataItems().selectedItem());
    });
    // The run backup's undo, for the root in 大智慧目录 (not while a run is under way).
    addLogCommand(QStringLiteral("撤销上次导入"), [this] {
        if (!d_->runner->running())
            UndoLastImport(d_->ui.大智慧目录->text(), store::BackupRunsFromSettings(d_->settingsFile()), *d_->dialogs);
    });
}

MainWindow::~MainWindow() = default;

QString MainWindow::programDirectory() const { return d_->programDir; }
QString MainWindow::runLogPath() const { return d_->trace.path(); }
bool MainWindow::isRunning() const { return d_->runner->running(); }
const store::RunState &MainWindow::runState() const { return d_->runner->state(); }
CollectUi *MainWindow::collectUi() const { return d_->collectUi; }
TdxPanel *MainWindow::tdxPanel() const { return d_->tdx; }
const OperationLog &MainWindow::operationLog() const { return d_->logLines; }
LogWindow *MainWindow::logWindow() const { return d_->log->logWindow(); }
void MainWindow::showLogWindow() { d_->log->openLogWindow(); }

QAction *MainWindow::addLogCommand(const QString &caption, const std::function<void()> &run)
{
    return d_->log->addCommand(caption, run);
}

QString MainWindow::Caption() { return WindowCaption(); }

void MainWindow::centreOnScreen() { CentreOnScreen(*this); }

// The window's background takes drops of files; a drop on any other control (a frame,
// a progress bar, a label, the web pane) reaches the window too, as the parent of a
// control that takes none, and is refused there.
bool MainWindow::onBackground(const QPoint &pos) const { return childAt(pos) == nullptr; }

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls() && onBackground(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->mimeData() && event->mimeData()->hasUrls() && onBackground(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    if (!onBackground(event->position().toPoint())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    d_->lists->dropOntoWindow(event->mimeData(), false);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    if (d_->runner->running()) {
        // Let the file under way finish; the run ends after it and closes the window.
        d_->host->closeRequested = true;
        event->ignore();
        return;
    }
    d_->startupTimer->stop();
    d_->log->closeLogWindow();
    event->accept();
}

void MainWindow::onStartClicked()
{
    const bool preview =
        std::exchange(d_->shiftOnStart, false) || QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    d_->runner->start(preview);
}

void MainWindow::loadDefaultLists()
{
    d_->traceTag(QStringLiteral("加载默认任务"));
    d_->startupTimer->stop();
    d_->lists->loadLists();
    d_->ui.WebBrowser2->setSource(StartPageUrl());
}

void MainWindow::runStringPassOnly() { d_->runner->runStringPass(); }

void MainWindow::reloadLists() { d_->lists->reloadLater(); }

void MainWindow::readLocalFile()
{
    const QString file = d_->collectUi->engine().state().dataSource;
    if (!d_->collectUi->readDataSourceFile())
        return;
    // Remembering the file name is a convenience for the next start; the text is loaded
    // whether or not it could be stored.
    (void)IniWrite(d_->programDir + QStringLiteral("lhb_setup.ini"), QStringLiteral("设置"), QStringLiteral("文件名"),
                   file);
}

}  // namespace lumenra::app
