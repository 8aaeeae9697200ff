// The formula text window (Form6): the text to copy into TDX, on its own screen.
#include "app/tdx/formulatextwindow.h"

#include "app/widgets/screenplace.h"
#include "ui_formulatextwindow.h"

namespace lumenra::app {

FormulaTextWindow::FormulaTextWindow(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::FormulaTextWindow>())
{
    ui_->setupUi(this);
    setFixedSize(size());
}

FormulaTextWindow::~FormulaTextWindow() = default;

void FormulaTextWindow::setFormulaText(const QString &text)
{
    text_ = text;
    ui_->Text1->setPlainText(text);
}

void FormulaTextWindow::centreOnScreen() { CentreOnScreen(*this); }

}  // namespace lumenra::app
