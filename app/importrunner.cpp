// The runs of the main window over the store: root check, preview, import run, string
// pass, record-line import and what follows a run.
#include "app/importrunner.h"

#include "app/listtargets.h"
#include "app/runhost.h"
#include "app/widgets/logmodel.h"
#include "app/widgets/dialogs.h"
#include "base/ini.h"
#include "base/logtime.h"
#include "base/platform/files.h"
#include "store/preview.h"
#include "store/recordlines.h"
#include "store/roots.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace lumenra::app {

namespace {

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

ImportRunner::ImportRunner(RunnerControls controls, QString settingsFile, Dialogs &dialogs, const TraceLog &trace)
    : c_(std::move(controls)), settingsFile_(std::move(settingsFile)), dialogs_(dialogs), trace_(trace)
{
}

void ImportRunner::traceTag(const QString &tag) { trace_.appendStamped(tag); }

void ImportRunner::setRunning(bool on)
{
    running_ = on;
    c_.rootBox->setReadOnly(on);
}

bool ImportRunner::confirmRoot(bool &rootChecked)
{
    rootChecked = false;
    const QString root = store::CleanRootText(c_.rootBox->text());
    if (root != c_.rootBox->text())
        c_.rootBox->setText(root);
    if (root.isEmpty()) {
        dialogs_.show(MessageIcon::None, kNoticeTitle,
                      QStringLiteral("请先填写大智慧根目录（大智慧的安装目录，其中有 USERDATA 文件夹）。"));
        return false;
    }
    const store::RootCheck check = store::CheckDzhRoot(root);
    rootChecked = check.ok();
    if (check.ok())
        return true;
    traceTag(QStringLiteral("大智慧目录未通过检查：") + root);
    return dialogs_.askYesNo(kNoticeTitle, store::DzhRootQuestion(check), DefaultAnswer::No);
}

bool ImportRunner::previewAccepted(const store::RunLists &lists)
{
    const QString root = store::CleanRootText(c_.rootBox->text());
    const store::ImportOptions options = c_.host->importOptions();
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
        dialogs_.show(MessageIcon::Warning, kNoticeTitle, QStringLiteral("无法建立预览用的临时副本，没有导入。"));
        return false;
    }
    QStringList text{QStringLiteral("预览（尚未写入任何文件）：")};
    for (const store::PreviewItem &i : items)
        text << store::PreviewLineZh(i);
    text << QString();
    text << runLines.mid(0, kPreviewLogLines);
    if (runLines.size() > kPreviewLogLines)
        text << QStringLiteral("……另有 %1 行未列出").arg(runLines.size() - kPreviewLogLines);
    return dialogs_.askChoice(QStringLiteral("导入预览"), text.join(QLatin1Char('\n')), QStringLiteral("导入"),
                              QStringLiteral("取消"), DefaultAnswer::Yes);
}

void ImportRunner::start(bool preview)
{
    if (running_)
        return;
    QListWidget *seriesList = c_.lists->listOf(ListKind::Series);
    c_.startButton->setEnabled(false);
    state_.counter = 0;
    // The list holds one selection at a time: stepping through leaves the last selected.
    for (int i = 0; i < seriesList->count(); ++i)
        seriesList->setCurrentRow(i);

    const store::RunLists lists{ListTargets::runEntriesOf(seriesList),
                                ListTargets::runEntriesOf(c_.lists->listOf(ListKind::Strings)),
                                ListTargets::runEntriesOf(c_.lists->listOf(ListKind::Unrelated))};
    bool rootChecked = false;
    if (lists.total() > 0 && !confirmRoot(rootChecked)) {
        c_.startButton->setEnabled(true);
        return;
    }
    if (preview && lists.total() > 0) {
        setRunning(true);
        const bool accepted = previewAccepted(lists);
        setRunning(false);
        if (!accepted || c_.host->closeRequested) {
            c_.startButton->setEnabled(true);
            if (c_.host->closeRequested)
                c_.closeWindow();
            return;
        }
    }
    setRunning(true);
    const store::RunResult result = store::RunImport(lists, *c_.host, state_);
    setRunning(false);
    c_.startButton->setEnabled(true);
    if (c_.host->closeRequested) {
        c_.closeWindow();
        return;
    }
    if (result == store::RunResult::Finished)
        afterRun(rootChecked, c_.rootBox->text());
}

void ImportRunner::runStringPass()
{
    if (running_)
        return;
    const QList<store::ListEntry> strings = ListTargets::runEntriesOf(c_.lists->listOf(ListKind::Strings));
    const qsizetype total =
        c_.lists->listOf(ListKind::Series)->count() + strings.size() + c_.lists->listOf(ListKind::Unrelated)->count();
    bool rootChecked = false;
    if (!strings.isEmpty() && !confirmRoot(rootChecked))
        return;
    setRunning(true);
    store::RunStringPass(strings, total, *c_.host, state_);
    setRunning(false);
    if (c_.host->closeRequested)
        c_.closeWindow();
}

void ImportRunner::importRecordLines(const QStringList &records, bool series, const store::DataItem *item)
{
    if (running_)
        return;
    if (records.isEmpty()) {
        dialogs_.show(MessageIcon::None, kNoticeTitle, QStringLiteral("没有可以导入的记录，请先点击“测试导入”。"));
        return;
    }
    if (item == nullptr || item->name.isEmpty()) {
        dialogs_.show(MessageIcon::None, kNoticeTitle, QStringLiteral("请先选择数据名。"));
        return;
    }
    const QString name = item->name;
    const store::CollectedInput input = store::InputOfRecordLines(records, series);
    if (input.lines == 0) {
        dialogs_.show(MessageIcon::Warning, kNoticeTitle,
                      QStringLiteral("记录的格式不能导入大智慧：记录") + input.skipped.first());
        return;
    }
    bool rootChecked = false;
    if (!confirmRoot(rootChecked))
        return;
    traceTag(QStringLiteral("导入采集记录：") + name);
    c_.startButton->setEnabled(false);
    state_.counter = 0;
    setRunning(true);
    store::RunResult result = store::RunResult::NothingToDo;
    const Status st = store::ImportCollectedInput(input, series, name, *c_.host, state_, result);
    // The run empties the log at its start: the record lines it left out follow its lines.
    for (const QString &skipped : input.skipped)
        c_.host->log(LogLine(QStringLiteral(" 警告【采集】记录格式不对，未导入：记录") + skipped));
    setRunning(false);
    c_.startButton->setEnabled(true);
    if (!st.ok())
        dialogs_.show(MessageIcon::Warning, kNoticeTitle, st.message());
    if (c_.host->closeRequested) {
        c_.closeWindow();
        return;
    }
    if (result == store::RunResult::Finished)
        afterRun(rootChecked, c_.rootBox->text());
}

void ImportRunner::afterRun(bool rootChecked, const QString &root)
{
    if (c_.logLines->hasProblems())
        c_.openLogWindow();
    const int imported = state_.counter - state_.failed - state_.missing - state_.empty;
    if (rootChecked && imported > 0)
        offerToKeepRoot(root);
}

void ImportRunner::offerToKeepRoot(const QString &root)
{
    const QString key = ComparableRoot(root);
    if (key == ComparableRoot(IniRead(settingsFile_, QStringLiteral("大智慧目录"), QStringLiteral("目录"))) ||
        declinedRoots_.contains(key))
        return;
    if (!dialogs_.askYesNo(kNoticeTitle, QStringLiteral("以后都使用这个大智慧目录吗？"), DefaultAnswer::Yes)) {
        declinedRoots_.insert(key);
        return;
    }
    if (const Status s = IniWrite(settingsFile_, QStringLiteral("大智慧目录"), QStringLiteral("目录"), root); !s.ok())
        dialogs_.show(MessageIcon::Warning, kNoticeTitle, QStringLiteral("大智慧目录没有保存：") + s.message());
}

}  // namespace lumenra::app
