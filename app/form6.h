#pragma once
// Form6: the formula text that reads a custom data item, to copy into TDX.
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class Form6;
}

namespace lumenra::app {

class Form6 : public QWidget {
    Q_OBJECT

public:
    explicit Form6(QWidget *parent = nullptr);
    ~Form6() override;

    // Replaces the whole text. The text keeps its CR LF line ends here; the box shows it.
    void setFormulaText(const QString &text);
    const QString &formulaText() const { return text_; }

    // Centres the window on its screen.
    void centreOnScreen();

private:
    std::unique_ptr<Ui::Form6> ui_;
    QString text_;
};

}  // namespace lumenra::app
