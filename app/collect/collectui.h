#pragma once
// The collection side of the main window, wired together: the extraction panel, the
// record panel and the rule editor (created hidden, shown in a tool window of their own
// in advanced mode), the rule wizard and the source viewer, and the waiting panel. The
// engine's plain objects (rule, collection state, data items, extraction display) in the
// session are the model; the windows show them and write user edits back. The commands
// that span the windows live here: the test import and the rule save.
#include "app/collect/collectsession.h"
#include "app/collect/extractpanel.h"
#include "store/dataitems.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QWidget;

namespace lumenra::app {

class RecordListModel;
class RecordPanel;
class RulePanels;
class RuleWizard;
class SourceViewer;

class CollectUi : public QObject {
    Q_OBJECT

public:
    // form1: the main window the panels are placed on (hidden); controls: its controls the
    // collection side uses; programDir: the program's folder ending in a separator;
    // dialogs: the window's messages, questions and input boxes.
    CollectUi(QWidget *form1, CollectControls controls, const QString &programDir, Dialogs &dialogs);
    ~CollectUi() override;

    // Replaces the opener (null: the system's), so that tests keep what would be opened.
    void setOpener(Opener *opener);
    void setClock(text::Clock clock);
    // The window's list of known data items (数据名, 字符序列), filled by the TDX tools; the
    // collection side shows the same entries and keeps its own selection.
    void setKnownDataItems(const store::DataItemList *items);

    // Advanced mode: the panels are shown in a tool window of their own beside the main
    // window, inside the available area of its screen.
    void setAdvancedMode(bool on);
    QWidget *toolWindow() const;
    bool advancedMode() const { return advanced_; }

    collect::CollectEngine &engine() { return session_->engine(); }
    extract::ExtractionDisplay &display() { return session_->display; }
    ExtractPanel *extractPanel() const { return extract_; }
    RecordPanel *recordPanel() const { return records_; }
    RulePanels *rulePanels() const { return rules_; }
    RuleWizard *ruleWizard() const;      // null until opened, and after it closed
    SourceViewer *sourceViewer() const;  // null until opened, and after it closed
    RecordListModel *recordModel() const;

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

    DataItemBoxes dataItemBoxes() const { return extract_->dataItemBoxes(); }
    // Start-up: the rule editor's web pane starts blank.
    void clearWebPane();
    // Start-up: the extraction panel's hint Picture1 8 pixels right of 代码序号.
    void placeHint() { extract_->placeHint(); }

    // The commands that span the windows.
    void saveRule();    // Command3 "保存设置"
    void testImport();  // Command4 "测试导入"
    void openWizard();  // Command7 "添加网址"
    void openViewer();  // double-click in Text1
    void openHelp();    // Command20 "帮助"
    bool testImportRunning() const { return testImportRunning_; }

signals:
    // "导入大智慧" of the extraction panel: the record lines go into the store.
    void importRecordLinesClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void placeTools();
    void reloadTask();
    void takeKnownItems();
    // Before the test import: a code number given as text is rewritten as its number.
    void renumberCodeBeforeImport();

    QPointer<QWidget> form1_;
    CollectControls controls_;
    std::unique_ptr<CollectSession> session_;

    ExtractPanel *extract_ = nullptr;
    RecordPanel *records_ = nullptr;
    RulePanels *rules_ = nullptr;
    QPointer<RuleWizard> wizard_;
    QPointer<SourceViewer> viewer_;
    bool advanced_ = false;
    QWidget *tools_ = nullptr;  // the tool window of the panels (advanced mode)
    bool toolsPlaced_ = false;
    const store::DataItemList *knownItems_ = nullptr;
    std::vector<store::DataItem> lastKnown_;  // the known items as last taken over
    bool testImportRunning_ = false;
    bool saving_ = false;
};

}  // namespace lumenra::app
