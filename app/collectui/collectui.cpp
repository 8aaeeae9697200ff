#include "app/collectui/collectui.h"

#include "app/collecthost.h"
#include "app/collectui/panels.h"
#include "app/collectui/recordmodel.h"
#include "app/inputlists.h"
#include "app/messageboxes.h"
#include "app/screenplace.h"
#include "app/sourceview.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "base/numtext.h"
#include "base/programfiles.h"
#include "base/textfile.h"
#include "base/textops.h"
#include "collect/http.h"
#include "collect/run.h"
#include "base/textrules.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QListWidget>
#include <QMouseEvent>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QTimer>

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

using extract::SequenceField;

const QString CRLF = QStringLiteral("\r\n");
const QString kTitle = QStringLiteral("提示");
const QString kAddExisting = QStringLiteral("添加已有采集规则");
const QString kNotFound = QStringLiteral("未找到所要查找的字符串。");
const QString kNoDataNameNote =
    QStringLiteral("数据名为空：字符串数据的记录需要一个数据名，未生成记录。请先读取通达信的数据名（通达信工具“读取数据名”）。");
// The column of the collection panels: the rule editor, the extraction panel and the
// record panel, one below the other. In advanced mode it is shown in a tool window of its
// own beside the main window, which keeps its own layout; on a small screen the window
// is made to fit and the column scrolls.
constexpr int kColumnWidth = 716;
constexpr int kColumnHeight = 684;
// How deep the rule chooser looks below plug\.
constexpr int kRuleFolderDepth = 8;
// How often the record list catches up during a test import.
constexpr int kRecordRefreshMs = 100;
// Sources from this length on are cut and filtered on a worker thread by the test import.
constexpr qsizetype kPrepareAsideFrom = qsizetype(1) << 20;

// Multi-line values shown in a text box: the box keeps one line break per line (CR LF
// and a lone CR become LF). One pass: QString::replace moves the rest of the text once
// per thousand matches, which for a 20 MB source took longer than the box to show it.
QString ForDisplay(const QString &raw)
{
    if (!raw.contains(u'\r'))
        return raw;
    QString s(raw.size(), Qt::Uninitialized);
    QChar *out = s.data();
    const QChar *in = raw.constData();
    const QChar *const end = in + raw.size();
    for (; in < end; ++in) {
        if (*in != u'\r') {
            *out++ = *in;
            continue;
        }
        *out++ = u'\n';
        if (in + 1 < end && in[1] == u'\n')
            ++in;
    }
    s.truncate(out - s.constData());
    return s;
}

// What the user typed into a multi-line box, with CR LF line breaks.
QString FromDisplay(const QString &shown)
{
    QString s = shown;
    s.replace(QChar(0x2029), u'\n');
    s.replace(QStringLiteral("\n"), CRLF);
    return s;
}

// Offset in the raw text of a position in its displayed form (CR LF shown as one break).
qsizetype RawOffset(const QString &raw, qsizetype shown)
{
    qsizetype i = 0;
    for (qsizetype n = 0; n < shown && i < raw.size(); ++n) {
        if (raw.at(i) == u'\r' && i + 1 < raw.size() && raw.at(i + 1) == u'\n')
            i += 2;
        else
            ++i;
    }
    return i;
}

// The text a box shows, character for character: toPlainText() would give a no-break
// space as a blank and a line separator as LF, which the source itself may hold.
QString Shown(const QPlainTextEdit *box)
{
    if (auto *source = qobject_cast<SourceBox *>(const_cast<QPlainTextEdit *>(box)))
        source->settle();
    QString s = box->document()->toRawText();
    s.replace(QChar(0x2029), u'\n');  // the break between paragraphs
    return s;
}

// The raw text after the user edited a box: raw is what was put into the box, before what
// it showed then, shown what it shows now. The part that changed is taken as typed (line
// breaks as CR LF); the rest keeps its raw form, so a lone LF or CR the user did not touch
// stays as it was.
QString EditedRaw(const QString &raw, const QString &before, const QString &shown)
{
    if (before == shown)
        return raw;
    // Positions of the box map to the raw text only when it shows one character for
    // each character or CR LF of the raw text.
    if (before.size() != ForDisplay(raw).size())
        return FromDisplay(shown);
    const qsizetype common = std::min(before.size(), shown.size());
    qsizetype head = 0;
    while (head < common && before.at(head) == shown.at(head))
        ++head;
    qsizetype tail = 0;
    while (tail < common - head && before.at(before.size() - 1 - tail) == shown.at(shown.size() - 1 - tail))
        ++tail;
    const QString out = raw.left(RawOffset(raw, head)) + FromDisplay(shown.mid(head, shown.size() - head - tail)) +
                        raw.mid(RawOffset(raw, before.size() - tail));
    // Pieces that join into one CR LF would show one break less: then the text as typed.
    return ForDisplay(out).size() == shown.size() ? out : FromDisplay(shown);
}

// The raw value a text box was last given, and the text it showed for it.
const char *const kShownValue = "lumenraShownValue";
const char *const kShownText = "lumenraShownText";

// Remembers raw as the value the box shows now, for BoxRaw.
void RememberShown(QPlainTextEdit *box, const QString &raw, const QString &now)
{
    box->setProperty(kShownValue, raw);
    box->setProperty(kShownText, now);
}

// Puts a raw value into a box, one line break to a line (display: ForDisplay(raw)), and
// remembers it.
void ShowRaw(QPlainTextEdit *box, const QString &raw, const QString &display)
{
    auto *source = qobject_cast<SourceBox *>(box);
    if (source != nullptr)
        source->dropPending();
    box->setPlainText(display);
    RememberShown(box, raw, Shown(box));
}

void ShowRaw(QPlainTextEdit *box, const QString &raw) { ShowRaw(box, raw, ForDisplay(raw)); }

// The raw text of a box filled by ShowRaw or SetPlain, with what the user typed into it
// since.
QString BoxRaw(const QPlainTextEdit *box, const QString &fallback)
{
    const QVariant raw = box->property(kShownValue);
    if (!raw.isValid())
        return EditedRaw(fallback, ForDisplay(fallback), Shown(box));
    QVariant shownThen = box->property(kShownText);
    if (!shownThen.isValid())
        if (auto *source = qobject_cast<SourceBox *>(const_cast<QPlainTextEdit *>(box)))
            shownThen = source->shownWhenSet();
    return EditedRaw(raw.toString(), shownThen.toString(), Shown(box));
}

void SetStatus(QLabel *label, const extract::StatusLabel &status)
{
    label->setText(status.text);
    label->setStyleSheet(status.colour == extract::StatusColour::Black ? QStringLiteral("color: rgb(0, 0, 0);")
                                                                      : QStringLiteral("color: rgb(192, 0, 0);"));
}

// A text box shows the value only when the value changed since it was last shown: a
// long source is not compared or laid out again on every refresh, and what the user
// typed into the box stays until the value itself changes.
void SetPlain(QPlainTextEdit *box, const QString &raw)
{
    const QVariant last = box->property(kShownValue);
    if (last.isValid()) {
        const QString previous = last.toString();
        if ((previous.constData() == raw.constData() && previous.size() == raw.size()) || previous == raw)
            return;
    }
    // A long text is turned into lines and laid into a document aside; what the box then
    // shows is asked of the box when it is needed (BoxRaw).
    if (auto *source = qobject_cast<SourceBox *>(box); source != nullptr && raw.size() >= SourceBox::kBuildAside) {
        source->showLater(raw, ForDisplay);
        box->setProperty(kShownValue, raw);
        box->setProperty(kShownText, QVariant());
        return;
    }
    const QString display = ForDisplay(raw);
    if (const QString now = Shown(box); now == display)
        RememberShown(box, raw, now);
    else
        ShowRaw(box, raw, display);
}

// Text1 holds the source itself, line breaks as they are: it takes a new value only when
// the value changed since it was last shown, so what the user typed stays until then.
void SetPlain(SourceView *box, const QString &raw)
{
    const QVariant last = box->property(kShownValue);
    if (last.isValid()) {
        const QString previous = last.toString();
        if ((previous.constData() == raw.constData() && previous.size() == raw.size()) || previous == raw)
            return;
    }
    box->setText(raw);
    box->setProperty(kShownValue, raw);
}

// Selects the next occurrence of what after the selection of the box. A match that begins
// or ends inside a CR LF takes the whole line break, as the box shows it as one.
bool FindInView(SourceView *box, const QString &what)
{
    const QString &text = box->text();
    qsizetype at = text.indexOf(what, box->selectionEnd(), Qt::CaseSensitive);
    if (at < 0)
        return false;
    qsizetype end = at + what.size();
    if (at > 0 && text.at(at) == u'\n' && text.at(at - 1) == u'\r')
        --at;
    if (end < text.size() && text.at(end) == u'\n' && text.at(end - 1) == u'\r')
        ++end;
    box->setSelection(at, end);
    return true;
}

void SetLine(QLineEdit *box, const QString &text)
{
    if (box->text() != text)
        box->setText(text);
}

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

class AppTestImportHost : public extract::TestImportHost {
public:
    std::function<void(const QString &)> message, log;
    std::function<void()> cut, cleared;
    std::function<bool(const QStringList &)> done;
    std::function<std::optional<Result<QString>>(const std::function<Result<QString>()> &)> aside;
    void showMessage(const QString &text) override { message(text); }
    void logFailureLine(const QString &line) override { log(line); }
    void sourceCut() override { cut(); }
    void recordsCleared() override { cleared(); }
    bool itemDone(const QStringList &records) override { return done(records); }
    std::optional<Result<QString>> prepare(const std::function<Result<QString>()> &work) override
    {
        return aside(work);
    }
};

}  // namespace

CollectUi::CollectUi(QWidget *form1, const QString &programDir, MessageBoxes *messages)
    : QObject(form1), form1_(form1), programDir_(programDir)
{
    if (messages == nullptr) {
        ownMessages_ = std::make_unique<QtMessageBoxes>(form1);
        messages = ownMessages_.get();
    }
    messages_ = messages;
    ownQuestions_ = std::make_unique<QtQuestions>(form1);
    ownInputs_ = std::make_unique<QtInputBoxes>(form1);
    ownOpener_ = std::make_unique<QtOpener>();
    questions_ = ownQuestions_.get();
    inputs_ = ownInputs_.get();
    opener_ = ownOpener_.get();

    collect::CollectEnvironment env;
    env.programDir = programDir;
    env.settingsFile = settingsFile();
    env.messages = messages_;
    engine_ = std::make_unique<collect::CollectEngine>(env);
    // The waiting panel follows this engine's runs.
    new CollectHost(form1, *engine_);
    context_.programDir = programDir;
    context_.clock = env.clock;
    engine_->state().testResult = extract::kTestResultHeading + CRLF;

    build();
    refresh();
}

CollectUi::~CollectUi()
{
    if (form3_)
        delete form3_.data();
    if (form5_)
        delete form5_.data();
}

void CollectUi::setServices(Questions *questions, InputBoxes *inputs, Opener *opener)
{
    questions_ = questions ? questions : ownQuestions_.get();
    inputs_ = inputs ? inputs : ownInputs_.get();
    opener_ = opener ? opener : ownOpener_.get();
}

void CollectUi::setKnownDataItems(const store::DataItemList *items)
{
    knownItems_ = items;
    lastKnown_.clear();
    refresh();
}

void CollectUi::setClock(text::Clock clock)
{
    context_.clock = clock;
    engine_->environment().clock = std::move(clock);
}

QString CollectUi::settingsFile() const
{
    return QDir(ToFsPath(programDir_)).filePath(SettingsFileName());
}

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
    extract_ = new ExtractPanel(column);
    records_ = new RecordPanel(column);
    rules_ = new RulePanels(column);
    rules_->move(4, 4);
    extract_->move(4, 240);
    records_->move(4, 480);

    recordModel_ = std::make_unique<RecordListModel>(&display_.records);
    records_->ui.List2->setModel(recordModel_.get());
    records_->ui.List2->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connectExtraction();
    connectRules();
    if (form1_)
        form1_->installEventFilter(this);
}

void CollectUi::resetForImportFile(const QString &path)
{
    collect::CollectionState &s = engine_->state();
    s.testResult = extract::kTestResultHeading;
    s.currentSource.clear();
    s.dataSource = path;
    display_.records.clear();
    display_.countCaption = QStringLiteral("0");
    refresh();
}

void CollectUi::setStartValues(const QString &dataNumber, const QString &dataSource)
{
    engine_->dataItems().dataNumber = dataNumber;
    engine_->state().dataSource = dataSource;
    refresh();
}

bool CollectUi::readDataSourceFile()
{
    Result<QString> text = ReadTextFileCrLf(engine_->state().dataSource);
    if (!text.ok())
        return false;
    engine_->state().sourceView = text.value;
    refresh();
    return true;
}

// ---- model to widgets ----

void CollectUi::refresh()
{
    showing_ = true;
    showRule();
    showState();
    showDisplay();
    showing_ = false;
}

void CollectUi::showRule()
{
    const collect::RuleRecord &r = engine_->rule();
    auto &e = extract_->ui;
    SetPlain(e.Text4, r.listSeparator);
    SetPlain(e.Text5, r.dataSeparator);
    SetLine(e.代码序号, r.codeIndex);
    SetLine(e.时间序号, r.timeIndex);
    SetLine(e.字符串序号, r.stringIndex);
    SetLine(e.数值序号, r.valueIndex);
    SetLine(e.组合字符串, r.combination);
    SetLine(e.数据号, engine_->dataItems().dataNumber);
    // A change of the window's known items (the TDX tools read them) reaches the list.
    if (knownItems_ != nullptr && !SameItems(knownItems_->items, lastKnown_)) {
        lastKnown_ = knownItems_->items;
        engine_->dataItems().items = lastKnown_;
        engine_->dataItems().selected = knownItems_->selected;
    }
    {
        const store::DataItemList &items = engine_->dataItems();
        bool same = e.数据名->count() == static_cast<int>(items.items.size());
        for (int i = 0; same && i < e.数据名->count(); ++i)
            same = e.数据名->itemText(i) == items.items[static_cast<size_t>(i)].name;
        if (!same)
            fillDataNames();
        else if (e.数据名->currentIndex() != items.selected)
            e.数据名->setCurrentIndex(items.selected);
    }
    auto &p = rules_->ui;
    SetLine(p.预先采集, r.preAddress);
    SetLine(p.预起点, r.preStart);
    SetLine(p.预终点, r.preEnd);
    p.Combo2->setCurrentIndex(static_cast<int>(r.preMethod));
    p.Combo4->setCurrentIndex(static_cast<int>(r.mainMethod));
    p.不需转码->setChecked(r.decodeGb2312);
    SetLine(p.起点页码, r.firstPage);
    SetLine(p.终点页码, r.lastPage);
    SetLine(p.Post内容, r.postBody);
    SetLine(p.来路, r.referer);
    SetLine(p.起点, r.startMarker);
    SetLine(p.终点, r.endMarker);
    SetLine(p.过滤字符, r.filter);
    SetLine(p.时间起点, r.timeStart);
    SetLine(p.时间终点, r.timeEnd);
    SetLine(p.固定时间, r.fixedTime);
    SetLine(p.过滤字符2, r.finalFilter);
    SetLine(p.最终替换, r.finalReplace);
    SetLine(p.过滤字符3, r.valueFilter);
    SetLine(p.间隔页码, r.pageInterval);
    SetLine(p.多页采集时刷新指定网址, r.refreshAddress);
}

void CollectUi::showState()
{
    const collect::CollectionState &s = engine_->state();
    auto &e = extract_->ui;
    e.Label5->setText(s.dataKind);
    SetPlain(e.测试结果, s.testResult);
    SetPlain(records_->ui.Text1, s.sourceView);
    SetLine(records_->ui.Text3, s.dataSource);
    records_->ui.Label1_15->setText(s.lengthCaption.isEmpty()
                                        ? collect::kLengthCaptionPrefix.toString() + QString::number(s.sourceView.size())
                                        : s.lengthCaption);
    rules_->ui.预采集的结果->setPlainText(ForDisplay(s.preResult));
}

void CollectUi::showDisplay()
{
    const extract::ExtractionDisplay &d = display_;
    auto &e = extract_->ui;
    SetStatus(e.Label1_11, d.listStatus);
    SetStatus(e.Label1_12, d.dataStatus);
    e.Label7->setText(d.listCount);
    e.Label8->setText(d.maxIndex);
    e.Label6->setText(d.hint);
    if (d.hintVisible) {
        // Right of the row of sequence-number boxes, so that it covers none of the boxes
        // it talks about.
        e.Picture1->move(e.数值序号->geometry().right() + 1 + 6, e.数值序号->y() - 6);
        e.Picture1->raise();
    }
    e.Picture1->setVisible(d.hintVisible);
    QStringList shown;
    for (int i = 0; i < e.List3->count(); ++i)
        shown.append(e.List3->item(i)->text());
    if (shown != d.picker) {
        e.List3->clear();
        e.List3->addItems(d.picker);
    }
    e.List3->setProperty("tag", d.pickerTag);
    if (!d.pickerVisible)
        e.List3->hide();
    e.Label1_10->setText(d.codeResult);
    e.Label1_9->setText(d.timeResult);
    e.Label1_8->setText(d.stringResult);
    e.Label1_7->setText(d.valueResult);
    records_->ui.Label11->setText(d.countCaption);
    syncRecords(true);
}

void CollectUi::syncRecords(bool force)
{
    if (!force && recordsSynced_.isValid() && recordsSynced_.elapsed() < kRecordRefreshMs)
        return;
    recordModel_->sync();
    recordsSynced_.start();
}

// ---- extraction panel ----

void CollectUi::connectExtraction()
{
    auto &e = extract_->ui;
    connect(e.Text4, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_)
            return;
        engine_->rule().listSeparator = BoxRaw(extract_->ui.Text4, engine_->rule().listSeparator);
        afterListSeparatorChange();
    });
    connect(e.Text5, &QPlainTextEdit::textChanged, this, [this] {
        if (showing_)
            return;
        engine_->rule().dataSeparator = BoxRaw(extract_->ui.Text5, engine_->rule().dataSeparator);
        afterDataSeparatorChange();
    });
    for (QWidget *w : std::initializer_list<QWidget *>{e.Text4, e.Text5, e.代码序号, e.时间序号, e.字符串序号, e.数值序号, e.List3})
        w->installEventFilter(this);
    e.List3->setFocusPolicy(Qt::NoFocus);

    const std::pair<QLineEdit *, SequenceField> boxes[] = {
        {e.代码序号, SequenceField::Code}, {e.时间序号, SequenceField::Time},
        {e.字符串序号, SequenceField::String}, {e.数值序号, SequenceField::Value}};
    for (const auto &[box, field] : boxes) {
        connect(box, &QLineEdit::textChanged, this, [this, f = field](const QString &text) {
            if (showing_)
                return;
            extract::FieldText(engine_->rule(), f) = text;
            runCheck(f);
        });
    }
    connect(e.组合字符串, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!showing_)
            engine_->rule().combination = t;
    });
    connect(e.数据号, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!showing_)
            engine_->dataItems().dataNumber = t;
    });
    connect(e.List3, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const std::optional<extract::PickerWrite> w = extract::ChoosePickerEntry(item->text(), display_);
        extract_->ui.List3->hide();
        if (w)
            setSequenceNumber(w->field, w->text);
    });
    connect(e.Command5, &QPushButton::clicked, this, [this] {
        display_.hintVisible = false;
        extract_->ui.Picture1->hide();
    });
    connect(e.Command10, &QPushButton::clicked, this, &CollectUi::nextItem);
    connect(e.Command3, &QPushButton::clicked, this, &CollectUi::saveRule);
    connect(e.Command4, &QPushButton::clicked, this, &CollectUi::testImport);
    connect(e.Command7, &QPushButton::clicked, this, &CollectUi::openWizard);
    connect(e.Command12, &QPushButton::clicked, this, &CollectUi::findInSource);
    connect(e.Command20, &QPushButton::clicked, this, &CollectUi::openHelp);
    connect(e.Command8, &QPushButton::clicked, this, [this] {
        // 重新采集: the task of the selected entry of 文件列表.
        auto *list = form1_ ? form1_->findChild<QListWidget *>(QStringLiteral("文件列表")) : nullptr;
        if (list == nullptr || list->currentItem() == nullptr)
            return;
        engine_->clickTask(list->currentItem()->text());
        checkAll();
    });
    connect(e.数据名, qOverload<int>(&QComboBox::activated), this, &CollectUi::chooseDataName);
    connect(e.Combo1, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const auto &items = engine_->dataItems().items;
        if (index >= 0 && static_cast<size_t>(index) < items.size()) {
            engine_->dataItems().dataNumber = QString::number(items[static_cast<size_t>(index)].number);
            refresh();
        }
    });
    auto &r = records_->ui;
    connect(r.Text3, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!showing_)
            engine_->state().dataSource = t;
    });
    connect(r.Text1, &SourceView::doubleClicked, this, &CollectUi::openViewer);
    // Ctrl+F when F goes down with Ctrl held, whichever key is released first.
    connect(r.Text1, &SourceView::keyPressed, this, [this](int key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_F && mods == Qt::ControlModifier)
            findInSource();
    });
    connect(r.Text1, &SourceView::keyReleased, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F3)
            findNextInSource();
    });
    connect(engine_.get(), &collect::CollectEngine::stateChanged, this, [this] {
        if (!testImportRunning_)
            refresh();
    });
}

void CollectUi::afterListSeparatorChange()
{
    extract::CheckListSeparator(engine_->rule(), engine_->state().currentSource, display_);
    refresh();
}

void CollectUi::afterDataSeparatorChange()
{
    showCheckFailure(extract::CheckDataSeparator(engine_->rule(), engine_->state().currentSource, display_));
    refresh();
}

void CollectUi::checkAll()
{
    // Opening a task writes every extraction box, and each write raises its check; they
    // run here once the task's source is loaded, in the order the boxes are written.
    const collect::RuleRecord &rule = engine_->rule();
    const QString &source = engine_->state().currentSource;
    extract::CheckListSeparator(rule, source, display_);
    showCheckFailure(extract::CheckDataSeparator(rule, source, display_));
    for (SequenceField f : {SequenceField::Code, SequenceField::Time, SequenceField::String, SequenceField::Value})
        extract::CheckSequenceNumber(f, rule, engine_->state(), context_, display_);
    refresh();
}

void CollectUi::runCheck(SequenceField field)
{
    extract::CheckSequenceNumber(field, engine_->rule(), engine_->state(), context_, display_);
    refresh();
}

void CollectUi::setListSeparator(const QString &text)
{
    engine_->rule().listSeparator = text;
    refresh();
    afterListSeparatorChange();
}

void CollectUi::setDataSeparator(const QString &text)
{
    engine_->rule().dataSeparator = text;
    refresh();
    afterDataSeparatorChange();
}

void CollectUi::setSequenceNumber(SequenceField field, const QString &text)
{
    extract::FieldText(engine_->rule(), field) = text;
    refresh();
    runCheck(field);
}

void CollectUi::openPicker(SequenceField field, QLineEdit *box)
{
    extract::OpenPicker(field, display_);
    QListWidget *list = extract_->ui.List3;
    list->move(box->x(), box->y() + box->height());
    list->setProperty("tag", display_.pickerTag);
    list->show();
    list->raise();
    // The box keeps the focus, so that a number can be typed after the click; the list
    // takes clicks without taking the focus and goes when the box loses it.
}

bool CollectUi::eventFilter(QObject *watched, QEvent *event)
{
    auto &e = extract_->ui;
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && watched == form1_.data() && advanced_ && !toolsPlaced_)
        placeTools();
    if (type == QEvent::MouseButtonPress) {
        const std::pair<QLineEdit *, SequenceField> boxes[] = {
            {e.代码序号, SequenceField::Code}, {e.时间序号, SequenceField::Time},
            {e.字符串序号, SequenceField::String}, {e.数值序号, SequenceField::Value}};
        for (const auto &[box, field] : boxes)
            if (watched == box)
                openPicker(field, box);
        if (watched == form1_.data()) {
            display_.pickerVisible = false;
            e.List3->hide();
        }
        if (form5_ && watched == form5_->ui.Label1) {
            form5_->ui.Picture1->hide();
            return true;
        }
        if (form5_ && watched == form5_->ui.Picture1) {
            // The find pop-up is dragged by pressing anywhere on it.
            dragFrom_ = static_cast<QMouseEvent *>(event)->position().toPoint();
            return true;
        }
    } else if (type == QEvent::MouseMove && form5_ && watched == form5_->ui.Picture1) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            QWidget *popup = form5_->ui.Picture1;
            popup->move(popup->mapToParent(mouse->position().toPoint() - dragFrom_));
            return true;
        }
    } else if (type == QEvent::FocusOut && watched == e.List3) {
        display_.pickerVisible = false;
        e.List3->hide();
    } else if (type == QEvent::FocusOut && e.List3->isVisible() && watched->objectName() == e.List3->property("tag").toString()) {
        // The box the picker serves lost the focus to another control.
        display_.pickerVisible = false;
        e.List3->hide();
    } else if (type == QEvent::KeyRelease && (watched == e.Text4 || watched == e.Text5)) {
        if (watched == e.Text4 && e.Text4->toPlainText().isEmpty())
            setListSeparator(CRLF);
        else if (watched == e.Text5 && e.Text5->toPlainText().isEmpty())
            setDataSeparator(QStringLiteral("|"));
    }
    return QObject::eventFilter(watched, event);
}

void CollectUi::nextItem()
{
    extract::NextSequenceTest(engine_->rule(), engine_->state(), context_, display_);
    refresh();
}

// ---- data names ----

QString CollectUi::dataNameText() const
{
    const store::DataItem *item = engine_->dataItems().selectedItem();
    return item ? item->name : extract_->ui.数据名->currentText();
}

void CollectUi::fillDataNames()
{
    auto &e = extract_->ui;
    const store::DataItemList &items = engine_->dataItems();
    e.数据名->clear();
    e.字符序列->clear();
    e.Combo1->clear();
    for (const store::DataItem &item : items.items) {
        e.数据名->addItem(item.name, item.number);
        e.字符序列->addItem(item.kindFlag);
        e.Combo1->addItem(item.name, item.number);
    }
    e.数据名->setCurrentIndex(items.selected);
}

void CollectUi::chooseDataName(int index)
{
    store::DataItemList &items = engine_->dataItems();
    if (index < 0 || static_cast<size_t>(index) >= items.items.size())
        return;
    items.selected = index;
    const store::DataItem &item = items.items[static_cast<size_t>(index)];
    items.dataNumber = QString::number(item.number);
    engine_->state().dataKind = item.kindFlag == u"0" ? QString::fromUtf16(collect::kDataKindString) : QString::fromUtf16(collect::kDataKindSeries);
    refresh();
    testImport();
}

// ---- test import ----

void CollectUi::logFailureLine(const QString &line)
{
    auto *log = form1_ ? form1_->findChild<QListWidget *>(QStringLiteral("任务完成度")) : nullptr;
    if (log != nullptr)
        log->insertItem(0, line);
}

void CollectUi::showMessage(const QString &text, MessageIcon icon) { messages_->show(icon, kTitle, text); }

void CollectUi::showCheckFailure(const Status &check)
{
    if (check.IsBadFormat())
        showMessage(check.detail());
}

void CollectUi::testImport()
{
    // The import lets window events through after every list item; a second click
    // meanwhile would cut and walk the same source under the first one.
    if (testImportRunning_)
        return;
    testImportRunning_ = true;
    collect::RuleRecord &rule = engine_->rule();
    collect::CollectionState &state = engine_->state();
    // Rewriting the code number raises its check, as typing does, before the import.
    if (!state.dataSource.isEmpty() && !rule.listSeparator.isEmpty() && !rule.dataSeparator.isEmpty() &&
        !rule.codeIndex.isEmpty() && !collect::UploadModeOn(programDir_)) {
        const QString number = collect::RuleNumberText(rule.codeIndex);
        if (number != rule.codeIndex)
            setSequenceNumber(SequenceField::Code, number);
    }

    QPointer<QWidget> window = form1_;
    QPointer<CollectUi> self = this;
    AppTestImportHost host;
    host.message = [&](const QString &text) { showMessage(text); };
    host.log = [&](const QString &line) { logFailureLine(line); };
    host.cut = [&] {
        // Text1 is emptied and shows the cut source, even where the user had typed.
        showing_ = true;
        records_->ui.Text1->setProperty(kShownValue, QVariant());
        records_->ui.Text1->clear();
        showState();
        showing_ = false;
    };
    host.cleared = [&] { recordModel_->reset(); };
    // A long source is cut and filtered on a worker thread while the window answers.
    host.aside = [&](const std::function<Result<QString>()> &work) -> std::optional<Result<QString>> {
        if (state.currentSource.size() < kPrepareAsideFrom)
            return work();
        std::future<Result<QString>> running = AsideWorker::instance().run(work);
        do {
            QCoreApplication::processEvents();
            if (window.isNull() || self.isNull()) {
                running.wait();  // the work is not left running over what it was given
                return std::nullopt;
            }
        } while (running.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready);
        return running.get();
    };
    // Window events are let through between list items, at most once a millisecond: the
    // window answers as promptly, and a long source does not pay for an event-loop pass
    // per item.
    // The count is shown as often as the record list catches up, not at every pass: each
    // new caption is a repaint.
    QElapsedTimer sinceEvents, sinceCount;
    sinceEvents.start();
    host.done = [&](const QStringList &) {
        if (sinceEvents.elapsed() < 1)
            return true;
        syncRecords(false);
        if (!sinceCount.isValid() || sinceCount.elapsed() >= kRecordRefreshMs) {
            records_->ui.Label11->setText(display_.countCaption);
            sinceCount.start();
        }
        QCoreApplication::processEvents();
        sinceEvents.start();
        return !window.isNull() && !self.isNull();
    };
    const Status result = extract::TestImport(rule, state, engine_->dataItems(), context_, display_, host);
    if (self.isNull())
        return;
    testImportRunning_ = false;
    if (result.ok() && !state.isSeries() && engine_->dataItems().items.empty())
        state.testResult = extract::kTestResultHeading + CRLF + kNoDataNameNote;
    refresh();
}

// ---- rule save ----

void CollectUi::saveRule()
{
    if (saving_)
        return;
    collect::RuleRecord &rule = engine_->rule();
    collect::CollectionState &state = engine_->state();
    if (rule.listSeparator.isEmpty())
        return showMessage(QStringLiteral("请设置列表分隔符"));
    if (rule.dataSeparator.isEmpty())
        return showMessage(QStringLiteral("请设置数据分隔符"));
    if (!collect::UploadModeOn(programDir_)) {
        if (rule.codeIndex.isEmpty())
            return showMessage(QStringLiteral("请设置代码序号"));
        setSequenceNumber(SequenceField::Code, collect::RuleNumberText(rule.codeIndex));
    }
    auto *rootBox = form1_ ? form1_->findChild<QLineEdit *>(QStringLiteral("大智慧目录")) : nullptr;
    const QString root = rootBox ? rootBox->text() : QString();
    if (root.isEmpty())
        return showMessage(QStringLiteral("请设置大智慧目录"));
    const QString datacfg = QDir(ToFsPath(root)).filePath(QStringLiteral("T0002/signals/datacfg.dat"));
    if (!FileExists(datacfg))
        return showMessage(QStringLiteral("请设置设置正确的大智慧目录"));
    const QString question = QStringLiteral("是否将下列文件导入入通达信自定义数据") + CRLF + CRLF + state.dataSource + CRLF +
                             CRLF + QStringLiteral("数据名：“") + dataNameText() + QStringLiteral("”") + CRLF +
                             QStringLiteral("数据号：“") + extract_->ui.数据号->text() + QStringLiteral("” ") + CRLF +
                             QStringLiteral("类  型：“") + state.dataKind + QStringLiteral("” ") + CRLF + CRLF +
                             QStringLiteral("规则保存");
    if (!questions_->askYesNo(kTitle, question))
        return;
    saving_ = true;
    const Status written =
        collect::WriteRuleSettings(settingsFile(), root, state.dataSource, rule, engine_->dataItems());
    if (!written.ok())
        showMessage(QStringLiteral("规则未能保存到设置文件：") + QDir::toNativeSeparators(settingsFile()) + CRLF +
                        written.message(),
                    MessageIcon::Warning);
    QPointer<CollectUi> self = this;
    engine_->reloadAfterSave();
    if (self.isNull())
        return;
    saving_ = false;
    // The status labels and the sequence test follow the source the reload brought.
    checkAll();
    testImport();
}

// ---- panels ----

void CollectUi::connectRules()
{
    auto &p = rules_->ui;
    using Member = QString collect::RuleRecord::*;
    const std::pair<QLineEdit *, Member> fields[] = {
        {p.预先采集, &collect::RuleRecord::preAddress},   {p.预起点, &collect::RuleRecord::preStart},
        {p.预终点, &collect::RuleRecord::preEnd},         {p.起点页码, &collect::RuleRecord::firstPage},
        {p.终点页码, &collect::RuleRecord::lastPage},     {p.Post内容, &collect::RuleRecord::postBody},
        {p.来路, &collect::RuleRecord::referer},          {p.起点, &collect::RuleRecord::startMarker},
        {p.终点, &collect::RuleRecord::endMarker},        {p.过滤字符, &collect::RuleRecord::filter},
        {p.时间起点, &collect::RuleRecord::timeStart},    {p.时间终点, &collect::RuleRecord::timeEnd},
        {p.固定时间, &collect::RuleRecord::fixedTime},    {p.过滤字符2, &collect::RuleRecord::finalFilter},
        {p.最终替换, &collect::RuleRecord::finalReplace}, {p.过滤字符3, &collect::RuleRecord::valueFilter},
        {p.间隔页码, &collect::RuleRecord::pageInterval},
        {p.多页采集时刷新指定网址, &collect::RuleRecord::refreshAddress},
    };
    for (const auto &[box, member] : fields)
        connect(box, &QLineEdit::textEdited, this, [this, m = member](const QString &t) { engine_->rule().*m = t; });
    connect(p.Combo2, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { engine_->rule().preMethod = static_cast<collect::MethodChoice>(i); });
    connect(p.Combo4, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { engine_->rule().mainMethod = static_cast<collect::MethodChoice>(i); });
    connect(p.不需转码, &QCheckBox::clicked, this, [this](bool on) { engine_->rule().decodeGb2312 = on; });
    for (int i = 0; i < 6; ++i)
        connect(rules_->switches[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { switchPanel(i + 1); });
    connect(p.Command9, &QPushButton::clicked, p.高级设置, &QWidget::hide);
}

void CollectUi::switchPanel(int n)
{
    if (n < 1 || n > 6)
        return;
    auto &p = rules_->ui;
    QWidget *frame = p.Frame1;
    const int width = frame->width();
    p.Label9->setText(QString::number(n));
    for (int i = 1; i <= 6; ++i)
        if (i != n)
            rules_->panels[static_cast<size_t>(i - 1)]->hide();
    QGroupBox *panel = rules_->panels[static_cast<size_t>(n - 1)];
    panel->setGeometry(8, 24, width - 16, panel->height());
    panel->show();
    for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    // Long single-line fields end 24 pixels before Frame1's right edge.
    const auto widen = [&](QWidget *w) { w->resize(width - 24 - panel->x() - w->x(), w->height()); };
    switch (n) {
    case 1:
        widen(p.预先采集);
        widen(p.预采集的结果);
        break;
    case 2:
        widen(p.Post内容);
        widen(p.来路);
        widen(p.过滤字符);
        break;
    case 3: {
        QWidget *fields[] = {p.时间起点, p.时间终点, p.固定时间};
        QWidget *labels[] = {p.lbl时间起点, p.lbl时间终点, p.lbl固定时间};
        const int fieldTops[] = {24, 64, 112};
        const int labelTops[] = {24, 68, 112};
        for (int i = 0; i < 3; ++i) {
            fields[i]->setGeometry(40, fieldTops[i], width - 64, fields[i]->height());
            labels[i]->move(labels[i]->x(), labelTops[i]);
        }
        p.lbl当日提示->move(40, 138);
        break;
    }
    case 4:
        widen(p.过滤字符2);
        widen(p.过滤字符3);
        break;
    case 5:
    case 6:
        p.Frame2_1->hide();
        if (n == 6) {
            for (QWidget *w : std::initializer_list<QWidget *>{p.WebBrowser1, p.多页采集时刷新指定网址})
                w->resize(panel->width() - 8 - w->x(), w->height());
        }
        break;
    default:
        break;
    }
}

void CollectUi::openHelp()
{
    openSafely(IniRead(settingsFile(), QStringLiteral("界面"), QStringLiteral("帮助网址")));
}

void CollectUi::openSafely(const QString &target)
{
    if (target.trimmed().isEmpty())
        return;
    if (const std::optional<QUrl> url = SafeOpenTarget(target)) {
        opener_->open(*url);
        return;
    }
    showMessage(kRefusedOpenMessage + CRLF + target, MessageIcon::Warning);
}

void CollectUi::setAdvancedMode(bool on)
{
    advanced_ = on;
    if (!form1_)
        return;
    if (on) {
        switchPanel(2);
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

// ---- find in the main window's source box ----

bool CollectUi::findIn(QPlainTextEdit *box, const QString &raw)
{
    if (auto *source = qobject_cast<SourceBox *>(box))
        source->settle();
    QTextCursor cursor = box->textCursor();
    const int from = cursor.selectionEnd();
    const QString text = Shown(box);
    // The box shows each line break as one character: so is the search text.
    const QString what = ForDisplay(raw);
    const qsizetype at = text.indexOf(what, from, Qt::CaseSensitive);
    if (at < 0)
        return false;
    cursor.setPosition(static_cast<int>(at));
    cursor.setPosition(static_cast<int>(at + what.size()), QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    return true;
}

void CollectUi::findInSource()
{
    records_->ui.Text1->setFocus();
    const std::optional<QString> answer = inputs_->input(
        QStringLiteral("查找内容"), QStringLiteral("请输入要查找的字词(区分大小写)：") + CRLF + QStringLiteral("F3为查找下一位置"),
        lastSearch_);
    if (!answer || answer->isEmpty())
        return;
    lastSearch_ = *answer;
    findNextInSource();
}

void CollectUi::findNextInSource()
{
    if (lastSearch_.isEmpty())
        return;
    if (!FindInView(records_->ui.Text1, lastSearch_))
        showMessage(kNotFound, MessageIcon::Information);
}

// ---- Form3: the rule wizard ----

void CollectUi::openWizard()
{
    collect::RuleRecord &rule = engine_->rule();
    rule.startMarker.clear();
    rule.endMarker.clear();
    rule.timeStart.clear();
    rule.timeEnd.clear();
    rule.fixedTime.clear();
    rule.filter.clear();
    refresh();
    if (form3_) {
        form3_->show();
        form3_->raise();
        return;
    }
    form3_ = new Form3Window(form1_);
    auto &f = form3_->ui;
    f.Combo1->addItem(kAddExisting);
    f.Combo1->setCurrentIndex(0);
    f.Combo2->addItem(QStringLiteral("网址中如果需要其中时间跟随当日时间变化可使用列格式代替"));
    for (const char *prefix : {"时间", "昨日时间"}) {
        for (int v = 1; v <= 9; ++v) {
            const QString token = QStringLiteral("【") + QString::fromUtf8(prefix) + QString::number(v) + QStringLiteral("】");
            QString unit;
            if (v == 5)
                unit = QStringLiteral("年");
            else if (v == 6 || v == 7)
                unit = QStringLiteral("月");
            else if (v == 8 || v == 9)
                unit = QStringLiteral("日");
            f.Combo2->addItem(QStringLiteral("格式 ") + token + QStringLiteral(" 代替") + unit + u' ' +
                              text::ReplaceDateVariables(token, context_.clock));
        }
    }
    f.Combo2->setCurrentIndex(0);
    auto *timer = new QTimer(form3_);
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setSingleShot(true);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &CollectUi::wizardFillRuleChooser);
    connect(f.Combo1, qOverload<int>(&QComboBox::activated), this, &CollectUi::wizardChooseRule);
    connect(f.Combo2, qOverload<int>(&QComboBox::activated), this, &CollectUi::wizardChooseDateVariable);
    connect(f.Command1, &QPushButton::clicked, this, &CollectUi::wizardAdd);
    connect(f.Command2, &QPushButton::clicked, form3_.data(), &QWidget::close);
    connect(f.Command3, &QPushButton::clicked, this, &CollectUi::wizardFetchSource);
    connect(f.Command4, &QPushButton::clicked, this, &CollectUi::wizardGuide);
    CentreOnScreen(*form3_);
    form3_->show();
    timer->start();
}

void CollectUi::wizardFillRuleChooser()
{
    if (!form3_)
        return;
    QComboBox *chooser = form3_->ui.Combo1;
    chooser->clear();
    chooser->addItem(kAddExisting);
    chooser->setCurrentIndex(0);
    const QString plug = QDir(ToFsPath(programDir_)).filePath(QStringLiteral("plug"));
    for (const QString &relative : ListRuleFiles(plug, kRuleFolderDepth))
        chooser->addItem(QDir::toNativeSeparators(relative), relative);
}

void CollectUi::wizardChooseRule(int index)
{
    if (!form3_ || index <= 0)
        return;
    const QString relative = form3_->ui.Combo1->itemData(index).toString();
    if (relative.isEmpty())
        return;
    const QString path = QDir(QDir(ToFsPath(programDir_)).filePath(QStringLiteral("plug"))).filePath(relative + QStringLiteral(".qov"));
    const Result<QString> read = ReadTextFileCrLf(path);
    const QString text = read.ok() ? read.value : QString();
    const qsizetype firstBreak = text.indexOf(CRLF);
    if (firstBreak < 4)
        return;
    const QStringList lines = Split(text, CRLF);
    collect::RuleRecord &rule = engine_->rule();
    const qsizetype last = lines.size() - 1;
    if (last >= 12)
        rule.filter = lines.at(12);
    if (last >= 11) {
        engine_->state().dataSource = lines.at(0);
        (void)collect::ApplyRuleLines(lines, rule);
        // Line 0 carries no data type, so the task load would empty it and the next save
        // would build string lines for a series rule: the type chosen stays.
        const QString kind = engine_->state().dataKind;
        engine_->clickTask(lines.at(0));
        engine_->state().dataKind = kind;
        checkAll();
    }
    const QString &line0 = lines.at(0);
    const qsizetype close = line0.indexOf(QStringLiteral("】"));
    if (close >= 0) {
        form3_->ui.备注->setText(close > 0 ? line0.mid(1, close - 1) : QString());
        form3_->ui.网址->setText(line0.mid(close + 1));
    } else {
        form3_->ui.备注->clear();
        form3_->ui.网址->clear();
    }
    refresh();
}

void CollectUi::wizardChooseDateVariable(int index)
{
    if (!form3_ || index <= 0)
        return;
    QLineEdit *address = form3_->ui.网址;
    const QString entry = form3_->ui.Combo2->itemText(index);
    const qsizetype open = entry.indexOf(QStringLiteral("【"));
    const qsizetype close = entry.indexOf(QStringLiteral("】"), open);
    // The caret is where a selection starts.
    const int caret = address->hasSelectedText() ? address->selectionStart() : address->cursorPosition();
    if (open < 0 || close < 0 || caret < 1)
        return;
    address->insert(entry.mid(open, close - open + 1));
}

void CollectUi::wizardAdd()
{
    if (!form3_)
        return;
    auto &f = form3_->ui;
    const QString address = f.网址->text();
    if (address == QStringLiteral("http://") || address.size() <= 11)
        return showMessage(QStringLiteral("请输入一个完整网页地址"));
    QString remark = f.备注->text();
    remark.remove(QStringLiteral("【"));
    remark.remove(QStringLiteral("】"));
    f.备注->setText(remark);
    if (remark.isEmpty())
        showMessage(QStringLiteral("请输入一个备注,以便管理"));
    const QString entry = QStringLiteral("【") + remark + QStringLiteral("】") + address;
    auto *list = form1_ ? form1_->findChild<QListWidget *>(QStringLiteral("文件列表")) : nullptr;
    if (list == nullptr)
        return;
    // Backwards, so that removing an entry does not skip the one after it.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->item(i)->text() != entry)
            continue;
        const QString question = QStringLiteral("该规则已存在是否需要替换") + CRLF + CRLF + address + u' ' + CRLF + CRLF +
                                 QStringLiteral("导入规则");
        if (!questions_->askYesNo(kTitle, question))
            return;
        delete list->takeItem(i);
    }
    list->insertItem(0, entry);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->item(i)->text());
    if (!SaveList(programDir_, ListKind::Series, entries))
        showMessage(QStringLiteral("文件列表未能保存：文件列表.txt"), MessageIcon::Warning);
    engine_->state().dataSource = entry;
    if (engine_->rule().codeIndex.isEmpty())
        engine_->rule().codeIndex = QStringLiteral("0");
    refresh();
    QPointer<Form3Window> wizard = form3_;
    saveRule();
    if (wizard)
        wizard->close();
}

void CollectUi::wizardFetchSource()
{
    // The fetch lets window events through; a second click meanwhile is refused.
    if (!form3_ || fetching_)
        return;
    fetching_ = true;
    QPointer<Form3Window> wizard = form3_;
    QPointer<CollectUi> self = this;
    // The wizard shows the page, or nothing when the fetch failed.
    const QString page = collect::FetchPage(form3_->ui.网址->text(), true, collect::kFetchTimeoutMs, QString(),
                                            engine_->environment().network)
                             .value;
    if (self.isNull())
        return;
    fetching_ = false;
    if (wizard)
        wizard->ui.Text1->setPlainText(ForDisplay(page));
}

void CollectUi::wizardGuide()
{
    if (!form3_)
        return;
    const QString domain = IniRead(settingsFile(), QStringLiteral("界面"), QStringLiteral("引导域名"));
    if (!domain.isEmpty() && form3_->ui.网址->text().contains(domain, Qt::CaseSensitive))
        form3_->ui.Option1->setChecked(true);
    form3_->ui.Option1->show();
    form3_->ui.Option2->show();
    form3_->ui.Frame3->show();
}

QStringList ListRuleFiles(const QString &folder, int depth)
{
    QStringList found;
    const QDir root(folder);
    std::function<void(const QString &, int)> walk = [&](const QString &relative, int level) {
        const QDir dir(relative.isEmpty() ? folder : root.filePath(relative));
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
        for (const QFileInfo &info : entries) {
            if (info.isSymLink() || info.isShortcut() || info.isJunction())
                continue;
            const QString name = info.fileName();
            const QString path = relative.isEmpty() ? name : relative + u'/' + name;
            if (info.isFile() && name.size() > 4 && name.right(4).compare(QLatin1String(".qov"), Qt::CaseInsensitive) == 0)
                found.append(path.left(path.size() - 4));
        }
        if (level >= depth)
            return;
        for (const QFileInfo &info : entries) {
            if (info.isSymLink() || info.isShortcut() || info.isJunction() || !info.isDir() ||
                info.fileName().startsWith(u'.'))
                continue;
            walk(relative.isEmpty() ? info.fileName() : relative + u'/' + info.fileName(), level + 1);
        }
    };
    walk(QString(), 0);
    return found;
}

// ---- Form5: the source viewer ----

void CollectUi::openViewer()
{
    if (!form5_) {
        form5_ = new Form5Window(form1_);
        auto &v = form5_->ui;
        viewerBox_ = 0;
        viewerStepBox_ = -1;
        viewerSelection_.clear();
        connect(v.Command22, &QPushButton::clicked, this, &CollectUi::viewerReload);
        connect(v.Command1, &QPushButton::clicked, this, &CollectUi::viewerOpenOutside);
        connect(v.Command2_0, &QPushButton::clicked, this, [this] { viewerSkip(0); });
        connect(v.Command2_1, &QPushButton::clicked, this, [this] { viewerSkip(1); });
        connect(v.Command12, &QPushButton::clicked, this, &CollectUi::viewerShowFind);
        connect(v.Command3, &QPushButton::clicked, this, &CollectUi::viewerFindNext);
        // Text2 is also the find box: what is typed there is what a selection is compared
        // with.
        connect(v.Text2, &QLineEdit::textChanged, this, [this](const QString &text) { viewerSelection_ = text; });
        connect(v.List1, &QListWidget::itemClicked, this,
                [this](QListWidgetItem *item) { viewerPickItem(form5_->ui.List1->row(item)); });
        for (int i = 0; i < 4; ++i) {
            SourceBox *box = form5_->boxes[static_cast<size_t>(i)];
            connect(box, &SourceBox::focusReceived, this, [this, i] { viewerBox_ = i; });
            connect(box, &SourceBox::mouseReleased, this, [this, i] { viewerSelectionDone(i); });
            connect(box, &SourceBox::keyReleased, this, [this](int key, Qt::KeyboardModifiers) {
                if (key == Qt::Key_F3)
                    viewerRepeatFind();
            });
        }
        connect(form5_.data(), &Form5Window::resized, this, &CollectUi::viewerLayout);
        v.Label1->installEventFilter(this);
        v.Picture1->installEventFilter(this);
        // Centred on the screen that holds the main window.
        const QRect area = form1_ ? AvailableArea(*form1_) : QRect();
        if (area.isValid()) {
            const QSize fits = LargestClientSize(*form5_, area);
            form5_->resize(form5_->size().boundedTo(fits));
            QRect frame = form5_->frameGeometry();
            frame.moveCenter(area.center());
            form5_->move(frame.topLeft());
        }
    }
    // Advanced mode shows the hidden button that opens the find pop-up, as it shows
    // the main window's own.
    form5_->ui.Command12->setVisible(advanced_);
    form5_->show();
    form5_->raise();
    setViewerBox(0, QString());
    setViewerBox(0, text1Raw());
}

QString CollectUi::text1Raw() const { return records_->ui.Text1->text(); }

QString CollectUi::viewerBoxText(int box) const
{
    return form5_ ? BoxRaw(form5_->boxes[static_cast<size_t>(box)], QString()) : QString();
}

void CollectUi::setViewerBox(int box, const QString &raw)
{
    if (form5_)
        ShowRaw(form5_->boxes[static_cast<size_t>(box)], raw);
}

void CollectUi::viewerReload() { setViewerBox(0, text1Raw()); }

void CollectUi::viewerSkip(int step)
{
    if (step == 0 || step == 1)
        setViewerBox(step + 1, viewerBoxText(step));
}

void CollectUi::viewerSelectionDone(int c)
{
    if (!form5_ || c < 0 || c > 3)
        return;
    const QTextCursor cursor = form5_->boxes[static_cast<size_t>(c)]->textCursor();
    // The box's text as it stands, with what the user typed into it.
    const QString raw = viewerBoxText(c);
    const qsizetype from = RawOffset(raw, cursor.selectionStart());
    const qsizetype to = RawOffset(raw, cursor.selectionEnd());
    const QString sel = raw.mid(from, to - from);
    auto &v = form5_->ui;
    // Compared with the text of Text2: its raw form, kept since a line edit drops line
    // breaks, or what the user typed there.
    // Only the very same step again is nothing: the same selection in the same box over
    // the same text.
    if (sel == viewerSelection_ && c == viewerStepBox_ && raw == viewerStepSource_)
        return;
    viewerStepBox_ = c;
    viewerStepSource_ = raw;
    v.Text2->setText(sel);
    viewerSelection_ = sel;
    form5_->markers[static_cast<size_t>(c)]->setPlainText(ForDisplay(sel));
    switch (c) {
    case 0: {
        const qsizetype at = sel.isEmpty() ? -1 : raw.indexOf(sel);
        setViewerBox(1, at < 0 ? QString() : raw.mid(at + sel.size()));
        break;
    }
    case 1: {
        const qsizetype at = sel.isEmpty() ? -1 : raw.lastIndexOf(sel);
        setViewerBox(2, at < 0 ? QString() : raw.left(at));
        break;
    }
    case 2:
    case 3: {
        QListWidget *list = c == 2 ? v.List1 : v.List2;
        list->clear();
        const QStringList pieces = Split(raw, sel);
        for (const QString &piece : pieces)
            list->addItem(ForDisplay(piece));
        if (c == 2)
            list->setProperty("raw", pieces);
        break;
    }
    default:
        break;
    }
}

void CollectUi::viewerPickItem(int row)
{
    if (!form5_)
        return;
    const QStringList raw = form5_->ui.List1->property("raw").toStringList();
    if (row >= 0 && row < raw.size())
        setViewerBox(3, raw.at(row));
}

void CollectUi::viewerShowFind()
{
    if (!form5_)
        return;
    QWidget *popup = form5_->ui.Picture1;
    popup->move((form5_->width() - popup->width()) / 2, (form5_->height() - popup->height()) / 2);
    popup->raise();
    popup->show();
}

void CollectUi::viewerFindNext()
{
    if (!form5_)
        return;
    form5_->boxes[0]->setFocus();
    const QString what = form5_->ui.Text2->text();
    if (what.isEmpty())
        return;
    viewerSearch_ = what;
    viewerRepeatFind();
}

void CollectUi::viewerRepeatFind()
{
    if (!form5_ || viewerSearch_.isEmpty())
        return;
    if (!findIn(form5_->boxes[0], viewerSearch_)) {
        form5_->ui.Label4->clear();
        showMessage(kNotFound, MessageIcon::Information);
    }
}

void CollectUi::viewerOpenOutside()
{
    const QString &source = engine_->state().dataSource;
    if (!source.startsWith(QStringLiteral("【"))) {
        openSafely(engine_->localPath(source));
        return;
    }
    QString s = text::ReplaceDateVariables(source, context_.clock);
    const qsizetype close = s.indexOf(QStringLiteral("】"));
    if (close < 0)
        return;
    s.replace(QStringLiteral("[预采集]"), engine_->state().preValue);
    const QString address = s.mid(s.indexOf(QStringLiteral("】")) + 1);
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        showMessage(kRefusedOpenMessage + CRLF + address, MessageIcon::Warning);
        return;
    }
    openSafely(address);
}

void CollectUi::viewerLayout()
{
    if (!form5_)
        return;
    auto &v = form5_->ui;
    constexpr int gap = 4;  // 60 twips
    const int w = form5_->width();
    int bottom = form5_->height() - gap;
    // From the bottom up: a list or box with its marker box on the right, then its label.
    const auto place = [&](QWidget *content, QWidget *marker, QWidget *label, QWidget *skip) {
        const int h = content->height();
        const int top = bottom - h;
        if (top < 32)
            return false;
        const int right = marker ? w - gap - marker->width() - gap : w - gap;
        content->setGeometry(8, top, right - 8, h);
        if (marker)
            marker->move(w - gap - marker->width(), top);
        label->move(8, top - gap - label->height());
        if (skip)
            skip->move(label->x() + label->width() + 4, label->y() - 3);
        bottom = label->y() - gap;
        return true;
    };
    if (!place(v.List2, nullptr, v.lbl第5步, nullptr) || !place(v.Text1_3, v.分隔符_3, v.lbl第4步, nullptr) ||
        !place(v.List1, v.分隔符_2, v.lbl第3步, nullptr) || !place(v.Text1_2, v.分隔符_1, v.lbl第2步, v.Command2_1) ||
        !place(v.Text1_1, v.分隔符_0, v.lbl第1步, v.Command2_0))
        return;
    if (bottom > 32)
        v.Text1_0->setGeometry(8, 32, w - 16, bottom - 32);
}

}  // namespace lumenra::app
