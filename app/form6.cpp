#include "app/form6.h"

#include "app/screenplace.h"
#include "ui_form6.h"

namespace lumenra::app {

Form6::Form6(QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      ui_(std::make_unique<Ui::Form6>())
{
    ui_->setupUi(this);
    setFixedSize(size());
}

Form6::~Form6() = default;

void Form6::setFormulaText(const QString &text)
{
    text_ = text;
    ui_->Text1->setPlainText(text);
}

void Form6::centreOnScreen()
{
    CentreOnScreen(*this);
}

}  // namespace lumenra::app
