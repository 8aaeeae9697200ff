// The rule wizard (Form3): a new task from a web address and a remark, or from an
// existing rule file below plug\, with date variables for the address.
#include "app/collect/rulewizard.h"

#include "app/collect/rulefiles.h"
#include "app/widgets/rawtext.h"
#include "app/widgets/screenplace.h"
#include "base/fspath.h"
#include "base/ini.h"
#include "base/textfile.h"
#include "base/textops.h"
#include "collect/http.h"

#include "ui_rulewizard.h"

#include <QDir>
#include <QListWidget>
#include <QPointer>
#include <QTimer>

namespace lumenra::app {

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString kAddExisting = QStringLiteral("添加已有采集规则");
// How deep the rule chooser looks below plug\.
constexpr int kRuleFolderDepth = 8;

}  // namespace

RuleWizard::RuleWizard(CollectSession &session, const CollectControls &controls, QWidget *parent)
    : QWidget(parent, Qt::Window), session_(session), controls_(controls), ui_(std::make_unique<Ui::RuleWizard>())
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    ui_->Combo1->addItem(kAddExisting);
    ui_->Combo1->setCurrentIndex(0);
    ui_->Combo2->addItem(QStringLiteral("网址中如果需要其中时间跟随当日时间变化可使用列格式代替"));
    for (const char *prefix : {"时间", "昨日时间"}) {
        for (int v = 1; v <= 9; ++v) {
            const QString token =
                QStringLiteral("【") + QString::fromUtf8(prefix) + QString::number(v) + QStringLiteral("】");
            QString unit;
            if (v == 5)
                unit = QStringLiteral("年");
            else if (v == 6 || v == 7)
                unit = QStringLiteral("月");
            else if (v == 8 || v == 9)
                unit = QStringLiteral("日");
            ui_->Combo2->addItem(QStringLiteral("格式 ") + token + QStringLiteral(" 代替") + unit + u' ' +
                                 text::ReplaceDateVariables(token, session_.context.clock));
        }
    }
    ui_->Combo2->setCurrentIndex(0);
    timer_ = new QTimer(this);
    QTimer *timer = timer_;
    timer->setObjectName(QStringLiteral("Timer1"));
    timer->setSingleShot(true);
    timer->setInterval(1000);
    connect(timer, &QTimer::timeout, this, &RuleWizard::fillRuleChooser);
    connect(ui_->Combo1, qOverload<int>(&QComboBox::activated), this, &RuleWizard::chooseRule);
    connect(ui_->Combo2, qOverload<int>(&QComboBox::activated), this, &RuleWizard::chooseDateVariable);
    connect(ui_->Command1, &QPushButton::clicked, this, &RuleWizard::add);
    connect(ui_->Command2, &QPushButton::clicked, this, &QWidget::close);
    connect(ui_->Command3, &QPushButton::clicked, this, &RuleWizard::fetchSource);
    connect(ui_->Command4, &QPushButton::clicked, this, &RuleWizard::guide);
}

RuleWizard::~RuleWizard() = default;

void RuleWizard::open()
{
    CentreOnScreen(*this);
    show();
    timer_->start();
}

void RuleWizard::fillRuleChooser()
{
    QComboBox *chooser = ui_->Combo1;
    chooser->clear();
    chooser->addItem(kAddExisting);
    chooser->setCurrentIndex(0);
    const QString plug = QDir(ToFsPath(session_.programDir())).filePath(QStringLiteral("plug"));
    for (const QString &relative : ListRuleFiles(plug, kRuleFolderDepth))
        chooser->addItem(QDir::toNativeSeparators(relative), relative);
}

void RuleWizard::chooseRule(int index)
{
    if (index <= 0)
        return;
    const QString relative = ui_->Combo1->itemData(index).toString();
    if (relative.isEmpty())
        return;
    const QString path = QDir(QDir(ToFsPath(session_.programDir())).filePath(QStringLiteral("plug")))
                             .filePath(relative + QStringLiteral(".qov"));
    const Result<QString> read = ReadTextFileCrLf(path);
    const QString text = read.ok() ? read.value : QString();
    const qsizetype firstBreak = text.indexOf(CRLF);
    if (firstBreak < 4)
        return;
    const QStringList lines = Split(text, CRLF);
    collect::RuleRecord &rule = session_.engine().rule();
    const qsizetype last = lines.size() - 1;
    if (last >= 12)
        rule.filter = lines.at(12);
    if (last >= 11) {
        session_.engine().state().dataSource = lines.at(0);
        (void)collect::ApplyRuleLines(lines, rule);
        // Line 0 carries no data type, so the task load would empty it and the next save
        // would build string lines for a series rule: the type chosen stays.
        const QString kind = session_.engine().state().dataKind;
        session_.engine().clickTask(lines.at(0));
        session_.engine().state().dataKind = kind;
        emit checkRequested();
    }
    const QString &line0 = lines.at(0);
    const qsizetype close = line0.indexOf(QStringLiteral("】"));
    if (close >= 0) {
        ui_->备注->setText(close > 0 ? line0.mid(1, close - 1) : QString());
        ui_->网址->setText(line0.mid(close + 1));
    } else {
        ui_->备注->clear();
        ui_->网址->clear();
    }
    emit changed();
}

void RuleWizard::chooseDateVariable(int index)
{
    if (index <= 0)
        return;
    QLineEdit *address = ui_->网址;
    const QString entry = ui_->Combo2->itemText(index);
    const qsizetype open = entry.indexOf(QStringLiteral("【"));
    const qsizetype close = entry.indexOf(QStringLiteral("】"), open);
    // The caret is where a selection starts.
    const int caret = address->hasSelectedText() ? address->selectionStart() : address->cursorPosition();
    if (open < 0 || close < 0 || caret < 1)
        return;
    address->insert(entry.mid(open, close - open + 1));
}

void RuleWizard::add()
{
    auto &f = *ui_;
    const QString address = f.网址->text();
    if (address == QStringLiteral("http://") || address.size() <= 11)
        return session_.showMessage(QStringLiteral("请输入一个完整网页地址"));
    QString remark = f.备注->text();
    remark.remove(QStringLiteral("【"));
    remark.remove(QStringLiteral("】"));
    f.备注->setText(remark);
    if (remark.isEmpty())
        session_.showMessage(QStringLiteral("请输入一个备注,以便管理"));
    const QString entry = QStringLiteral("【") + remark + QStringLiteral("】") + address;
    QListWidget *list = controls_.seriesList;
    if (list == nullptr)
        return;
    // Backwards, so that removing an entry does not skip the one after it.
    for (int i = list->count() - 1; i >= 0; --i) {
        if (list->item(i)->text() != entry)
            continue;
        const QString question = QStringLiteral("该规则已存在是否需要替换") + CRLF + CRLF + address + u' ' + CRLF +
                                 CRLF + QStringLiteral("导入规则");
        if (!session_.dialogs().askYesNo(kNoticeTitle, question, DefaultAnswer::Yes))
            return;
        delete list->takeItem(i);
    }
    list->insertItem(0, entry);
    QStringList entries;
    for (int i = 0; i < list->count(); ++i)
        entries.append(list->item(i)->text());
    if (!controls_.saveSeriesList || !controls_.saveSeriesList(entries))
        session_.showMessage(QStringLiteral("文件列表未能保存：文件列表.txt"), MessageIcon::Warning);
    session_.engine().state().dataSource = entry;
    if (session_.engine().rule().codeIndex.isEmpty())
        session_.engine().rule().codeIndex = QStringLiteral("0");
    emit changed();
    QPointer<RuleWizard> wizard = this;
    emit saveRequested();
    if (wizard)
        wizard->close();
}

void RuleWizard::fetchSource()
{
    // The fetch lets window events through; a second click meanwhile is refused.
    if (fetching_)
        return;
    fetching_ = true;
    QPointer<RuleWizard> self = this;
    // The wizard shows the page, or nothing when the fetch failed.
    const QString page = collect::FetchPage(ui_->网址->text(), true, collect::kFetchTimeoutMs, QString(),
                                            session_.engine().environment().network)
                             .value;
    if (self.isNull())
        return;
    fetching_ = false;
    ui_->Text1->setPlainText(ForDisplay(page));
}

void RuleWizard::guide()
{
    const QString domain = IniRead(session_.settingsFile(), QStringLiteral("界面"), QStringLiteral("引导域名"));
    if (!domain.isEmpty() && ui_->网址->text().contains(domain, Qt::CaseSensitive))
        ui_->Option1->setChecked(true);
    ui_->Option1->show();
    ui_->Option2->show();
    ui_->Frame3->show();
}

}  // namespace lumenra::app
