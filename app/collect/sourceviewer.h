#pragma once
// The source viewer (Form5) and its separator wizard: the working source in Text1(0);
// a selection there cuts the text after it into Text1(1), a selection in Text1(1) the
// text before it into Text1(2); selections in Text1(2) and Text1(3) split them into the
// lists List1 and List2, and a click in List1 puts its piece into Text1(3). A find
// pop-up searches Text1(0).
#include "app/collect/collectsession.h"

#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QPlainTextEdit;

namespace Ui {
class SourceViewer;
}

namespace lumenra::app {

class SourceBox;

class SourceViewer : public QWidget {
    Q_OBJECT

public:
    // sourceText: the working source as the record panel's Text1 holds it now.
    SourceViewer(CollectSession &session, std::function<QString()> sourceText, QWidget *parent);
    ~SourceViewer() override;

    // Shown and raised with the working source in Text1(0); advanced: the find button
    // Command12 shows too.
    void open(bool advanced);

    void reload();                // Command22
    void openOutside();           // Command1 "外部打开"
    void skip(int step);          // Command2(0), Command2(1)
    void selectionDone(int box);  // mouse released in Text1(box)
    void pickItem(int row);       // click in List1
    void showFind();              // Command12
    void findNext();              // Command3 "下一位置"
    void repeatFind();            // F3 in a viewer box
    void layOut();                // window resized
    int currentBox() const { return currentBox_; }
    // The raw text of Text1(box), with what the user typed into the box.
    QString boxText(int box) const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setBox(int box, const QString &raw);

    CollectSession &session_;
    std::function<QString()> sourceText_;
    std::unique_ptr<Ui::SourceViewer> ui_;
    std::array<SourceBox *, 4> boxes_{};         // Text1(0) .. Text1(3)
    std::array<QPlainTextEdit *, 4> markers_{};  // 分隔符(0) .. 分隔符(3)
    QString search_;                             // the remembered search text
    QString selection_;                          // the text of Text2: a step's selection raw, or as typed
    int currentBox_ = 0;
    int stepBox_ = -1;    // the box of the last step
    QString stepSource_;  // that box's text then
    QPoint dragFrom_;     // where the find pop-up was grabbed
};

}  // namespace lumenra::app
