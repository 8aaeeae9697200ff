// The record panel: the working source, the data source, find in the source and the
// record list of the test import.
#include "app/collect/recordpanel.h"

#include "app/collect/recordmodel.h"
#include "app/widgets/rawtext.h"

#include "ui_recordpanel.h"

namespace lumenra::app {

namespace {

// How often the record list catches up during a test import.
constexpr int kRecordRefreshMs = 100;

}  // namespace

RecordPanel::RecordPanel(CollectSession &session, QWidget *parent)
    : QWidget(parent), session_(session), ui_(std::make_unique<Ui::RecordPanel>())
{
    ui_->setupUi(this);
    ui_->Label1_15->setObjectName(QStringLiteral("Label1(15)"));
    model_ = std::make_unique<RecordListModel>(&session_.display.records);
    ui_->List2->setModel(model_.get());
    ui_->List2->setEditTriggers(QAbstractItemView::NoEditTriggers);

    connect(ui_->Text3, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (!session_.showing)
            session_.state().dataSource = t;
    });
    connect(ui_->Text1, &SourceBox::doubleClicked, this, &RecordPanel::viewerRequested);
    // Ctrl+F when F goes down with Ctrl held, whichever key is released first.
    connect(ui_->Text1, &SourceBox::keyPressed, this, [this](int key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_F && mods == Qt::ControlModifier)
            findInSource();
    });
    connect(ui_->Text1, &SourceBox::keyReleased, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F3)
            findNextInSource();
    });
}

RecordPanel::~RecordPanel() = default;

void RecordPanel::showState()
{
    const collect::CollectionState &s = session_.state();
    SetPlain(ui_->Text1, s.sourceView);
    SetLine(ui_->Text3, s.dataSource);
    ui_->Label1_15->setText(s.lengthCaption.isEmpty()
                                ? collect::kLengthCaptionPrefix.toString() + QString::number(s.sourceView.size())
                                : s.lengthCaption);
}

void RecordPanel::showDisplay()
{
    showCount();
    syncRecords(true);
}

void RecordPanel::showCount() { ui_->Label11->setText(session_.display.countCaption); }

void RecordPanel::syncRecords(bool force)
{
    if (!force && synced_.isValid() && synced_.elapsed() < kRecordRefreshMs)
        return;
    model_->sync();
    synced_.start();
}

void RecordPanel::resetRecords() { model_->reset(); }

void RecordPanel::clearSource()
{
    ForgetShown(ui_->Text1);
    ui_->Text1->clearAside();
    showState();
}

QString RecordPanel::sourceRaw() const { return BoxRaw(ui_->Text1, session_.state().sourceView); }

void RecordPanel::findInSource()
{
    ui_->Text1->setFocus();
    const std::optional<QString> answer = session_.dialogs().input(
        QStringLiteral("查找内容"),
        QStringLiteral("请输入要查找的字词(区分大小写)：") + QStringLiteral("\r\n") + QStringLiteral("F3为查找下一位置"),
        lastSearch_);
    if (!answer || answer->isEmpty())
        return;
    lastSearch_ = *answer;
    findNextInSource();
}

void RecordPanel::findNextInSource()
{
    if (lastSearch_.isEmpty())
        return;
    if (!FindInBox(ui_->Text1, lastSearch_))
        session_.showMessage(kCollectNotFound, MessageIcon::Information);
}

}  // namespace lumenra::app
