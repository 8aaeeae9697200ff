// The TDX panel: the hidden signal editor, the data items and the 菜单 entries that create
// data numbers.
#include "app/tdx/tdxpanel.h"

#include "store/roots.h"

#include <QComboBox>
#include <QLabel>

#include "ui_tdxpanel.h"

#include "app/widgets/advancedmode.h"
#include "app/widgets/rawtext.h"
#include "app/widgets/screenplace.h"
#include "app/tdx/userblockswindow.h"
#include "app/tdx/formulatextwindow.h"
#include "app/tdx/formulatext.h"
#include "base/logtime.h"
#include "base/programfiles.h"
#include "base/textfile.h"
#include "base/wait.h"
#include "store/backup.h"
#include "store/tdx/datacfg.h"
#include "store/tdx/files.h"
#include "store/tdx/signals.h"
#include "store/tdx/text.h"
#include "store/tdx/writes.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

namespace lumenra::app {

using namespace lumenra::store::tdx;

namespace {

const QString kProgramTitle = QStringLiteral("Lumenra");
constexpr int kTwipsPerPixel = 15;
constexpr qsizetype kBytesBetweenEvents = 1 << 16;

// The data name of a list entry "【name】...": from the second character to the one
// before the first "】"; empty when there is none or the entry starts with it.
QString MenuDataName(const QString &entry)
{
    const qsizetype close = entry.indexOf(QStringLiteral("】"));
    return close < 1 ? QString() : entry.mid(1, close - 1);
}

// The signal editor's boxes hold plain text (no raw line breaks to keep): the box is
// set when its text differs.
void ShowPlainText(QPlainTextEdit *box, const QString &text)
{
    if (box->toPlainText() != text)
        box->setPlainText(text);
}

}  // namespace

TdxPanel::TdxPanel(QWidget *window, const TdxControls &controls, const QString &programDir, Dialogs &dialogs,
                   store::DataItemList *items)
    : QWidget(window), ui_(std::make_unique<Ui::TdxPanel>()), window_(window), programDir_(programDir),
      dialogs_(dialogs), items_(items ? items : &ownItems_), rootBox_(controls.rootBox), numberBox_(controls.numberBox),
      names_(controls.names), kinds_(controls.kinds), kindLabel_(controls.kindLabel), seriesList_(controls.seriesList),
      menu_(controls.menu)
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("TdxPanel"));
    hide();

    addMenuEntries();
    connectDataNumber();
    connectEditor();
    connectCommands(controls.blocksButton, controls.formulaButton);

    refresh();
    if (AdvancedModeOn(programDir_ + SettingsFileName()))
        wireAdvancedMode();
    // Once the window has set its root: the data names of a TDX root that has them, so
    // that string rules find a data name without a visit to the TDX tools first.
    QMetaObject::invokeMethod(this, &TdxPanel::readDataItemsIfPresent, Qt::QueuedConnection);
}

void TdxPanel::addMenuEntries()
{
    // The identifiers are crossed: 创建数据号 creates string data, 创建字符数据号 series data.
    createString_ = menu_->addAction(QStringLiteral("创建字符数据号"));
    createString_->setObjectName(QStringLiteral("创建数据号"));
    createSeries_ = menu_->addAction(QStringLiteral("创建序列数据号"));
    createSeries_->setObjectName(QStringLiteral("创建字符数据号"));
    connect(createString_, &QAction::triggered, this, [this] { createDataNumber(kTypeString); });
    connect(createSeries_, &QAction::triggered, this, [this] { createDataNumber(kTypeSeries); });
}

void TdxPanel::connectDataNumber()
{
    if (numberBox_ != nullptr) {
        items_->dataNumber = numberBox_->text();
        connect(numberBox_, &QLineEdit::textChanged, this, [this](const QString &text) {
            items_->dataNumber = text;
            SetLine(ui_->数据号框, text);
        });
    }
    connect(ui_->数据号框, &QLineEdit::textEdited, this, [this](const QString &text) {
        items_->dataNumber = text;
        if (numberBox_ != nullptr)
            numberBox_->setText(text);
    });
}

void TdxPanel::connectEditor()
{
    // The boxes edit the state; the commands change the state and show it again.
    connect(ui_->Text41, &QLineEdit::textChanged, this, [this](const QString &t) { state_.code = t; });
    connect(ui_->Text31, &QLineEdit::textChanged, this, [this](const QString &t) { state_.entry = t; });
    connect(ui_->RichTextBox1, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_)
            state_.fileHex = ui_->RichTextBox1->toPlainText();
    });
    connect(ui_->Text21, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_)
            state_.list = ui_->Text21->toPlainText();
    });
    connect(ui_->Text11, &QPlainTextEdit::textChanged, this, [this] {
        if (!refreshing_)
            state_.writeHex = ui_->Text11->toPlainText();
    });
}

void TdxPanel::connectCommands(QPushButton *blocksButton, QPushButton *formulaButton)
{
    connect(ui_->读取序列, &QPushButton::clicked, this, &TdxPanel::readSeries);
    connect(ui_->Command6, &QPushButton::clicked, this, &TdxPanel::rebuildList);
    connect(ui_->增加序列, &QPushButton::clicked, this, &TdxPanel::addEntry);
    connect(ui_->还原16, &QPushButton::clicked, this, &TdxPanel::restoreHex);
    connect(ui_->写入16, &QPushButton::clicked, this, &TdxPanel::writeHex);
    connect(ui_->读取数据名, &QPushButton::clicked, this, &TdxPanel::readDataItems);
    // The window's 数据名 has its handler on the collection side (number, kind, test import).
    connect(names_, &QComboBox::activated, this, [this] { refresh(); });

    connect(blocksButton, &QPushButton::clicked, this, &TdxPanel::showBlocks);
    connect(formulaButton, &QPushButton::clicked, this, &TdxPanel::showFormulaText);
    connect(ui_->打开板块, &QPushButton::clicked, this, &TdxPanel::showBlocks);
    connect(ui_->打开公式调用, &QPushButton::clicked, this, &TdxPanel::showFormulaText);
}

void TdxPanel::readDataItemsIfPresent()
{
    if (items_->items.empty() && FileExists(DataConfigPath(root())))
        readDataItems();
}

TdxPanel::~TdxPanel() = default;

UserBlocksWindow *TdxPanel::userBlocksWindow() const { return blocksWindow_.data(); }
FormulaTextWindow *TdxPanel::formulaTextWindow() const { return formulaWindow_.data(); }

QString TdxPanel::root() const { return rootBox_ ? rootBox_->text() : programDir_; }

bool TdxPanel::confirmTdxRoot(const QString &tdxRoot)
{
    // A root without T0002 is most likely not TDX's folder: asked before anything is
    // written under it.
    const store::RootCheck check = store::CheckTdxRoot(tdxRoot);
    return check.ok() || dialogs_.askYesNo(kNoticeTitle, store::TdxRootProblem(check) + QStringLiteral("仍要写入吗？"),
                                           DefaultAnswer::Yes);
}
QString TdxPanel::dataNumber() const { return items_->dataNumber; }

void TdxPanel::letEventsThrough() { QCoreApplication::processEvents(); }

void TdxPanel::refresh()
{
    refreshing_ = true;
    SetLine(ui_->Text41, state_.code);
    SetLine(ui_->Text31, state_.entry);
    ShowPlainText(ui_->RichTextBox1, state_.fileHex);
    ShowPlainText(ui_->Text21, state_.list);
    ShowPlainText(ui_->Text11, state_.writeHex);
    ui_->序列提示->setText(state_.note);
    SetLine(ui_->数据号框, items_->dataNumber);
    const store::DataItem *chosen = items_->selectedItem();
    ui_->选中数据名->setText(chosen ? chosen->name + QLatin1Char(' ') + kindLabel_->text() : QString());
    refreshing_ = false;
}

// ---- advanced mode ----

void TdxPanel::wireAdvancedMode()
{
    advanced_ = true;
    setParent(window_, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("通达信工具"));
    window_->installEventFilter(this);
    if (seriesList_ != nullptr) {
        seriesList_->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(seriesList_, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            QListWidgetItem *current = seriesList_->currentItem();
            const bool named = current != nullptr && !MenuDataName(current->text()).isEmpty();
            createString_->setEnabled(named);
            createSeries_->setEnabled(named);
            menu_->popup(seriesList_->viewport()->mapToGlobal(at));
        });
    }
}

bool TdxPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (advanced_ && watched == window_ && event->type() == QEvent::Show && !placed_) {
        placed_ = true;
        // Beside the main window, inside the available area of its screen, once the
        // main window's other tool windows are placed.
        QMetaObject::invokeMethod(
            this,
            [this] {
                resize(size().boundedTo(LargestClientSize(*this, AvailableArea(*window_))));
                PlaceBeside(*this, *window_);
                show();
            },
            Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// ---- known data items ----

void TdxPanel::fillDataItemBoxes()
{
    names_->clear();
    kinds_->clear();
    for (const store::DataItem &item : items_->items) {
        names_->addItem(item.name, item.number);
        kinds_->addItem(item.kindFlag);
    }
    names_->setCurrentIndex(items_->selected);
}

void TdxPanel::readDataItems()
{
    // A trace line that cannot be written changes nothing for the user.
    (void)AppendLine(programDir_ + TraceLogFileName(), DateTimeStamp() + QStringLiteral(" 加载自定义文件"));
    items_->items.clear();
    items_->selected = -1;
    const auto records = ReadDataConfig(root());
    if (records.ok())
        items_->items = DataItemsOf(records.value);
    fillDataItemBoxes();
    if (!records.ok()) {
        QString text = QStringLiteral("请设置设置正确的大智慧目录，或预先创建好数据号。");
        if (records.status.code() != ErrorCode::NotFound)
            text += QStringLiteral("\r\n") + records.status.message();
        dialogs_.show(MessageIcon::None, kProgramTitle, text);
    }
}

void TdxPanel::createDataNumber(int type)
{
    const QString tdxRoot = root();
    QListWidgetItem *current = seriesList_ ? seriesList_->currentItem() : nullptr;
    if (current == nullptr || !current->isSelected())
        return;
    // An entry without "】", or with no text before it, names nothing to create.
    const QString name = MenuDataName(current->text());
    if (name.isEmpty())
        return;
    if (!confirmTdxRoot(tdxRoot))
        return;

    int wanted = -1;
    if (dialogs_.askYesNo(kNoticeTitle, QStringLiteral("是否手动输入一个数据号"), DefaultAnswer::Yes)) {
        const auto answer = dialogs_.input(QStringLiteral("输入数据号"), QStringLiteral("请输入一个数"), QString(),
                                           QPoint(8000 / kTwipsPerPixel, 5000 / kTwipsPerPixel));
        const auto number = ParseDataNumber(answer.value_or(QString()));
        if (!number) {
            dialogs_.show(MessageIcon::None, kProgramTitle, QStringLiteral("请输入一个有效的数字"));
            return;
        }
        wanted = *number;
    }

    CreateRequest request;
    request.root = tdxRoot;
    request.programDir = programDir_;
    request.name = name;
    request.type = type;
    request.wanted = wanted;
    request.pause = [] { (void)WaitMs(1); };  // the check afterwards catches any fault
    // Inside a run backup, so that the change can be undone like an import.
    const CreateOutcome outcome =
        CreateDataNumberInRun(request, items_->items, store::BackupRunsFromSettings(programDir_ + SettingsFileName()));
    const QString crlf = QStringLiteral("\r\n");
    if (outcome.result > 0) {
        // The name as the record holds it: a long name is stored cut to 48 bytes.
        dialogs_.show(MessageIcon::None, kProgramTitle,
                      QStringLiteral("创建数据名：") + outcome.storedName + crlf + QStringLiteral("数据号：") +
                          QString::number(outcome.result) + crlf +
                          (type == kTypeString ? QStringLiteral("类型：字符串") : QStringLiteral("类型：序列")) + crlf +
                          QStringLiteral("请重新登录通达信。"));
        readDataItems();
    } else if (outcome.result < 0) {
        dialogs_.show(MessageIcon::None, kProgramTitle,
                      QStringLiteral("创建数据名 ") + name + QStringLiteral(" 发生错误，请检查后重新操作。") + crlf +
                          outcome.status.message());
        readDataItems();
    } else {
        dialogs_.show(MessageIcon::None, kProgramTitle, CreateRefusalText(name, outcome.refusal, wanted));
    }
}

// ---- the signal editor ----

void TdxPanel::readSeries()
{
    if (busy_)
        return;
    busy_ = true;
    state_.fileHex.clear();
    state_.list.clear();
    state_.note.clear();
    refresh();
    const QString path = SignalFilePath(root(), dataNumber(), state_.code, false);
    const auto bytes = ReadSignalBytes(path);
    if (!bytes.ok())
        state_.note = bytes.status.code() == ErrorCode::NotFound
                          ? QStringLiteral("没有这个文件：") + QDir::toNativeSeparators(path)
                          : QStringLiteral("无法读取：") + bytes.status.message();
    if (bytes.ok() && !bytes.value.isEmpty()) {
        QString hex;
        hex.reserve(bytes.value.size() * 2);
        for (qsizetype at = 0; at < bytes.value.size(); at += kBytesBetweenEvents) {
            hex += BytesToHex(
                QByteArrayView(bytes.value).sliced(at, std::min(kBytesBetweenEvents, bytes.value.size() - at)));
            letEventsThrough();
        }
        state_.fileHex = hex;
        const ListForm form = ListFromHex(hex, false);
        letEventsThrough();
        state_.list = form.list;
        if (form.tailDigits > 0)
            state_.note = QStringLiteral("文件末尾%1个字节不足一条记录，已忽略").arg(form.tailDigits / 2);
    }
    refresh();
    (void)WaitMs(1);  // only lets pending events through; a failed wait changes nothing
    busy_ = false;
}

void TdxPanel::rebuildList()
{
    if (busy_)
        return;
    state_.list.clear();
    const ListForm form = ListFromHex(state_.fileHex, true);
    for (int i = 0; i < form.badHalves; ++i)
        dialogs_.show(MessageIcon::Critical, kProgramTitle, QStringLiteral("输入数字不是有效的十六进制数字"));
    state_.list = form.list;
    state_.note = form.tailDigits > 0 ? QStringLiteral("末尾%1位十六进制数字不足一条记录，已忽略").arg(form.tailDigits)
                                      : QString();
    refresh();
}

void TdxPanel::addEntry()
{
    if (busy_)
        return;
    state_.list = AddEntry(state_.list, state_.entry);
    refresh();
}

void TdxPanel::restoreHex()
{
    if (busy_)
        return;
    const auto hex = HexFromList(state_.list, state_.fileHex);
    if (!hex.ok()) {
        dialogs_.show(MessageIcon::Warning, kNoticeTitle,
                      QStringLiteral("无法还原，未做改动：") + hex.status.context() + QStringLiteral(" ") +
                          hex.status.detail());
        return;
    }
    state_.writeHex = hex.value;
    refresh();
}

void TdxPanel::writeHex()
{
    if (busy_ || state_.fileHex == state_.writeHex)
        return;
    busy_ = true;
    const auto bytes = SignalBytesFromHex(state_.writeHex);
    if (!bytes.ok()) {
        dialogs_.show(MessageIcon::Warning, kNoticeTitle,
                      QStringLiteral("未写入，文件未改动：") + bytes.status.detail());
        busy_ = false;
        return;
    }
    if (!confirmTdxRoot(root())) {
        busy_ = false;
        return;
    }
    const QString path = SignalFilePath(root(), dataNumber(), state_.code, true);
    if (const Status st = WriteSignalFileInRun(root(), path, bytes.value,
                                               store::BackupRunsFromSettings(programDir_ + SettingsFileName()));
        !st.ok())
        dialogs_.show(MessageIcon::Warning, kNoticeTitle,
                      QStringLiteral("写入失败，文件未改动：") + QDir::toNativeSeparators(path) +
                          QStringLiteral("\r\n") + st.message());
    busy_ = false;
}

// ---- the two windows ----

void TdxPanel::showBlocks()
{
    // A window the user closed is made again, so that opening it reads the setting and
    // the blocks as they are now; one still open is only brought to the front.
    if (blocksWindow_ != nullptr && !blocksWindow_->isVisible())
        delete blocksWindow_.data();
    if (blocksWindow_ == nullptr) {
        blocksWindow_ = new UserBlocksWindow(programDir_, dialogs_, window_);
        CentreOnScreen(*blocksWindow_);  // on the main window's screen
    }
    blocksWindow_->show();
    blocksWindow_->raise();
}

void TdxPanel::showFormulaText()
{
    const QString number = numberBox_ ? numberBox_->text() : items_->dataNumber;
    const QString name = names_->currentText();
    const bool stringData = kindLabel_->text() == u"字符串";
    if (formulaWindow_ == nullptr) {
        formulaWindow_ = new FormulaTextWindow(window_);
        formulaWindow_->show();
        formulaWindow_->centreOnScreen();
    }
    formulaWindow_->show();
    formulaWindow_->raise();
    formulaWindow_->setFormulaText(FormulaCallText(number, name, stringData));
}

}  // namespace lumenra::app
