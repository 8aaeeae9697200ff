#pragma once
// The TDX (通达信) tools of the main window: the hidden signal-file editor, the known
// data items (数据名, 字符序列, 数据号), the two creating entries of the pop-up menu 菜单,
// and the buttons that open Form4 (Command11) and Form6 (Command19). In advanced mode
// ([界面] 高级=1) the panel is its own tool window beside the main window and 菜单 opens
// on a right-click into the related-series list.
#include "app/widgets/dialogs.h"
#include "store/dataitems.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;

namespace Ui {
class TdxPanel;
}

namespace lumenra::app {

class UserBlocksWindow;
class FormulaTextWindow;

// The signal editor's texts; the hidden boxes show and edit them.
struct SignalEditorState {
    QString code = QStringLiteral("300322");               // Text41
    QString entry = QStringLiteral("20160722,14534.000");  // Text31
    QString fileHex;                                       // RichTextBox1
    QString list;                                          // Text21
    QString writeHex;                                      // Text11
    QString note;                                          // what the last command has to say
};

// The main window's controls the TDX tools work with, handed over by the window: its own
// and the data-item boxes of the collection side's extraction panel.
struct TdxControls {
    QLineEdit *rootBox = nullptr;          // 大智慧目录
    QListWidget *seriesList = nullptr;     // 文件列表
    QMenu *menu = nullptr;                 // 菜单, which gets the two creating entries
    QPushButton *blocksButton = nullptr;   // Command11: opens the user blocks window
    QPushButton *formulaButton = nullptr;  // Command19: opens the formula text window
    QLineEdit *numberBox = nullptr;        // 数据号
    QComboBox *names = nullptr;            // 数据名
    QComboBox *kinds = nullptr;            // 字符序列
    QLabel *kindLabel = nullptr;           // Label5
};

class TdxPanel : public QWidget {
    Q_OBJECT

public:
    // window: the main window the tools belong to; controls: its controls they use, none
    // of them null; programDir ends in one separator; dialogs: the window's messages,
    // questions and input boxes. items: the window's list of known data items (the
    // collection engine's), which 数据名, 字符序列 and 数据号 show; null: a list of the
    // panel's own.
    TdxPanel(QWidget *window, const TdxControls &controls, const QString &programDir, Dialogs &dialogs,
             store::DataItemList *items = nullptr);
    ~TdxPanel() override;

    const SignalEditorState &editor() const { return state_; }
    SignalEditorState &editor() { return state_; }
    const store::DataItemList &dataItems() const { return *items_; }
    bool advancedMode() const { return advanced_; }
    UserBlocksWindow *userBlocksWindow() const;
    FormulaTextWindow *formulaTextWindow() const;
    QAction *createStringAction() const { return createString_; }
    QAction *createSeriesAction() const { return createSeries_; }

    // The commands, as their buttons and menu entries run them.
    void readSeries();                // 读取序列
    void rebuildList();               // Command6
    void addEntry();                  // 增加序列
    void restoreHex();                // 还原16
    void writeHex();                  // 写入16
    void readDataItems();             // 读自定义文件
    void createDataNumber(int type);  // the two entries of 菜单
    void showBlocks();                // Command11
    void showFormulaText();           // Command19

    // The state shown again in the boxes (after code changed it).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The two creating entries of 菜单.
    void addMenuEntries();
    // 数据号 and the panel's 数据号框 show and edit the same data number.
    void connectDataNumber();
    // The signal editor's boxes edit its state.
    void connectEditor();
    void connectCommands(QPushButton *blocksButton, QPushButton *formulaButton);
    void wireAdvancedMode();
    void fillDataItemBoxes();
    void letEventsThrough();
    QString root() const;
    // Reads the data names at start-up when the root holds datacfg.dat; nothing is said
    // when it does not.
    void readDataItemsIfPresent();
    // True when the root holds T0002, or the user answers that it is to be written anyway.
    bool confirmTdxRoot(const QString &tdxRoot);
    QString dataNumber() const;

    std::unique_ptr<Ui::TdxPanel> ui_;
    QWidget *window_;
    QString programDir_;
    Dialogs &dialogs_;
    SignalEditorState state_;
    store::DataItemList ownItems_;
    store::DataItemList *items_;  // the known data items: the window's or ownItems_
    bool busy_ = false;
    bool refreshing_ = false;
    bool advanced_ = false;
    bool placed_ = false;

    QLineEdit *rootBox_;               // 大智慧目录
    QLineEdit *numberBox_;             // 数据号
    QComboBox *names_;                 // 数据名
    QComboBox *kinds_;                 // 字符序列
    QLabel *kindLabel_;                // Label5
    QListWidget *seriesList_;          // 文件列表
    QMenu *menu_;                      // 菜单
    QAction *createString_ = nullptr;  // 创建数据号, caption "创建字符数据号"
    QAction *createSeries_ = nullptr;  // 创建字符数据号, caption "创建序列数据号"
    QPointer<UserBlocksWindow> blocksWindow_;
    QPointer<FormulaTextWindow> formulaWindow_;
};

}  // namespace lumenra::app
