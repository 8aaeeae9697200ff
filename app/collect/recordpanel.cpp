// The record panel: the working source, the data source, find in the source and the
// record list of the test import.
#include "app/collect/recordpanel.h"

#include "app/collect/recordmodel.h"
#include "app/widgets/rawtext.h"
#include "app/widgets/sourceview.h"

#include "ui_recordpanel.h"

namespace lumenra::app {

namespace {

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
    connect(ui_->Text1, &SourceView::doubleClicked, this, &RecordPanel::viewerRequested);
    // Ctrl+F when F goes down with Ctrl held, whichever key is released first.
    connect(ui_->Text1, &SourceView::keyPressed, this, [this](int key, Qt::KeyboardModifiers mods) {
        if (key == Qt::Key_F && mods == Qt::ControlModifier)
            findInSource();
    });
    connect(ui_->Text1, &SourceView::keyReleased, this, [this](int key, Qt::KeyboardModifiers) {
        if (key == Qt::Key_F3)
            findNextInSource();
    });
}

RecordPanel::~RecordPanel() = default;

void RecordPanel::showState()
{
    const collect::CollectionState &s = session_.state();
    showSource(s.sourceView);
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
    if (!force && synced_.isValid() && synced_.elapsed() < kRefreshMs)
        return;
    model_->sync();
    synced_.start();
}

void RecordPanel::resetRecords() { model_->reset(); }

void RecordPanel::showSource(const QString &raw)
{
    // Text1 holds the source itself, line breaks as they are: it takes a new value only
    // when the value changed since it was last shown, so what the user typed stays until
    // then.
    if (sourceShown_ &&
        ((shownSource_.constData() == raw.constData() && shownSource_.size() == raw.size()) || shownSource_ == raw))
        return;
    ui_->Text1->setText(raw);
    shownSource_ = raw;
    sourceShown_ = true;
}

void RecordPanel::clearSource()
{
    sourceShown_ = false;
    shownSource_.clear();
    ui_->Text1->clear();
    showState();
}

QString RecordPanel::sourceRaw() const { return ui_->Text1->text(); }

void RecordPanel::findInSource()
{
    ui_->Text1->setFocus();
    const std::optional<QString> answer =
        session_.dialogs().input(QStringLiteral("查找内容"),
                                 QStringLiteral("请输入要查找的字词(区分大小写)：") + QStringLiteral("\r\n") +
                                     QStringLiteral("F3为查找下一位置"),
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
    if (!FindInView(ui_->Text1, lastSearch_))
        session_.showMessage(kCollectNotFound, MessageIcon::Information);
}

}  // namespace lumenra::app
