#include "app/collect/panels.h"

namespace lumenra::app {

namespace {

void Name(QObject *o, const char *array, int index)
{
    o->setObjectName(QString::fromUtf8(array) + u'(' + QString::number(index) + u')');
}

}  // namespace

ExtractPanel::ExtractPanel(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    Name(ui.Label1_7, "Label1", 7);
    Name(ui.Label1_8, "Label1", 8);
    Name(ui.Label1_9, "Label1", 9);
    Name(ui.Label1_10, "Label1", 10);
    Name(ui.Label1_11, "Label1", 11);
    Name(ui.Label1_12, "Label1", 12);
    ui.测试结果->setPlainText(QStringLiteral("序号测试结果\r\n"));
}

RecordPanel::RecordPanel(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    Name(ui.Label1_15, "Label1", 15);
}

RulePanels::RulePanels(QWidget *parent) : QWidget(parent)
{
    ui.setupUi(this);
    panels = {ui.Frame2_1, ui.Frame2_2, ui.Frame2_3, ui.Frame2_4, ui.Frame2_5, ui.Frame2_6};
    switches = {ui.Command16, ui.Command14, ui.Command15, ui.Command17, ui.Command18, ui.Command21};
    for (int i = 0; i < 6; ++i)
        Name(panels[static_cast<size_t>(i)], "Frame2", i + 1);
    Name(ui.操作按钮_0, "操作按钮", 0);
    Name(ui.操作按钮_1, "操作按钮", 1);
    Name(ui.操作按钮_2, "操作按钮", 2);
}

RuleWizard::RuleWizard(QWidget *parent) : QWidget(parent, Qt::Window)
{
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
}

SourceViewer::SourceViewer(QWidget *parent) : QWidget(parent, Qt::Window)
{
    ui.setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    boxes = {ui.Text1_0, ui.Text1_1, ui.Text1_2, ui.Text1_3};
    markers = {ui.分隔符_0, ui.分隔符_1, ui.分隔符_2, ui.分隔符_3};
    for (int i = 0; i < 4; ++i) {
        Name(boxes[static_cast<size_t>(i)], "Text1", i);
        Name(markers[static_cast<size_t>(i)], "分隔符", i);
    }
    Name(ui.Command2_0, "Command2", 0);
    Name(ui.Command2_1, "Command2", 1);
}

void SourceViewer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    emit resized();
}

}  // namespace lumenra::app
