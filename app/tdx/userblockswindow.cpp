// The user blocks window (Form4): the blocks of the TDX installation and their codes.
#include "app/tdx/userblockswindow.h"

#include "ui_userblockswindow.h"

#include "base/ini.h"
#include "base/textrules.h"
#include "store/tdx/files.h"

namespace lumenra::app {

using namespace lumenra::store::tdx;

namespace {
const QString kProgramTitle = QStringLiteral("Lumenra");
}

UserBlocksWindow::UserBlocksWindow(const QString &programDir, MessageBoxes &messages, QWidget *parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::UserBlocksWindow>()), programDir_(programDir),
      messages_(messages)
{
    ui_->setupUi(this);
    setFixedSize(size());
    ui_->List2->hide();
    // A click on a block shows its codes: a click that moves to another block does so
    // through the change of row (as the arrow keys do), a click on the block already
    // shown reads its file again.
    connect(ui_->List1, &QListWidget::currentRowChanged, this, &UserBlocksWindow::onBlockChosen);
    ui_->List1->viewport()->installEventFilter(this);
    connect(ui_->List1, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int row = ui_->List1->row(item);
        if (row == rowBeforePress_)
            onBlockChosen(row);
    });
    connect(ui_->Check1, &QCheckBox::clicked, this, &UserBlocksWindow::onCheck1Clicked);
    // Nothing ever fills the list of new stocks, so its button and double-click have
    // nothing to act on.

    ui_->Check1->setChecked(LeadingNumber(IniRead(setupFile(), QStringLiteral("设置"), QStringLiteral("板块刷新"))) ==
                            1);
    loadBlocks();
}

UserBlocksWindow::~UserBlocksWindow() = default;

bool UserBlocksWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->List1->viewport() && event->type() == QEvent::MouseButtonPress)
        rowBeforePress_ = ui_->List1->currentRow();
    return QWidget::eventFilter(watched, event);
}

QString UserBlocksWindow::setupFile() const { return programDir_ + QStringLiteral("lhb_setup.ini"); }

void UserBlocksWindow::loadBlocks()
{
    ui_->List1->clear();
    ui_->List2->clear();
    blocks_ = {{kOwnBlockName, QString()}};
    ui_->List1->addItem(kOwnBlockName);
    ui_->List2->addItem(QString());
    if (!FolderExists(BlockFolder(programDir_))) {
        messages_.show(MessageIcon::None, kProgramTitle, QStringLiteral("程序未放在通达信根目录，将无法写入板块中"));
        return;
    }
    const auto config = ReadBlockConfig(programDir_);
    if (!config.ok()) {
        if (config.status.code() == ErrorCode::NotFound)
            messages_.show(MessageIcon::None, kProgramTitle,
                           QStringLiteral("通达信未创建用户板块，当前仅能添加进自选股"));
        return;
    }
    for (const BlockRecord &b : config.value) {
        blocks_.push_back(b);
        ui_->List1->addItem(b.name);
        ui_->List2->addItem(b.fileName);
    }
}

void UserBlocksWindow::onBlockChosen(int row)
{
    if (ui_->List1->count() == 0 || row < 0 || row >= ui_->List2->count())
        return;
    ui_->List3->clear();
    // A missing block file, or a name that leaves the block folder, shows no codes.
    const auto codes = ReadBlockCodes(programDir_, ui_->List2->item(row)->text());
    if (codes.ok())
        ui_->List3->addItems(codes.value);
}

void UserBlocksWindow::onCheck1Clicked(bool checked)
{
    // Nothing else reads the setting; a failed write leaves the box as the user set it.
    (void)IniWrite(setupFile(), QStringLiteral("设置"), QStringLiteral("板块刷新"),
                   checked ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace lumenra::app
