// The rule editor's six panels: the rule fields, written back as the user types, and
// the switch between the panels.
#include "app/collect/rulepanels.h"

#include "app/widgets/rawtext.h"

#include "ui_rulepanels.h"

namespace lumenra::app {

namespace {

void Name(QObject *o, const char *array, int index)
{
    o->setObjectName(QString::fromUtf8(array) + u'(' + QString::number(index) + u')');
}

}  // namespace

RulePanels::RulePanels(CollectSession &session, QWidget *parent)
    : QWidget(parent), session_(session), ui_(std::make_unique<Ui::RulePanels>())
{
    ui_->setupUi(this);
    auto &p = *ui_;
    panels_ = {p.Frame2_1, p.Frame2_2, p.Frame2_3, p.Frame2_4, p.Frame2_5, p.Frame2_6};
    switches_ = {p.Command16, p.Command14, p.Command15, p.Command17, p.Command18, p.Command21};
    for (int i = 0; i < 6; ++i)
        Name(panels_[static_cast<size_t>(i)], "Frame2", i + 1);
    Name(p.操作按钮_0, "操作按钮", 0);
    Name(p.操作按钮_1, "操作按钮", 1);
    Name(p.操作按钮_2, "操作按钮", 2);
    connectControls();
}

RulePanels::~RulePanels() = default;

void RulePanels::showRule()
{
    const collect::RuleRecord &r = session_.rule();
    auto &p = *ui_;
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

void RulePanels::showState() { ui_->预采集的结果->setPlainText(ForDisplay(session_.state().preResult)); }

void RulePanels::clearWebPane() { ui_->WebBrowser1->clear(); }

void RulePanels::connectControls()
{
    auto &p = *ui_;
    using Member = QString collect::RuleRecord::*;
    const std::pair<QLineEdit *, Member> fields[] = {
        {p.预先采集, &collect::RuleRecord::preAddress},
        {p.预起点, &collect::RuleRecord::preStart},
        {p.预终点, &collect::RuleRecord::preEnd},
        {p.起点页码, &collect::RuleRecord::firstPage},
        {p.终点页码, &collect::RuleRecord::lastPage},
        {p.Post内容, &collect::RuleRecord::postBody},
        {p.来路, &collect::RuleRecord::referer},
        {p.起点, &collect::RuleRecord::startMarker},
        {p.终点, &collect::RuleRecord::endMarker},
        {p.过滤字符, &collect::RuleRecord::filter},
        {p.时间起点, &collect::RuleRecord::timeStart},
        {p.时间终点, &collect::RuleRecord::timeEnd},
        {p.固定时间, &collect::RuleRecord::fixedTime},
        {p.过滤字符2, &collect::RuleRecord::finalFilter},
        {p.最终替换, &collect::RuleRecord::finalReplace},
        {p.过滤字符3, &collect::RuleRecord::valueFilter},
        {p.间隔页码, &collect::RuleRecord::pageInterval},
        {p.多页采集时刷新指定网址, &collect::RuleRecord::refreshAddress},
    };
    for (const auto &[box, member] : fields)
        connect(box, &QLineEdit::textEdited, this, [this, m = member](const QString &t) { session_.rule().*m = t; });
    connect(p.Combo2, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { session_.rule().preMethod = static_cast<collect::MethodChoice>(i); });
    connect(p.Combo4, qOverload<int>(&QComboBox::activated), this,
            [this](int i) { session_.rule().mainMethod = static_cast<collect::MethodChoice>(i); });
    connect(p.不需转码, &QCheckBox::clicked, this, [this](bool on) { session_.rule().decodeGb2312 = on; });
    for (int i = 0; i < 6; ++i)
        connect(switches_[static_cast<size_t>(i)], &QPushButton::clicked, this, [this, i] { switchPanel(i + 1); });
    connect(p.Command9, &QPushButton::clicked, p.高级设置, &QWidget::hide);
}

void RulePanels::switchPanel(int n)
{
    if (n < 1 || n > 6)
        return;
    const int width = ui_->Frame1->width();
    ui_->Label9->setText(QString::number(n));
    QGroupBox &panel = showOnlyPanel(n, width);
    fitPanelFields(n, panel, width);
}

QGroupBox &RulePanels::showOnlyPanel(int n, int frameWidth)
{
    for (int i = 1; i <= 6; ++i)
        if (i != n)
            panels_[static_cast<size_t>(i - 1)]->hide();
    QGroupBox *panel = panels_[static_cast<size_t>(n - 1)];
    panel->setGeometry(8, 24, frameWidth - 16, panel->height());
    panel->show();
    for (QWidget *child : panel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        child->show();
    return *panel;
}

void RulePanels::fitPanelFields(int n, const QGroupBox &panel, int frameWidth)
{
    auto &p = *ui_;
    // Long single-line fields end 24 pixels before Frame1's right edge.
    const auto widen = [&](QWidget *w) { w->resize(frameWidth - 24 - panel.x() - w->x(), w->height()); };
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
    case 3:
        placeTimeFields(frameWidth);
        break;
    case 4:
        widen(p.过滤字符2);
        widen(p.过滤字符3);
        break;
    case 5:
    case 6:
        p.Frame2_1->hide();
        if (n == 6) {
            for (QWidget *w : std::initializer_list<QWidget *>{p.WebBrowser1, p.多页采集时刷新指定网址})
                w->resize(panel.width() - 8 - w->x(), w->height());
        }
        break;
    default:
        break;
    }
}

void RulePanels::placeTimeFields(int frameWidth)
{
    auto &p = *ui_;
    QWidget *fields[] = {p.时间起点, p.时间终点, p.固定时间};
    QWidget *labels[] = {p.lbl时间起点, p.lbl时间终点, p.lbl固定时间};
    const int fieldTops[] = {24, 64, 112};
    const int labelTops[] = {24, 68, 112};
    for (int i = 0; i < 3; ++i) {
        fields[i]->setGeometry(40, fieldTops[i], frameWidth - 64, fields[i]->height());
        labels[i]->move(labels[i]->x(), labelTops[i]);
    }
    p.lbl当日提示->move(40, 138);
}

}  // namespace lumenra::app
