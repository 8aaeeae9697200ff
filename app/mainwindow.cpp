// The main window: its start-up, the import run behind "开始导入", the lists, the log and
// the wiring of the collection and TDX sides to the controls they use.
#include "app/mainwindow.h"

#include "app/widgets/advancedmode.h"
#include "app/collect/collectui.h"
#include "collect/run.h"
#include "app/inputlists.h"
#include "app/widgets/logmodel.h"
#include "app/logwindow.h"
#include "app/widgets/messageboxes.h"
#include "app/widgets/progressbar.h"
#include "app/runhost.h"
#include "app/undocommand.h"
#include "app/widgets/screenplace.h"
#include "app/tdx/tdxpanel.h"
#include "base/ini.h"
#include "base/logtime.h"
#include "base/platform/files.h"
#include "base/programfiles.h"
#include "base/textrules.h"
#include "store/logtexts.h"
#include "store/backup.h"
#include "store/preview.h"
#include "store/recordlines.h"
#include "store/roots.h"
#include "ui_mainwindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <optional>

#ifndef LUMENRA_VERSION_MAJOR
#define LUMENRA_VERSION_MAJOR 1
#endif
#ifndef LUMENRA_VERSION_MINOR
#define LUMENRA_VERSION_MINOR 0
#endif
#ifndef LUMENRA_REVISION
#define LUMENRA_REVISION 0
#endif
#ifndef LUMENRA_START_PAGE
#define LUMENRA_START_PAGE ""
#endif

namespace lumenra::app {

namespace {

// Client area: every control as placed (they reach 697 x 553) with the same 8-pixel
// margin on the right and at the bottom as on the left and at the top.
constexpr int kClientWidth = 705;
constexpr int kClientHeight = 561;

const QString kSettingsFile = SettingsFileName();

QString WindowFontFamily()
{
    const QStringList families = QFontDatabase::families();
    for (const QString &name : {QStringLiteral("宋体"), QStringLiteral("SimSun")})
        if (families.contains(name, Qt::CaseInsensitive))
            return name;
    return QStringLiteral("WenQuanYi Zen Hei");
}

QUrl StartPageUrl()
{
    const QString setting = QString::fromUtf8(LUMENRA_START_PAGE).trimmed();
    if (setting.isEmpty())
        return QUrl(QStringLiteral("qrc:/lumenra/startpage.html"));
    if (setting.startsWith(QLatin1String(":/")))
        return QUrl(QStringLiteral("qrc") + setting);
    const QUrl url(setting);
    // A one-letter scheme is a Windows drive letter, not a scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromLocalFile(setting);
}

// The local paths of a drop, in the order of the drop, with native separators.
QStringList DroppedPaths(const QMimeData *mime)
{
    QStringList paths;
    if (mime == nullptr)
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths.append(QDir::toNativeSeparators(url.toLocalFile()));
    return paths;
}

// The questions of a window whose owner gave only message boxes with an OK button: a
// question is shown there as a message and answered 否, a file choice is cancelled, so
// nothing is written that nobody could answer for.
class UnansweredQuestions : public WindowMessages {
public:
    explicit UnansweredQuestions(MessageBoxes &messages) : messages_(messages) {}
    void show(MessageIcon icon, const QString &title, const QString &text) override
    {
        messages_.show(icon, title, text);
    }
    bool askYesNo(const QString &title, const QString &text, DefaultAnswer) override
    {
        messages_.show(MessageIcon::None, title, text);
        return false;
    }
    std::optional<QString> chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }

private:
    MessageBoxes &messages_;
};

// The host of a preview's run on the scratch copy: its log lines and messages are kept
// for the preview's dialog, the bars are not the window's.
class PreviewHost : public store::RunHost, private MessageBoxes {
public:
    PreviewHost(QString scratchRoot, store::ImportOptions options) : root_(std::move(scratchRoot)), options_(options) {}

    QStringList lines;  // the run's log lines and message texts, in order

    void log(const QString &line) override { lines << line; }
    void clearLog() override {}
    void setBarValue(store::Bar bar, int value) override { at(bar).value = value; }
    void setBarMax(store::Bar bar, int max) override { at(bar).max = max; }
    void setBarText(store::Bar, const QString &) override {}
    int barValue(store::Bar bar) const override { return bar == store::Bar::File ? file_.value : overall_.value; }
    int barMax(store::Bar bar) const override { return bar == store::Bar::File ? file_.max : overall_.max; }
    void trace(const QString &) override {}
    MessageBoxes &messages() override { return *this; }
    QString dzhRoot() const override { return root_; }
    store::ImportOptions importOptions() const override { return options_; }

private:
    struct Range {
        int value = 0, max = 100;
    };
    Range &at(store::Bar bar) { return bar == store::Bar::File ? file_ : overall_; }
    void show(MessageIcon, const QString &, const QString &text) override { lines << text; }

    QString root_;
    store::ImportOptions options_;
    Range file_, overall_;
};

// The preview dialog shows at most this many of the run's own lines.
constexpr qsizetype kPreviewLogLines = 200;

}  // namespace

struct MainWindow::Impl {
    MainWindow *window;
    QString programDir;  // 程序目录
    QtMessageBoxes ownMessages;
    std::optional<UnansweredQuestions> unanswered;
    MessageBoxes *messageBoxes;
    WindowMessages *questions;         // questions and file choices
    TraceLog trace;                    // run.log
    OperationLog logLines;             // what 任务完成度 shows
    Ui::MainWindow ui;                 // the controls as the form places them (app/mainwindow.ui)
    QMenu *menu = nullptr;             // 菜单
    QMenu *logMenu = nullptr;          // the context menu of 任务完成度
    QAction *logCommandsAt = nullptr;  // the separator above the commands on the last run
    LogWindow *logWindow = nullptr;
    // Roots the user did not want kept this session: not asked about again.
    QSet<QString> declinedRoots;
    QTimer *startupTimer = nullptr;  // 延迟读取默认
    CollectUi *collectUi = nullptr;  // the collection panels and windows
    TdxPanel *tdx = nullptr;         // the TDX tools over the hidden controls and 菜单
    std::optional<WindowRunHost> host;
    store::RunState runState;
    bool running = false;
    bool shiftOnStart = false;  // the last click on 开始导入 was made with Shift held

    Impl(MainWindow *w, const QString &dir, MessageBoxes *messages, WindowMessages *asked)
        : window(w), programDir(dir), ownMessages(w), messageBoxes(messages ? messages : &ownMessages),
          questions(asked ? asked : &ownMessages), trace(dir + TraceLogFileName()), logLines(&trace)
    {
        if (messages != nullptr && asked == nullptr)
            questions = &unanswered.emplace(*messages);
    }

    QString runLog() const { return trace.path(); }
    QString settingsFile() const { return programDir + kSettingsFile; }
    void traceTag(const QString &tag) { trace.appendStamped(tag); }

    QListWidget *listOf(ListKind kind) const
    {
        switch (kind) {
        case ListKind::Series:
            return ui.文件列表;
        case ListKind::Strings:
            return ui.文件列表2;
        case ListKind::Unrelated:
            return ui.文件列表3;
        }
        return nullptr;
    }

    // The run's files of a list: each entry split into data name and path.
    static QList<store::ListEntry> runEntriesOf(const QListWidget *list)
    {
        QList<store::ListEntry> entries;
        entries.reserve(list->count());
        for (int i = 0; i < list->count(); ++i)
            entries.append(store::ListEntry::Parse(list->item(i)->text()));
        return entries;
    }

    static QStringList entriesOf(const QListWidget *list)
    {
        QStringList entries;
        entries.reserve(list->count());
        for (int i = 0; i < list->count(); ++i)
            entries.append(list->item(i)->text());
        return entries;
    }

    // The overall bar shows how many files the three lists hold (统计需要导入文件数量).
    void showFileCount()
    {
        const int total = ui.文件列表->count() + ui.文件列表2->count() + ui.文件列表3->count();
        if (total == 0)
            return;
        ui.ProgressBar2->setText(store::CountText(total));
        ui.ProgressBar2->setMax(total);
        ui.ProgressBar2->setValue(0);
    }

    void loadLists()
    {
        for (ListKind kind : kAllLists)
            listOf(kind)->clear();
        for (ListKind kind : kAllLists)
            listOf(kind)->addItems(LoadList(programDir, kind, [this](const QString &entry) {
                traceTag(QStringLiteral("列表中的网址任务未载入（无文件）：") + entry);
            }));
        showFileCount();
    }

    // The list as shown goes to its file. A file that cannot be written leaves the list
    // as shown for this session; the next change tries again (the window never says).
    void saveList(ListKind kind) { (void)SaveList(programDir, kind, entriesOf(listOf(kind))); }

    void dropOntoList(ListKind kind, const QMimeData *mime)
    {
        QListWidget *list = listOf(kind);
        QStringList entries = entriesOf(list);
        // Every file the drop brings is checked first; the refused ones are named
        // together, with their reasons, in one message.
        QList<RefusedFile> refused;
        for (const QString &path : DroppedPaths(mime)) {
            QString reason;
            switch (AddDroppedFile(kind, entries, path, &reason)) {
            case DropResult::Added:
                list->addItem(entries.last());
                break;
            case DropResult::Refused:
                refused.append({path, reason});
                break;
            case DropResult::Duplicate:
                break;
            }
        }
        saveList(kind);
        showFileCount();
        if (!refused.isEmpty())
            messageBoxes->show(MessageIcon::None, QStringLiteral("提示"), RefusedFilesMessage(refused));
    }

    void doubleClickOnList(ListKind kind)
    {
        QListWidget *list = listOf(kind);
        QListWidgetItem *current = list->currentItem();
        if (list->count() > 0 && current != nullptr && current->isSelected())
            delete list->takeItem(list->row(current));
        saveList(kind);
        showFileCount();
    }

    // A drop onto the window's background, the root box, the start button or the log.
    void dropOntoWindow(const QMimeData *mime, bool ontoLog)
    {
        if (ontoLog)
            ui.ProgressBar2->setText(QStringLiteral("正在加载数据。。。"));
        const QStringList paths = DroppedPaths(mime);
        if (!paths.isEmpty())
            ui.Label12->setText(paths.first() + QLatin1Char('\\'));
        ui.文件列表->clear();
        startupTimer->start();
    }

    // Before a run writes anything: the root box loses quotes and blanks, and a root that
    // is no DZH installation goes on only when the user says so. rootChecked tells
    // whether the root passed the check.
    bool confirmRoot(bool &rootChecked);
    // Shift+开始导入: the run on a scratch copy, its summary in a question with 导入 and
    // 取消; true for 导入. Nothing is written to the store.
    bool previewAccepted(const store::RunLists &lists);
    // "导入大智慧": the record lines of List2 into the root in 大智慧目录, under the
    // selected data name, through the run of the start button.
    void importRecordLines();
    // After a run: the log's window when something went wrong, then the offer to keep a
    // new root that took files.
    void afterRun(bool rootChecked, const QString &root);
    void offerToKeepRoot(const QString &root);

    // The root was checked for the run: it cannot be edited until the run ends.
    void setRunning(bool on)
    {
        running = on;
        ui.大智慧目录->setReadOnly(on);
    }

    void openLogWindow();
    void showLogMenu(const QPoint &at);

    void setUp();
    void startUp();
    // The controls the collection side and the TDX tools use, handed over as typed structs.
    CollectControls collectControls();
    TdxControls tdxControls() const;
};

namespace {

// A root as the settings and the box compare it: no separator at the end (a drive's
// own stays), case ignored where the file system ignores it.
QString ComparableRoot(const QString &root)
{
    QString r = store::CleanRootText(root);
    while (r.size() > 1 && (r.endsWith(QLatin1Char('\\')) || r.endsWith(QLatin1Char('/'))) &&
           !(r.size() == 3 && r[1] == QLatin1Char(':')))
        r.chop(1);
    return platform::PathsIgnoreCase() ? r.toCaseFolded() : r;
}

}  // namespace

bool MainWindow::Impl::confirmRoot(bool &rootChecked)
{
    rootChecked = false;
    const QString root = store::CleanRootText(ui.大智慧目录->text());
    if (root != ui.大智慧目录->text())
        ui.大智慧目录->setText(root);
    if (root.isEmpty()) {
        messageBoxes->show(MessageIcon::None, QStringLiteral("提示"),
                           QStringLiteral("请先填写大智慧根目录（大智慧的安装目录，其中有 USERDATA 文件夹）。"));
        return false;
    }
    const store::RootCheck check = store::CheckDzhRoot(root);
    rootChecked = check.ok();
    if (check.ok())
        return true;
    traceTag(QStringLiteral("大智慧目录未通过检查：") + root);
    return questions->askYesNo(QStringLiteral("提示"), store::DzhRootQuestion(check), DefaultAnswer::No);
}

bool MainWindow::Impl::previewAccepted(const store::RunLists &lists)
{
    const QString root = store::CleanRootText(ui.大智慧目录->text());
    const store::ImportOptions options = host->importOptions();
    store::RunState scratchState;
    QStringList runLines;
    store::RunResult result = store::RunResult::NothingToDo;
    traceTag(QStringLiteral("导入预览"));
    const std::vector<store::PreviewItem> items = store::PreviewImport(
        root, store::PreviewItemsOf(lists),
        [&](const QString &scratchRoot) {
            PreviewHost scratchHost(scratchRoot, options);
            const store::RunResult r = store::RunImport(lists, scratchHost, scratchState);
            runLines = scratchHost.lines;
            return r;
        },
        result);
    if (items.empty()) {
        messageBoxes->show(MessageIcon::Warning, QStringLiteral("提示"),
                           QStringLiteral("无法建立预览用的临时副本，没有导入。"));
        return false;
    }
    QStringList text{QStringLiteral("预览（尚未写入任何文件）：")};
    for (const store::PreviewItem &i : items)
        text << store::PreviewLineZh(i);
    text << QString();
    text << runLines.mid(0, kPreviewLogLines);
    if (runLines.size() > kPreviewLogLines)
        text << QStringLiteral("……另有 %1 行未列出").arg(runLines.size() - kPreviewLogLines);
    return questions->askChoice(QStringLiteral("导入预览"), text.join(QLatin1Char('\n')), QStringLiteral("导入"),
                                QStringLiteral("取消"), DefaultAnswer::Yes);
}

void MainWindow::Impl::importRecordLines()
{
    if (running)
        return;
    const QStringList records = collectUi->display().records;
    const bool series = collectUi->engine().state().isSeries();
    const store::DataItem *item = collectUi->engine().dataItems().selectedItem();
    if (records.isEmpty()) {
        messageBoxes->show(MessageIcon::None, QStringLiteral("提示"),
                           QStringLiteral("没有可以导入的记录，请先点击“测试导入”。"));
        return;
    }
    if (item == nullptr || item->name.isEmpty()) {
        messageBoxes->show(MessageIcon::None, QStringLiteral("提示"), QStringLiteral("请先选择数据名。"));
        return;
    }
    const QString name = item->name;
    const store::CollectedInput input = store::InputOfRecordLines(records, series);
    if (input.lines == 0) {
        messageBoxes->show(MessageIcon::Warning, QStringLiteral("提示"),
                           QStringLiteral("记录的格式不能导入大智慧：记录") + input.skipped.first());
        return;
    }
    bool rootChecked = false;
    if (!confirmRoot(rootChecked))
        return;
    traceTag(QStringLiteral("导入采集记录：") + name);
    ui.一键写入->setEnabled(false);
    runState.counter = 0;
    setRunning(true);
    store::RunResult result = store::RunResult::NothingToDo;
    const Status st = store::ImportCollectedInput(input, series, name, *host, runState, result);
    // The run empties the log at its start: the record lines it left out follow its lines.
    for (const QString &skipped : input.skipped)
        host->log(LogLine(QStringLiteral(" 警告【采集】记录格式不对，未导入：记录") + skipped));
    setRunning(false);
    ui.一键写入->setEnabled(true);
    if (!st.ok())
        messageBoxes->show(MessageIcon::Warning, QStringLiteral("提示"), st.message());
    if (host->closeRequested) {
        window->close();
        return;
    }
    if (result == store::RunResult::Finished)
        afterRun(rootChecked, ui.大智慧目录->text());
}

void MainWindow::Impl::afterRun(bool rootChecked, const QString &root)
{
    if (logLines.hasProblems())
        openLogWindow();
    const int imported = runState.counter - runState.failed - runState.missing - runState.empty;
    if (rootChecked && imported > 0)
        offerToKeepRoot(root);
}

void MainWindow::Impl::offerToKeepRoot(const QString &root)
{
    const QString key = ComparableRoot(root);
    if (key == ComparableRoot(IniRead(settingsFile(), QStringLiteral("大智慧目录"), QStringLiteral("目录"))) ||
        declinedRoots.contains(key))
        return;
    if (!questions->askYesNo(QStringLiteral("提示"), QStringLiteral("以后都使用这个大智慧目录吗？"),
                             DefaultAnswer::Yes)) {
        declinedRoots.insert(key);
        return;
    }
    if (const Status s = IniWrite(settingsFile(), QStringLiteral("大智慧目录"), QStringLiteral("目录"), root); !s.ok())
        messageBoxes->show(MessageIcon::Warning, QStringLiteral("提示"),
                           QStringLiteral("大智慧目录没有保存：") + s.message());
}

void MainWindow::Impl::openLogWindow()
{
    if (logWindow == nullptr) {
        logWindow = new LogWindow(logLines, *questions, programDir + QStringLiteral("操作记录.txt"), window);
        logLines.onAppended = [this](const LogEntry &entry) { logWindow->lineAdded(entry); };
        logLines.onCleared = [this] { logWindow->reload(); };
    }
    logWindow->showOver(*window);
}

void MainWindow::Impl::showLogMenu(const QPoint &at) { logMenu->popup(ui.任务完成度->viewport()->mapToGlobal(at)); }

void MainWindow::Impl::setUp()
{
    ui.setupUi(window);

    const QFont barFont(WindowFontFamily(), 9);
    for (ProgressBar *bar : {ui.ProgressBar1, ui.ProgressBar2})
        bar->setTextFont(barFont);

    menu = new QMenu(window);
    menu->setObjectName(QStringLiteral("菜单"));

    // The operation log: a double-click or 菜单 opens it whole; its context menu copies or
    // saves it.
    logMenu = new QMenu(window);
    logMenu->setObjectName(QStringLiteral("logMenu"));
    QAction *copyAll = logMenu->addAction(QStringLiteral("复制全部"));
    QObject::connect(copyAll, &QAction::triggered, window, [this] { CopyLogToClipboard(logLines); });
    QAction *saveAs = logMenu->addAction(QStringLiteral("另存为…"));
    QObject::connect(saveAs, &QAction::triggered, window,
                     [this] { SaveLogAs(logLines, *questions, programDir + QStringLiteral("操作记录.txt")); });
    QAction *whole = logMenu->addAction(QStringLiteral("查看完整记录…"));
    QObject::connect(whole, &QAction::triggered, window, [this] { openLogWindow(); });
    logCommandsAt = logMenu->addSeparator();
    logCommandsAt->setVisible(false);
    menu->addAction(whole);
    ui.任务完成度->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(ui.任务完成度, &QWidget::customContextMenuRequested, window,
                     [this](const QPoint &at) { showLogMenu(at); });

    startupTimer = new QTimer(window);
    startupTimer->setObjectName(QStringLiteral("延迟读取默认"));
    startupTimer->setInterval(100);
    startupTimer->setSingleShot(true);

    RunControls controls{ui.任务完成度, &logLines, ui.ProgressBar1, ui.ProgressBar2, ui.大智慧目录, ui.List1, {}};
    controls.collectionReset = [this](const QString &path) {
        if (collectUi != nullptr)
            collectUi->resetForImportFile(path);
    };
    host.emplace(controls, *messageBoxes, trace);

    // Drop targets: the three lists, the root box, the start button and the log; the
    // window's background takes what lands on no other target.
    window->setAcceptDrops(true);
    for (QListWidget *view : {ui.文件列表, ui.文件列表2, ui.文件列表3, ui.任务完成度}) {
        view->setAcceptDrops(true);
        view->viewport()->setAcceptDrops(true);
        view->setDragDropMode(QAbstractItemView::DropOnly);
        view->installEventFilter(window);
        view->viewport()->installEventFilter(window);
    }
    for (QWidget *target : std::initializer_list<QWidget *>{ui.大智慧目录, ui.一键写入}) {
        target->setAcceptDrops(true);
        target->installEventFilter(window);
    }
}

void MainWindow::Impl::startUp()
{
    // Both web panes show no dialogs of their own; the visible one starts blank.
    ui.WebBrowser2->clear();
    collectUi->clearWebPane();
    menu->hide();
    window->setWindowTitle(Caption());

    // Settings.
    const double number = LeadingNumber(IniRead(settingsFile(), QStringLiteral("设置"), QStringLiteral("数据号")));
    collectUi->setStartValues(number == 0 || !std::isfinite(number) ? QStringLiteral("99")
                                                                    : QString::number(number, 'g', 15),
                              IniRead(settingsFile(), QStringLiteral("设置"), QStringLiteral("文件名")));
    const QString root = IniRead(settingsFile(), QStringLiteral("大智慧目录"), QStringLiteral("目录"));
    ui.大智慧目录->setText(root.isEmpty() ? programDir : root);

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

MainWindow::MainWindow(const QString &programDir, WindowMessages *messages, QWidget *parent)
    : MainWindow(programDir, messages, messages, parent)
{
}

MainWindow::MainWindow(const QString &programDir, MessageBoxes *messages, QWidget *parent)
    : MainWindow(programDir, messages, nullptr, parent)
{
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
    c.menu = menu;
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

MainWindow::MainWindow(const QString &programDir, MessageBoxes *messages, WindowMessages *questions, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      d_(std::make_unique<Impl>(this, programDir, messages, questions))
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
    d_->collectUi = new CollectUi(this, d_->collectControls(), programDir, messages);
    d_->tdx =
        new TdxPanel(this, d_->tdxControls(), d_->programDir, *d_->messageBoxes, &d_->collectUi->engine().dataItems());
    d_->startUp();
    d_->collectUi->setAdvancedMode(AdvancedModeOn(d_->settingsFile()));
    connect(d_->collectUi, &CollectUi::importRecordLinesClicked, this, [this] { d_->importRecordLines(); });
    // The run backup's undo, for the root in 大智慧目录 (not while a run is under way).
    addLogCommand(QStringLiteral("撤销上次导入"), [this] {
        if (!d_->running)
            UndoLastImport(d_->ui.大智慧目录->text(), store::BackupRunsFromSettings(d_->settingsFile()),
                           *d_->questions);
    });
}

MainWindow::~MainWindow() = default;

QString MainWindow::programDirectory() const { return d_->programDir; }
QString MainWindow::runLogPath() const { return d_->runLog(); }
bool MainWindow::isRunning() const { return d_->running; }
const store::RunState &MainWindow::runState() const { return d_->runState; }
CollectUi *MainWindow::collectUi() const { return d_->collectUi; }
const OperationLog &MainWindow::operationLog() const { return d_->logLines; }
LogWindow *MainWindow::logWindow() const { return d_->logWindow; }
void MainWindow::showLogWindow() { d_->openLogWindow(); }

QAction *MainWindow::addLogCommand(const QString &caption, const std::function<void()> &run)
{
    auto *action = new QAction(caption, this);
    connect(action, &QAction::triggered, this, [run] { run(); });
    d_->logCommandsAt->setVisible(true);
    d_->logMenu->addAction(action);
    d_->menu->addAction(action);
    return action;
}
TdxPanel *MainWindow::tdxPanel() const { return d_->tdx; }

QString MainWindow::Caption()
{
    return QStringLiteral("Lumenra-%1.%2.0.%3")
        .arg(LUMENRA_VERSION_MAJOR)
        .arg(LUMENRA_VERSION_MINOR)
        .arg(LUMENRA_REVISION);
}

void MainWindow::centreOnScreen() { CentreOnScreen(*this); }

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == d_->ui.一键写入 && type == QEvent::MouseButtonRelease)
        d_->shiftOnStart = static_cast<QMouseEvent *>(event)->modifiers().testFlag(Qt::ShiftModifier);
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop &&
        type != QEvent::MouseButtonDblClick && type != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);

    // Which target: a list view's events may arrive at the view or at its viewport.
    QObject *target = watched;
    if (auto *w = qobject_cast<QWidget *>(watched); w && w->parentWidget() &&
                                                    qobject_cast<QListWidget *>(w->parentWidget()) &&
                                                    static_cast<QListWidget *>(w->parentWidget())->viewport() == w)
        target = w->parentWidget();

    std::optional<ListKind> kind;
    for (ListKind k : kAllLists)
        if (target == d_->listOf(k))
            kind = k;
    const bool windowTarget = target == d_->ui.大智慧目录 || target == d_->ui.一键写入 || target == d_->ui.任务完成度;
    if (!kind && !windowTarget)
        return QWidget::eventFilter(watched, event);

    switch (type) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // A list takes any drop: one without file paths still rewrites its file and
        // refreshes the count. The other targets take drops of files.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (kind || (drag->mimeData() && drag->mimeData()->hasUrls()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::MouseButtonPress: {
        // A press on a list's blank area would clear the selection, and the double-click
        // that follows would then remove nothing: the selection stays.
        auto *press = static_cast<QMouseEvent *>(event);
        auto *list = qobject_cast<QListWidget *>(target);
        if (kind && list && watched == list->viewport() && !list->indexAt(press->position().toPoint()).isValid())
            return true;
        return QWidget::eventFilter(watched, event);
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        drop->acceptProposedAction();
        if (kind)
            d_->dropOntoList(*kind, drop->mimeData());
        else
            d_->dropOntoWindow(drop->mimeData(), target == d_->ui.任务完成度);
        return true;
    }
    case QEvent::MouseButtonDblClick:
        if (kind) {
            d_->doubleClickOnList(*kind);
            return true;
        }
        if (target == d_->ui.任务完成度) {
            d_->openLogWindow();
            return true;
        }
        return QWidget::eventFilter(watched, event);
    default:
        return QWidget::eventFilter(watched, event);
    }
}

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
    d_->dropOntoWindow(event->mimeData(), false);
}


void MainWindow::closeEvent(QCloseEvent *event)
{
    if (d_->running) {
        // Let the file under way finish; the run ends after it and closes the window.
        d_->host->closeRequested = true;
        event->ignore();
        return;
    }
    d_->startupTimer->stop();
    if (d_->logWindow != nullptr)
        d_->logWindow->close();
    event->accept();
}

void MainWindow::onStartClicked()
{
    const bool preview =
        std::exchange(d_->shiftOnStart, false) || QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
    if (d_->running)
        return;
    d_->ui.一键写入->setEnabled(false);
    d_->runState.counter = 0;
    // The list holds one selection at a time: stepping through leaves the last selected.
    for (int i = 0; i < d_->ui.文件列表->count(); ++i)
        d_->ui.文件列表->setCurrentRow(i);

    const store::RunLists lists{Impl::runEntriesOf(d_->ui.文件列表), Impl::runEntriesOf(d_->ui.文件列表2),
                                Impl::runEntriesOf(d_->ui.文件列表3)};
    bool rootChecked = false;
    if (lists.total() > 0 && !d_->confirmRoot(rootChecked)) {
        d_->ui.一键写入->setEnabled(true);
        return;
    }
    if (preview && lists.total() > 0) {
        d_->setRunning(true);
        const bool accepted = d_->previewAccepted(lists);
        d_->setRunning(false);
        if (!accepted || d_->host->closeRequested) {
            d_->ui.一键写入->setEnabled(true);
            if (d_->host->closeRequested)
                close();
            return;
        }
    }
    d_->setRunning(true);
    const store::RunResult result = store::RunImport(lists, *d_->host, d_->runState);
    d_->setRunning(false);
    d_->ui.一键写入->setEnabled(true);
    if (d_->host->closeRequested) {
        close();
        return;
    }
    if (result == store::RunResult::Finished)
        d_->afterRun(rootChecked, d_->ui.大智慧目录->text());
}


void MainWindow::loadDefaultLists()
{
    d_->traceTag(QStringLiteral("加载默认任务"));
    d_->startupTimer->stop();
    d_->loadLists();
    d_->ui.WebBrowser2->setSource(StartPageUrl());
}

void MainWindow::runStringPassOnly()
{
    if (d_->running)
        return;
    const QList<store::ListEntry> strings = Impl::runEntriesOf(d_->ui.文件列表2);
    const qsizetype total = d_->ui.文件列表->count() + strings.size() + d_->ui.文件列表3->count();
    bool rootChecked = false;
    if (!strings.isEmpty() && !d_->confirmRoot(rootChecked))
        return;
    d_->setRunning(true);
    store::RunStringPass(strings, total, *d_->host, d_->runState);
    d_->setRunning(false);
    if (d_->host->closeRequested)
        close();
}

void MainWindow::reloadLists()
{
    d_->ui.文件列表->clear();
    d_->startupTimer->start();
}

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
