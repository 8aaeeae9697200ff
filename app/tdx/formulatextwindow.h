#pragma once
// Form6: the formula text that reads a custom data item, to copy into TDX.
#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class FormulaTextWindow;
}

namespace lumenra::app {

class FormulaTextWindow : public QWidget {
    Q_OBJECT

public:
    explicit FormulaTextWindow(QWidget *parent = nullptr);
    ~FormulaTextWindow() override;

    // Replaces the whole text. The text keeps its CR LF line ends here; the box shows it.
    void setFormulaText(const QString &text);
    const QString &formulaText() const { return text_; }

    // Centres the window on its screen.
    void centreOnScreen();

private:
    std::unique_ptr<Ui::FormulaTextWindow> ui_;
    QString text_;
};

}  // namespace lumenra::app
