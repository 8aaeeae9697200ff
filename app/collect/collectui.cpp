// The collection side of the main window: its windows wired to one session, the tool
// window of advanced mode, and the test import and rule save that span the windows.
#include "app/collect/collectui.h"

#include "app/collect/recordmodel.h"
#include "app/collect/recordpanel.h"
#include "app/collect/rulepanels.h"
#include "app/collect/rulewizard.h"
#include "app/collect/sourceviewer.h"
#include "app/collect/waitingpanel.h"
#include "app/widgets/screenplace.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "base/textfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace lumenra::app {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kNoDataNameNote = QStringLiteral(
    "数据名为空：字符串数据的记录需要一个数据名，未生成记录。请先读取通达信的数据名（通达信工具“读取数据名”）。");
// The column of the collection panels: the rule editor, the extraction panel and the
// record panel, one below the other. In advanced mode it is shown in a tool window of its
// own beside the main window, which keeps its own layout; on a small screen the window
// is made to fit and the column scrolls.
constexpr int kColumnWidth = 716;
constexpr int kColumnHeight = 684;
// Sources from this length on are cut and filtered on a worker thread by the test import.
constexpr qsizetype kPrepareAsideFrom = qsizetype(1) << 20;

bool SameItems(const std::vector<store::DataItem> &a, const std::vector<store::DataItem> &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].number != b[i].number || a[i].kindFlag != b[i].kindFlag)
            return false;
    return true;
}

// One worker thread for the program's whole life, never ended: the cleaning code keeps
// per-thread caches, and a thread that ends runs their destructors, which the MinGW
// runtime does not reliably survive (it hung a thread's exit). Leaked on purpose; the
// process takes it down.
class AsideWorker {
public:
    static AsideWorker &instance()
    {
        static AsideWorker *const worker = new AsideWorker;
        return *worker;
    }
    std::future<Result<QString>> run(std::function<Result<QString>()> work)
    {
        auto task = std::make_shared<std::packaged_task<Result<QString>()>>(std::move(work));
        std::future<Result<QString>> done = task->get_future();
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            jobs_.push_back([task] { (*task)(); });
        }
        wake_.notify_one();
        return done;
    }

private:
    AsideWorker()
    {
        std::thread([this] {
            for (;;) {
                std::function<void()> job;
                {
                    std::unique_lock<std::mutex> lock(mutex_);
                    wake_.wait(lock, [this] { return !jobs_.empty(); });
                    job = std::move(jobs_.front());
                    jobs_.pop_front();
                }
                job();
            }
        }).detach();
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
};

// The test import's cut and filter of a source: of a long one on the aside worker, letting
// window events through meanwhile; nothing when gone() says the window went away.
std::optional<Result<QString>> PrepareAside(qsizetype sourceSize, const std::function<Result<QString>()> &work,
                                            const std::function<bool()> &gone)
{
    if (sourceSize < kPrepareAsideFrom)
        return work();
    std::future<Result<QString>> running = AsideWorker::instance().run(work);
    do {
        QCoreApplication::processEvents();
        if (gone()) {
            running.wait();  // the work is not left running over what it was given
            return std::nullopt;
        }
    } while (running.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready);
    return running.get();
}

// The test import as the collection windows show it: its messages, the failure lines in
// the main window's log, the cut source in the boxes and the growing record list. Window
// events are let through between list items, at most once a millisecond: the window
// answers as promptly, and a long source does not pay for an event-loop pass per item.
// The count is shown as often as the record list catches up, not at every pass: each new
// caption is a repaint. gone() says whether the window went away meanwhile.
class WindowTestImportHost : public extract::TestImportHost {
public:
    WindowTestImportHost(CollectSession &session, ExtractPanel &extract, RecordPanel &records, RulePanels &rules,
                         QListWidget *log, std::function<bool()> gone)
        : session_(session), extract_(extract), records_(records), rules_(rules), log_(log), gone_(std::move(gone))
    {
        sinceEvents_.start();
    }
    void showMessage(const QString &text) override { session_.showMessage(text); }
    void logFailureLine(const QString &line) override
    {
        if (log_ != nullptr)
            log_->insertItem(0, line);
    }
    void sourceCut() override
    {
        // Text1 is emptied and shows the cut source, even where the user had typed.
        session_.showing = true;
        records_.clearSource();
        extract_.showState();
        rules_.showState();
        session_.showing = false;
    }
    void recordsCleared() override { records_.resetRecords(); }
    bool itemDone(const QStringList &) override
    {
        if (sinceEvents_.elapsed() < 1)
            return true;
        records_.syncRecords(false);
        if (!sinceCount_.isValid() || sinceCount_.elapsed() >= RecordPanel::kRefreshMs) {
            records_.showCount();
            sinceCount_.start();
        }
        QCoreApplication::processEvents();
        sinceEvents_.start();
        return !gone_();
    }
    // A long source is cut and filtered on a worker thread while the window answers.
    std::optional<Result<QString>> prepare(const std::function<Result<QString>()> &work) override
    {
        return PrepareAside(session_.state().currentSource.size(), work, gone_);
    }

private:
    CollectSession &session_;
    ExtractPanel &extract_;
    RecordPanel &records_;
    RulePanels &rules_;
    QListWidget *log_;
    std::function<bool()> gone_;
    QElapsedTimer sinceEvents_, sinceCount_;
};

}  // namespace

CollectUi::CollectUi(QWidget *form1, CollectControls controls, const QString &programDir, Dialogs &dialogs)
    : QObject(form1), form1_(form1), controls_(std::move(controls))
{
    session_ = std::make_unique<CollectSession>(programDir, dialogs);
    // The waiting panel follows this engine's runs.
    if (controls_.waitingPanel != nullptr)
        new WaitingPanel(*controls_.waitingPanel, session_->engine());
    build();
    refresh();
}

CollectUi::~CollectUi()
{
    if (wizard_)
        delete wizard_.data();
    if (viewer_)
        delete viewer_.data();
}

void CollectUi::setOpener(Opener *opener) { session_->setOpener(opener); }

void CollectUi::setKnownDataItems(const store::DataItemList *items)
{
    knownItems_ = items;
    lastKnown_.clear();
    refresh();
}

void CollectUi::setClock(text::Clock clock)
{
    session_->context.clock = clock;
    session_->engine().environment().clock = std::move(clock);
}

RecordListModel *CollectUi::recordModel() const { return records_->recordModel(); }
RuleWizard *CollectUi::ruleWizard() const { return wizard_.data(); }
SourceViewer *CollectUi::sourceViewer() const { return viewer_.data(); }

void CollectUi::build()
{
    tools_ = new QWidget(form1_, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    tools_->setObjectName(QStringLiteral("采集工具"));
    tools_->setWindowTitle(QStringLiteral("采集规则与测试导入"));
    auto *scroll = new QScrollArea(tools_);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *column = new QWidget;
    column->setFixedSize(kColumnWidth, kColumnHeight);
    scroll->setWidget(column);
    auto *layout = new QVBoxLayout(tools_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    extract_ = new ExtractPanel(*session_, column);
    records_ = new RecordPanel(*session_, column);
    rules_ = new RulePanels(*session_, column);
    rules_->move(4, 4);
    extract_->move(4, 240);
    records_->move(4, 480);

    connect(extract_, &ExtractPanel::changed, this, &CollectUi::refresh);
    connect(extract_, &ExtractPanel::saveClicked, this, &CollectUi::saveRule);
    connect(extract_, &ExtractPanel::testImportClicked, this, &CollectUi::testImport);
    connect(extract_, &ExtractPanel::wizardClicked, this, &CollectUi::openWizard);
    connect(extract_, &ExtractPanel::findClicked, records_, &RecordPanel::findInSource);
    connect(extract_, &ExtractPanel::helpClicked, this, &CollectUi::openHelp);
    connect(extract_, &ExtractPanel::reloadTaskClicked, this, &CollectUi::reloadTask);
    connect(extract_, &ExtractPanel::importClicked, this, &CollectUi::importRecordLinesClicked);
    connect(records_, &RecordPanel::viewerRequested, this, &CollectUi::openViewer);
    connect(&session_->engine(), &collect::CollectEngine::stateChanged, this, [this] {
        if (!testImportRunning_)
            refresh();
    });
    if (form1_)
        form1_->installEventFilter(this);
}

void CollectUi::reloadTask()
{
    // 重新采集: the task of the selected entry of 文件列表.
    QListWidget *list = controls_.seriesList;
    if (list == nullptr || list->currentItem() == nullptr)
        return;
    session_->engine().clickTask(list->currentItem()->text());
    extract_->checkAll();
}

void CollectUi::resetForImportFile(const QString &path)
{
    collect::CollectionState &s = session_->state();
    s.testResult = extract::kTestResultHeading;
    s.currentSource.clear();
    s.dataSource = path;
    session_->display.records.clear();
    session_->display.countCaption = QStringLiteral("0");
    refresh();
}

void CollectUi::setStartValues(const QString &dataNumber, const QString &dataSource)
{
    session_->engine().dataItems().dataNumber = dataNumber;
    session_->state().dataSource = dataSource;
    refresh();
}

bool CollectUi::readDataSourceFile()
{
    Result<QString> text = ReadTextFileCrLf(session_->state().dataSource);
    if (!text.ok())
        return false;
    session_->state().sourceView = text.value;
    refresh();
    return true;
}

void CollectUi::clearWebPane() { rules_->clearWebPane(); }

// ---- model to widgets ----

void CollectUi::takeKnownItems()
{
    // A change of the window's known items (the TDX tools read them) reaches the list.
    if (knownItems_ != nullptr && !SameItems(knownItems_->items, lastKnown_)) {
        lastKnown_ = knownItems_->items;
        session_->engine().dataItems().items = lastKnown_;
        session_->engine().dataItems().selected = knownItems_->selected;
    }
}

void CollectUi::refresh()
{
    session_->showing = true;
    takeKnownItems();
    extract_->showRule();
    rules_->showRule();
    extract_->showState();
    records_->showState();
    rules_->showState();
    extract_->showDisplay();
    records_->showDisplay();
    session_->showing = false;
}

bool CollectUi::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == form1_.data()) {
        if (type == QEvent::Show && advanced_ && !toolsPlaced_)
            placeTools();
        if (type == QEvent::MouseButtonPress)
            extract_->hidePicker();
    }
    return QObject::eventFilter(watched, event);
}

// ---- test import ----

void CollectUi::testImport()
{
    // The import lets window events through after every list item; a second click
    // meanwhile would cut and walk the same source under the first one.
    if (testImportRunning_)
        return;
    testImportRunning_ = true;
    renumberCodeBeforeImport();

    QPointer<QWidget> window = form1_;
    QPointer<CollectUi> self = this;
    WindowTestImportHost host(*session_, *extract_, *records_, *rules_, controls_.log,
                              [window, self] { return window.isNull() || self.isNull(); });
    collect::CollectEngine &engine = session_->engine();
    const Status result = extract::TestImport(engine.rule(), engine.state(), engine.dataItems(), session_->context,
                                              session_->display, host);
    if (self.isNull())
        return;
    testImportRunning_ = false;
    if (result.ok() && !engine.state().isSeries() && engine.dataItems().items.empty())
        engine.state().testResult = extract::kTestResultHeading + CRLF + kNoDataNameNote;
    refresh();
}

void CollectUi::renumberCodeBeforeImport()
{
    // Rewriting the code number raises its check, as typing does, before the import.
    const collect::RuleRecord &rule = session_->engine().rule();
    if (!session_->engine().state().dataSource.isEmpty() && !rule.listSeparator.isEmpty() &&
        !rule.dataSeparator.isEmpty() && !rule.codeIndex.isEmpty() && !collect::UploadModeOn(session_->programDir())) {
        const QString number = collect::RuleNumberText(rule.codeIndex);
        if (number != rule.codeIndex)
            extract_->setSequenceNumber(extract::SequenceField::Code, number);
    }
}

// ---- rule save ----

void CollectUi::saveRule()
{
    if (saving_)
        return;
    collect::RuleRecord &rule = session_->engine().rule();
    collect::CollectionState &state = session_->engine().state();
    if (rule.listSeparator.isEmpty())
        return session_->showMessage(QStringLiteral("请设置列表分隔符"));
    if (rule.dataSeparator.isEmpty())
        return session_->showMessage(QStringLiteral("请设置数据分隔符"));
    if (!collect::UploadModeOn(session_->programDir())) {
        if (rule.codeIndex.isEmpty())
            return session_->showMessage(QStringLiteral("请设置代码序号"));
        extract_->setSequenceNumber(extract::SequenceField::Code, collect::RuleNumberText(rule.codeIndex));
    }
    const QString root = controls_.rootBox ? controls_.rootBox->text() : QString();
    if (root.isEmpty())
        return session_->showMessage(QStringLiteral("请设置大智慧目录"));
    const QString datacfg = QDir(ToFsPath(root)).filePath(QStringLiteral("T0002/signals/datacfg.dat"));
    if (!FileExists(datacfg))
        return session_->showMessage(QStringLiteral("请设置设置正确的大智慧目录"));
    const QString question = QStringLiteral("是否将下列文件导入入通达信自定义数据") + CRLF + CRLF + state.dataSource +
                             CRLF + CRLF + QStringLiteral("数据名：“") + extract_->dataNameText() +
                             QStringLiteral("”") + CRLF + QStringLiteral("数据号：“") + extract_->dataNumberText() +
                             QStringLiteral("” ") + CRLF + QStringLiteral("类  型：“") + state.dataKind +
                             QStringLiteral("” ") + CRLF + CRLF + QStringLiteral("规则保存");
    if (!session_->dialogs().askYesNo(kNoticeTitle, question, DefaultAnswer::Yes))
        return;
    saving_ = true;
    const Status written = collect::WriteRuleSettings(session_->settingsFile(), root, state.dataSource, rule,
                                                      session_->engine().dataItems());
    if (!written.ok())
        session_->showMessage(QStringLiteral("规则未能保存到设置文件：") +
                                  QDir::toNativeSeparators(session_->settingsFile()) + CRLF + written.message(),
                              MessageIcon::Warning);
    QPointer<CollectUi> self = this;
    session_->engine().reloadAfterSave();
    if (self.isNull())
        return;
    saving_ = false;
    // The status labels and the sequence test follow the source the reload brought.
    extract_->checkAll();
    testImport();
}

// ---- windows ----

void CollectUi::openHelp()
{
    session_->openSafely(IniRead(session_->settingsFile(), QStringLiteral("界面"), QStringLiteral("帮助网址")));
}

void CollectUi::setAdvancedMode(bool on)
{
    advanced_ = on;
    if (!form1_)
        return;
    if (on) {
        rules_->switchPanel(2);
        // Placed once the main window is on its screen: now, or when it is shown.
        if (form1_->isVisible())
            placeTools();
    } else {
        tools_->hide();
    }
}

void CollectUi::placeTools()
{
    const QRect area = AvailableArea(*form1_);
    const QSize fits = LargestClientSize(*tools_, area);
    tools_->resize(std::min(kColumnWidth, fits.width()), std::min(kColumnHeight, fits.height()));
    PlaceBeside(*tools_, *form1_);
    tools_->show();
    tools_->raise();
    toolsPlaced_ = true;
}

QWidget *CollectUi::toolWindow() const { return tools_; }

void CollectUi::openWizard()
{
    collect::RuleRecord &rule = session_->rule();
    rule.startMarker.clear();
    rule.endMarker.clear();
    rule.timeStart.clear();
    rule.timeEnd.clear();
    rule.fixedTime.clear();
    rule.filter.clear();
    refresh();
    if (wizard_) {
        wizard_->show();
        wizard_->raise();
        return;
    }
    wizard_ = new RuleWizard(*session_, controls_, form1_);
    connect(wizard_.data(), &RuleWizard::changed, this, &CollectUi::refresh);
    connect(wizard_.data(), &RuleWizard::checkRequested, extract_, &ExtractPanel::checkAll);
    connect(wizard_.data(), &RuleWizard::saveRequested, this, &CollectUi::saveRule);
    wizard_->open();
}

void CollectUi::openViewer()
{
    if (!viewer_)
        viewer_ = new SourceViewer(
            *session_, [this] { return records_->sourceRaw(); }, form1_);
    viewer_->open(advanced_);
}

}  // namespace lumenra::app
