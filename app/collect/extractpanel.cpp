// The extraction panel: separators, sequence numbers and their checks, the picker and
// the hint, the data names and the sequence-test result.
#include "app/collect/extractpanel.h"

#include "app/widgets/rawtext.h"

#include "ui_extractpanel.h"

#include <QEvent>
#include <QListWidget>

namespace lumenra::app {

namespace {

using extract::SequenceField;

void Name(QObject *o, const char *array, int index)
{
    o->setObjectName(QString::fromUtf8(array) + u'(' + QString::number(index) + u')');
}

void SetStatus(QLabel *label, const extract::StatusLabel &status)
{
    label->setText(status.text);
    label->setStyleSheet(status.colour == extract::StatusColour::Black ? QStringLiteral("color: rgb(0, 0, 0);")
                                                                       : QStringLiteral("color: rgb(192, 0, 0);"));
}

}  // namespace

ExtractPanel::ExtractPanel(CollectSession &session, QWidget *parent)
    : QWidget(parent), session_(session), ui_(std::make_unique<Ui::ExtractPanel>())
{
    ui_->setupUi(this);
    Name(ui_->Label1_7, "Label1", 7);
    Name(ui_->Label1_8, "Label1", 8);
    Name(ui_->Label1_9, "Label1", 9);
    Name(ui_->Label1_10, "Label1", 10);
    Name(ui_->Label1_11, "Label1", 11);
    Name(ui_->Label1_12, "Label1", 12);
    ui_->测试结果->setPlainText(QStringLiteral("序号测试结果\r\n"));
    connectControls();
}

ExtractPanel::~ExtractPanel() = default;

// ---- model to widgets ----

void ExtractPanel::showRule()
{
    const collect::RuleRecord &r = session_.rule();
    auto &e = *ui_;
    SetPlain(e.Text4, r.listSeparator);
    SetPlain(e.Text5, r.dataSeparator);
    SetLine(e.代码序号, r.codeIndex);
    SetLine(e.时间序号, r.timeIndex);
    SetLine(e.字符串序号, r.stringIndex);
    SetLine(e.数值序号, r.valueIndex);
    SetLine(e.组合字符串, r.combination);
    SetLine(e.数据号, session_.engine().dataItems().dataNumber);
    const store::DataItemList &items = session_.engine().dataItems();
    bool same = e.数据名->count() == static_cast<int>(items.items.size());
    for (int i = 0; same && i < e.数据名->count(); ++i)
        same = e.数据名->itemText(i) == items.items[static_cast<size_t>(i)].name;
    if (!same)
        fillDataNames();
    else if (e.数据名->currentIndex() != items.selected)
        e.数据名->setCurrentIndex(items.selected);
}

void ExtractPanel::showState()
{
    const collect::CollectionState &s = session_.state();
    ui_->Label5->setText(s.dataKind);
    SetPlain(ui_->测试结果, s.testResult);
}

void ExtractPanel::showDisplay()
{
    const extract::ExtractionDisplay &d = session_.display;
    auto &e = *ui_;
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
}

// ---- widgets to model ----

std::array<std::pair<QLineEdit *, SequenceField>, 4> ExtractPanel::sequenceBoxes() const
{
    return {{{ui_->代码序号, SequenceField::Code},
             {ui_->时间序号, SequenceField::Time},
             {ui_->字符串序号, SequenceField::String},
             {ui_->数值序号, SequenceField::Value}}};
}

void ExtractPanel::connectControls()
{
    connectSeparators();
    auto &e = *ui_;
    for (QWidget *w :
         std::initializer_list<QWidget *>{e.Text4, e.Text5, e.代码序号, e.时间序号, e.字符串序号, e.数值序号, e.List3})
        w->installEventFilter(this);
    e.List3->setFocusPolicy(Qt::NoFocus);
    connectSequenceNumbers();
    connect(e.组合字符串, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!session_.showing)
            session_.rule().combination = t;
    });
    connect(e.数据号, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!session_.showing)
            session_.engine().dataItems().dataNumber = t;
    });
    connectPickerAndHint();
    connectButtons();
}

void ExtractPanel::connectSeparators()
{
    connect(ui_->Text4, &QPlainTextEdit::textChanged, this, [this] {
        if (session_.showing)
            return;
        session_.rule().listSeparator = BoxRaw(ui_->Text4, session_.rule().listSeparator);
        afterListSeparatorChange();
    });
    connect(ui_->Text5, &QPlainTextEdit::textChanged, this, [this] {
        if (session_.showing)
            return;
        session_.rule().dataSeparator = BoxRaw(ui_->Text5, session_.rule().dataSeparator);
        afterDataSeparatorChange();
    });
}

void ExtractPanel::connectSequenceNumbers()
{
    for (const auto &[box, field] : sequenceBoxes()) {
        connect(box, &QLineEdit::textChanged, this, [this, f = field](const QString &text) {
            if (session_.showing)
                return;
            extract::FieldText(session_.rule(), f) = text;
            runCheck(f);
        });
    }
}

void ExtractPanel::connectPickerAndHint()
{
    connect(ui_->List3, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const std::optional<extract::PickerWrite> w = extract::ChoosePickerEntry(item->text(), session_.display);
        ui_->List3->hide();
        if (w)
            setSequenceNumber(w->field, w->text);
    });
    connect(ui_->Command5, &QPushButton::clicked, this, [this] {
        session_.display.hintVisible = false;
        ui_->Picture1->hide();
    });
}

void ExtractPanel::connectButtons()
{
    auto &e = *ui_;
    connect(e.Command10, &QPushButton::clicked, this, &ExtractPanel::nextItem);
    connect(e.Command3, &QPushButton::clicked, this, &ExtractPanel::saveClicked);
    connect(e.Command4, &QPushButton::clicked, this, &ExtractPanel::testImportClicked);
    connect(e.Command7, &QPushButton::clicked, this, &ExtractPanel::wizardClicked);
    connect(e.Command12, &QPushButton::clicked, this, &ExtractPanel::findClicked);
    connect(e.Command20, &QPushButton::clicked, this, &ExtractPanel::helpClicked);
    connect(e.Command8, &QPushButton::clicked, this, &ExtractPanel::reloadTaskClicked);
    connect(e.导入大智慧, &QPushButton::clicked, this, &ExtractPanel::importClicked);
    connect(e.数据名, qOverload<int>(&QComboBox::activated), this, &ExtractPanel::chooseDataName);
    connect(e.Combo1, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        const auto &items = session_.engine().dataItems().items;
        if (index >= 0 && static_cast<size_t>(index) < items.size()) {
            session_.engine().dataItems().dataNumber = QString::number(items[static_cast<size_t>(index)].number);
            emit changed();
        }
    });
}

// ---- checks ----

void ExtractPanel::afterListSeparatorChange()
{
    extract::CheckListSeparator(session_.rule(), session_.state().currentSource, session_.display);
    emit changed();
}

void ExtractPanel::afterDataSeparatorChange()
{
    showCheckFailure(extract::CheckDataSeparator(session_.rule(), session_.state().currentSource, session_.display));
    emit changed();
}

void ExtractPanel::showCheckFailure(const Status &check)
{
    if (check.IsBadFormat())
        session_.showMessage(check.detail());
}

void ExtractPanel::checkAll()
{
    // Opening a task writes every extraction box, and each write raises its check; they
    // run here once the task's source is loaded, in the order the boxes are written.
    const collect::RuleRecord &rule = session_.rule();
    const QString &source = session_.state().currentSource;
    extract::CheckListSeparator(rule, source, session_.display);
    showCheckFailure(extract::CheckDataSeparator(rule, source, session_.display));
    for (SequenceField f : {SequenceField::Code, SequenceField::Time, SequenceField::String, SequenceField::Value})
        extract::CheckSequenceNumber(f, rule, session_.state(), session_.context, session_.display);
    emit changed();
}

void ExtractPanel::runCheck(SequenceField field)
{
    extract::CheckSequenceNumber(field, session_.rule(), session_.state(), session_.context, session_.display);
    emit changed();
}

void ExtractPanel::setListSeparator(const QString &text)
{
    session_.rule().listSeparator = text;
    emit changed();
    afterListSeparatorChange();
}

void ExtractPanel::setDataSeparator(const QString &text)
{
    session_.rule().dataSeparator = text;
    emit changed();
    afterDataSeparatorChange();
}

void ExtractPanel::setSequenceNumber(SequenceField field, const QString &text)
{
    extract::FieldText(session_.rule(), field) = text;
    emit changed();
    runCheck(field);
}

void ExtractPanel::nextItem()
{
    extract::NextSequenceTest(session_.rule(), session_.state(), session_.context, session_.display);
    emit changed();
}

// ---- the picker ----

void ExtractPanel::openPicker(SequenceField field, QLineEdit *box)
{
    extract::OpenPicker(field, session_.display);
    QListWidget *list = ui_->List3;
    list->move(box->x(), box->y() + box->height());
    list->setProperty("tag", session_.display.pickerTag);
    list->show();
    list->raise();
    // The box keeps the focus, so that a number can be typed after the click; the list
    // takes clicks without taking the focus and goes when the box loses it.
}

void ExtractPanel::hidePicker()
{
    session_.display.pickerVisible = false;
    ui_->List3->hide();
}

bool ExtractPanel::eventFilter(QObject *watched, QEvent *event)
{
    auto &e = *ui_;
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        for (const auto &[box, field] : sequenceBoxes())
            if (watched == box)
                openPicker(field, box);
    } else if (type == QEvent::FocusOut && watched == e.List3) {
        hidePicker();
    } else if (type == QEvent::FocusOut && e.List3->isVisible() &&
               watched->objectName() == e.List3->property("tag").toString()) {
        // The box the picker serves lost the focus to another control.
        hidePicker();
    } else if (type == QEvent::KeyRelease && (watched == e.Text4 || watched == e.Text5)) {
        if (watched == e.Text4 && e.Text4->toPlainText().isEmpty())
            setListSeparator(QStringLiteral("\r\n"));
        else if (watched == e.Text5 && e.Text5->toPlainText().isEmpty())
            setDataSeparator(QStringLiteral("|"));
    }
    return QWidget::eventFilter(watched, event);
}

void ExtractPanel::placeHint()
{
    ui_->Picture1->move(ui_->代码序号->geometry().right() + 1 + 8, ui_->代码序号->y());
    ui_->Picture1->raise();
}

// ---- data names ----

QString ExtractPanel::dataNameText() const
{
    const store::DataItem *item = session_.engine().dataItems().selectedItem();
    return item ? item->name : ui_->数据名->currentText();
}

QString ExtractPanel::dataNumberText() const { return ui_->数据号->text(); }

DataItemBoxes ExtractPanel::dataItemBoxes() const { return {ui_->数据号, ui_->数据名, ui_->字符序列, ui_->Label5}; }

void ExtractPanel::fillDataNames()
{
    auto &e = *ui_;
    const store::DataItemList &items = session_.engine().dataItems();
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

void ExtractPanel::chooseDataName(int index)
{
    store::DataItemList &items = session_.engine().dataItems();
    if (index < 0 || static_cast<size_t>(index) >= items.items.size())
        return;
    items.selected = index;
    const store::DataItem &item = items.items[static_cast<size_t>(index)];
    items.dataNumber = QString::number(item.number);
    session_.state().dataKind = item.kindFlag == u"0" ? QString::fromUtf16(collect::kDataKindString)
                                                      : QString::fromUtf16(collect::kDataKindSeries);
    emit changed();
    emit testImportClicked();
}

}  // namespace lumenra::app
