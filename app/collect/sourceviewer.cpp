// The source viewer (Form5) with the separator wizard: the working source in Text1(0),
// cut step by step by selections into the list and data pieces, and a find pop-up.
#include "app/collect/sourceviewer.h"

#include "app/widgets/rawtext.h"
#include "app/widgets/screenplace.h"
#include "base/textops.h"

#include "ui_sourceviewer.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace lumenra::app {

namespace {

void Name(QObject *o, const char *array, int index)
{
    o->setObjectName(QString::fromUtf8(array) + u'(' + QString::number(index) + u')');
}

}  // namespace

SourceViewer::SourceViewer(CollectSession &session, std::function<QString()> sourceText, QWidget *parent)
    : QWidget(parent, Qt::Window), session_(session), sourceText_(std::move(sourceText)),
      ui_(std::make_unique<Ui::SourceViewer>())
{
    ui_->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    boxes_ = {ui_->Text1_0, ui_->Text1_1, ui_->Text1_2, ui_->Text1_3};
    markers_ = {ui_->分隔符_0, ui_->分隔符_1, ui_->分隔符_2, ui_->分隔符_3};
    for (int i = 0; i < 4; ++i) {
        Name(boxes_[static_cast<size_t>(i)], "Text1", i);
        Name(markers_[static_cast<size_t>(i)], "分隔符", i);
    }
    Name(ui_->Command2_0, "Command2", 0);
    Name(ui_->Command2_1, "Command2", 1);
    connect(ui_->Command22, &QPushButton::clicked, this, &SourceViewer::reload);
    connect(ui_->Command1, &QPushButton::clicked, this, &SourceViewer::openOutside);
    connect(ui_->Command2_0, &QPushButton::clicked, this, [this] { skip(0); });
    connect(ui_->Command2_1, &QPushButton::clicked, this, [this] { skip(1); });
    connect(ui_->Command12, &QPushButton::clicked, this, &SourceViewer::showFind);
    connect(ui_->Command3, &QPushButton::clicked, this, &SourceViewer::findNext);
    // Text2 is also the find box: what is typed there is what a selection is compared
    // with.
    connect(ui_->Text2, &QLineEdit::textChanged, this, [this](const QString &text) { selection_ = text; });
    connect(ui_->List1, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { pickItem(ui_->List1->row(item)); });
    for (int i = 0; i < 4; ++i) {
        SourceBox *box = boxes_[static_cast<size_t>(i)];
        connect(box, &SourceBox::focusReceived, this, [this, i] { currentBox_ = i; });
        connect(box, &SourceBox::mouseReleased, this, [this, i] { selectionDone(i); });
        connect(box, &SourceBox::keyReleased, this, [this](int key, Qt::KeyboardModifiers) {
            if (key == Qt::Key_F3)
                repeatFind();
        });
    }
    ui_->Label1->installEventFilter(this);
    ui_->Picture1->installEventFilter(this);
    // Centred on the screen that holds the main window.
    const QRect area = parent ? AvailableArea(*parent) : QRect();
    if (area.isValid()) {
        const QSize fits = LargestClientSize(*this, area);
        resize(size().boundedTo(fits));
        QRect frame = frameGeometry();
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
}

SourceViewer::~SourceViewer() = default;

void SourceViewer::open(bool advanced)
{
    // Advanced mode shows the hidden button that opens the find pop-up, as it shows
    // the main window's own.
    ui_->Command12->setVisible(advanced);
    show();
    raise();
    setBox(0, QString());
    setBox(0, sourceText_());
}

void SourceViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layOut();
}

bool SourceViewer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress && watched == ui_->Label1) {
        ui_->Picture1->hide();
        return true;
    }
    if (type == QEvent::MouseButtonPress && watched == ui_->Picture1) {
        // The find pop-up is dragged by pressing anywhere on it.
        dragFrom_ = static_cast<QMouseEvent *>(event)->position().toPoint();
        return true;
    }
    if (type == QEvent::MouseMove && watched == ui_->Picture1) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() & Qt::LeftButton) {
            QWidget *popup = ui_->Picture1;
            popup->move(popup->mapToParent(mouse->position().toPoint() - dragFrom_));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void SourceViewer::reload() { setBox(0, sourceText_()); }

void SourceViewer::skip(int step)
{
    if (step == 0 || step == 1)
        setBox(step + 1, boxText(step));
}

void SourceViewer::selectionDone(int c)
{
    if (c < 0 || c > 3)
        return;
    const QTextCursor cursor = boxes_[static_cast<size_t>(c)]->textCursor();
    // The box's text as it stands, with what the user typed into it.
    const QString raw = boxText(c);
    const qsizetype from = RawOffset(raw, cursor.selectionStart());
    const qsizetype to = RawOffset(raw, cursor.selectionEnd());
    const QString sel = raw.mid(from, to - from);
    auto &v = *ui_;
    // Compared with the text of Text2: its raw form, kept since a line edit drops line
    // breaks, or what the user typed there.
    // Only the very same step again is nothing: the same selection in the same box over
    // the same text.
    if (sel == selection_ && c == stepBox_ && raw == stepSource_)
        return;
    stepBox_ = c;
    stepSource_ = raw;
    v.Text2->setText(sel);
    selection_ = sel;
    markers_[static_cast<size_t>(c)]->setPlainText(ForDisplay(sel));
    switch (c) {
    case 0: {
        const qsizetype at = sel.isEmpty() ? -1 : raw.indexOf(sel);
        setBox(1, at < 0 ? QString() : raw.mid(at + sel.size()));
        break;
    }
    case 1: {
        const qsizetype at = sel.isEmpty() ? -1 : raw.lastIndexOf(sel);
        setBox(2, at < 0 ? QString() : raw.left(at));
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

void SourceViewer::pickItem(int row)
{
    const QStringList raw = ui_->List1->property("raw").toStringList();
    if (row >= 0 && row < raw.size())
        setBox(3, raw.at(row));
}

void SourceViewer::showFind()
{
    QWidget *popup = ui_->Picture1;
    popup->move((width() - popup->width()) / 2, (height() - popup->height()) / 2);
    popup->raise();
    popup->show();
}

void SourceViewer::findNext()
{
    boxes_[0]->setFocus();
    const QString what = ui_->Text2->text();
    if (what.isEmpty())
        return;
    search_ = what;
    repeatFind();
}

void SourceViewer::repeatFind()
{
    if (search_.isEmpty())
        return;
    if (!FindInBox(boxes_[0], search_)) {
        ui_->Label4->clear();
        session_.showMessage(kCollectNotFound, MessageIcon::Information);
    }
}

void SourceViewer::openOutside()
{
    const QString &source = session_.engine().state().dataSource;
    if (!source.startsWith(QStringLiteral("【"))) {
        session_.openSafely(session_.engine().localPath(source));
        return;
    }
    QString s = text::ReplaceDateVariables(source, session_.context.clock);
    const qsizetype close = s.indexOf(QStringLiteral("】"));
    if (close < 0)
        return;
    s.replace(QStringLiteral("[预采集]"), session_.engine().state().preValue);
    const QString address = s.mid(s.indexOf(QStringLiteral("】")) + 1);
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) &&
        !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        session_.showMessage(kRefusedOpenMessage + QStringLiteral("\r\n") + address, MessageIcon::Warning);
        return;
    }
    session_.openSafely(address);
}

void SourceViewer::layOut()
{
    auto &v = *ui_;
    constexpr int gap = 4;  // 60 twips
    const int w = width();
    int bottom = height() - gap;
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

QString SourceViewer::boxText(int box) const { return BoxRaw(boxes_[static_cast<size_t>(box)], QString()); }

void SourceViewer::setBox(int box, const QString &raw) { ShowRaw(boxes_[static_cast<size_t>(box)], raw); }

}  // namespace lumenra::app
