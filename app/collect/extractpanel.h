#pragma once
// The extraction panel: the list and data separators (Text4, Text5), the four
// sequence-number boxes with their checks, picker and hint, the data names, the
// sequence-test result and the command buttons of the collection side. Its edits go to
// the session's rule; its commands that reach beyond the panel are signals.
#include "app/collect/collectsession.h"

#include <QWidget>

#include <array>
#include <memory>
#include <utility>

class QComboBox;
class QLabel;
class QLineEdit;

namespace Ui {
class ExtractPanel;
}

namespace lumenra::app {

// The extraction panel's data-item boxes, which the TDX tools fill and read.
struct DataItemBoxes {
    QLineEdit *number = nullptr;  // 数据号
    QComboBox *names = nullptr;   // 数据名
    QComboBox *kinds = nullptr;   // 字符序列
    QLabel *kindLabel = nullptr;  // Label5
};

class ExtractPanel : public QWidget {
    Q_OBJECT

public:
    ExtractPanel(CollectSession &session, QWidget *parent);
    ~ExtractPanel() override;

    // The rule's extraction fields, the data names, the state and the display shown.
    void showRule();
    void showState();
    void showDisplay();

    // A sequence-number or separator box set from code: the box shows it and its check
    // runs, as when the user types.
    void setListSeparator(const QString &text);
    void setDataSeparator(const QString &text);
    void setSequenceNumber(extract::SequenceField field, const QString &text);
    // Every check once, in the order a task load writes the boxes.
    void checkAll();
    void nextItem();                 // Command10 "下一条"
    void chooseDataName(int index);  // a choice in 数据名: number and kind, then a test import
    // The name of the chosen data item, else the text of 数据名.
    QString dataNameText() const;
    QString dataNumberText() const;  // 数据号
    void hidePicker();
    // Start-up: the hint Picture1 8 pixels right of 代码序号.
    void placeHint();
    DataItemBoxes dataItemBoxes() const;

signals:
    // The model changed: every collection window shows it again.
    void changed();
    void saveClicked();        // Command3 "保存设置"
    void testImportClicked();  // Command4 "测试导入"
    void wizardClicked();      // Command7 "添加网址"
    void findClicked();        // Command12 "查找"
    void helpClicked();        // Command20 "帮助"
    void reloadTaskClicked();  // Command8 "重新采集"
    void importClicked();      // 导入大智慧

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The boxes write the rule and run their checks.
    void connectControls();
    // Text4 and Text5 write the separators.
    void connectSeparators();
    // The four sequence-number boxes write their fields and run their checks.
    void connectSequenceNumbers();
    // A click in the picker List3 writes its entry; Command5 closes the hint.
    void connectPickerAndHint();
    // The sequence-number boxes with their fields: code, time, string, value.
    std::array<std::pair<QLineEdit *, extract::SequenceField>, 4> sequenceBoxes() const;
    // The buttons and choosers run their commands.
    void connectButtons();
    void runCheck(extract::SequenceField field);
    void afterListSeparatorChange();
    void afterDataSeparatorChange();
    // A data-separator check whose setting cannot work shows why; other outcomes show nothing.
    void showCheckFailure(const Status &check);
    void openPicker(extract::SequenceField field, QLineEdit *box);
    void fillDataNames();

    CollectSession &session_;
    std::unique_ptr<Ui::ExtractPanel> ui_;
};

}  // namespace lumenra::app
