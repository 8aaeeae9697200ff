#pragma once
// The collection side of the main window: the extraction panel, the record panel and
// the rule-editor frame (created hidden on the main window), the rule wizard Form3 and
// the source viewer Form5. The engine's plain objects (rule, collection state, data
// items, extraction display) are the model; the widgets show them and write user edits
// back, and multi-line values never round-trip through a widget.
#include "app/collectui/panels.h"
#include "app/collectui/services.h"
#include "base/messages.h"
#include "extract/extraction.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace lumenra::collect {
class CollectEngine;
}

namespace lumenra::app {

class ExtractPanel;
class RecordPanel;
class RulePanels;
class Form3Window;
class Form5Window;
class RecordListModel;

// The rule files below folder, up to depth levels of subfolders deep: their paths
// relative to folder with "/" between folders and without ".qov" (matched in any letter
// case). Links, shortcuts and junctions are not followed; folders whose names begin with
// "." are skipped.
QStringList ListRuleFiles(const QString &folder, int depth);

class CollectUi : public QObject {
    Q_OBJECT

public:
    // form1: the main window the panels are placed on (hidden); programDir: the
    // program's folder ending in a separator. messages: null means real message boxes.
    CollectUi(QWidget *form1, const QString &programDir, MessageBoxes *messages);
    ~CollectUi() override;

    // Replaces the question, input and opener services (tests answer them at once).
    void setServices(Questions *questions, InputBoxes *inputs, Opener *opener);
    void setClock(text::Clock clock);
    // The window's list of known data items (数据名, 字符序列), filled by the TDX tools; the
    // collection side shows the same entries and keeps its own selection.
    void setKnownDataItems(const store::DataItemList *items);

    // Advanced mode: the panels are shown in a tool window of their own beside the main
    // window, inside the available area of its screen.
    void setAdvancedMode(bool on);
    QWidget *toolWindow() const;
    bool advancedMode() const { return advanced_; }

    collect::CollectEngine &engine() { return *engine_; }
    extract::ExtractionDisplay &display() { return display_; }
    ExtractPanel *extractPanel() const { return extract_; }
    RecordPanel *recordPanel() const { return records_; }
    RulePanels *rulePanels() const { return rules_; }
    Form3Window *form3() const { return form3_; }
    Form5Window *form5() const { return form5_; }
    RecordListModel *recordModel() const { return recordModel_.get(); }

    // Shows the rule, the collection state and the display in the widgets.
    void refresh();

    // The import run starts the related-series file at path: the sequence-test result
    // goes back to its heading, the working source and the record list empty, and the
    // data source (Text3) names the file.
    void resetForImportFile(const QString &path);
    // Start-up: the data number and the data source from the settings.
    void setStartValues(const QString &dataNumber, const QString &dataSource);
    // "读取本地": the text of the data-source file becomes the source text that Text1
    // shows. False (nothing changed) when the file cannot be read.
    bool readDataSourceFile();

    // A sequence-number or separator box set from code: the box shows it and its check
    // runs, as when the user types.
    void setListSeparator(const QString &text);
    void setDataSeparator(const QString &text);
    void setSequenceNumber(extract::SequenceField field, const QString &text);

    // The commands of the hidden buttons.
    void saveRule();         // Command3 "保存设置"
    void testImport();       // Command4 "测试导入"
    void nextItem();         // Command10 "下一条"
    void openWizard();       // Command7 "添加网址"
    void switchPanel(int n); // Command16, 14, 15, 17, 18, 21: panels 1 to 6
    void openHelp();         // Command20 "帮助"
    void chooseDataName(int index);  // a choice in 数据名
    void findInSource();     // Command12 "查找" / Ctrl+F in Text1
    void findNextInSource(); // F3 in Text1
    void openViewer();       // double-click in Text1
    bool testImportRunning() const { return testImportRunning_; }

    // Form3.
    void wizardFillRuleChooser();          // Timer1
    void wizardChooseRule(int index);      // Combo1
    void wizardChooseDateVariable(int index);  // Combo2
    void wizardAdd();                      // Command1 "直接添加"
    void wizardFetchSource();              // Command3 "获取源码"
    void wizardGuide();                    // Command4 "引导添加"

    // Form5.
    void viewerReload();                   // Command22
    void viewerOpenOutside();              // Command1 "外部打开"
    void viewerSkip(int step);             // Command2(0), Command2(1)
    void viewerSelectionDone(int box);     // mouse released in Text1(box)
    void viewerPickItem(int row);          // click in List1
    void viewerShowFind();                 // Command12
    void viewerFindNext();                 // Command3 "下一位置"
    void viewerRepeatFind();               // F3 in a viewer box
    void viewerLayout();                   // window resized
    int viewerCurrentBox() const { return viewerBox_; }
    // The raw text of Text1(box), with what the user typed into the box.
    QString viewerBoxText(int box) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Field;
    void build();
    void placeTools();
    void connectExtraction();
    void connectRules();
    void showRule();
    void showDisplay();
    void showState();
    void syncRecords(bool force);
    void runCheck(extract::SequenceField field);
    void checkAll();
    void afterListSeparatorChange();
    void afterDataSeparatorChange();
    void openPicker(extract::SequenceField field, QLineEdit *box);
    void logFailureLine(const QString &line);
    void showMessage(const QString &text, MessageIcon icon = MessageIcon::None);
    // A data-separator check whose setting cannot work shows why; other outcomes show nothing.
    void showCheckFailure(const Status &check);
    QString settingsFile() const;
    QString dataNameText() const;
    void fillDataNames();
    void setViewerBox(int box, const QString &raw);
    QString text1Raw() const;  // the main window's Text1: its raw text with what the user typed
    void openSafely(const QString &target);
    bool findIn(QPlainTextEdit *box, const QString &what);

    QPointer<QWidget> form1_;
    QString programDir_;
    MessageBoxes *messages_;
    std::unique_ptr<MessageBoxes> ownMessages_;
    std::unique_ptr<QtQuestions> ownQuestions_;
    std::unique_ptr<QtInputBoxes> ownInputs_;
    std::unique_ptr<QtOpener> ownOpener_;
    Questions *questions_;
    InputBoxes *inputs_;
    Opener *opener_;
    std::unique_ptr<collect::CollectEngine> engine_;
    extract::ExtractionDisplay display_;
    extract::ExtractContext context_;
    std::unique_ptr<RecordListModel> recordModel_;

    ExtractPanel *extract_ = nullptr;
    RecordPanel *records_ = nullptr;
    RulePanels *rules_ = nullptr;
    QPointer<Form3Window> form3_;
    QPointer<Form5Window> form5_;
    bool advanced_ = false;
    QWidget *tools_ = nullptr;  // the tool window of the panels (advanced mode)
    bool toolsPlaced_ = false;
    const store::DataItemList *knownItems_ = nullptr;
    std::vector<store::DataItem> lastKnown_;  // the known items as last taken over
    bool showing_ = false;  // widgets being filled from the model: not a user edit
    bool testImportRunning_ = false;
    bool saving_ = false;
    bool fetching_ = false;  // the wizard's "获取源码" is waiting for its page
    QString lastSearch_;    // the main window's last search text
    QString viewerSearch_;  // the viewer's remembered search text
    QString viewerSelection_;  // the text of Text2: a wizard step's selection raw, or as typed
    int viewerBox_ = 0;
    int viewerStepBox_ = -1;      // the box of the last wizard step
    QString viewerStepSource_;    // that box's text then
    QElapsedTimer recordsSynced_;  // when the record list last caught up
    QPoint dragFrom_;            // where the find pop-up was grabbed
};

}  // namespace lumenra::app
