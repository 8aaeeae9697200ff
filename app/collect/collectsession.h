#pragma once
// What the collection windows share: the engine with its rule and collection state, the
// extraction display, the extraction context, and the services they ask the user and
// the system through. The windows show this model and write user edits back to it.
#include "app/widgets/dialogs.h"
#include "app/widgets/opener.h"
#include "base/result.h"
#include "collect/run.h"
#include "extract/extraction.h"

#include <QString>
#include <QStringList>

#include <functional>

#include <memory>

class QLineEdit;
class QListWidget;
class QWidget;

namespace lumenra::app {

// The main window's controls the collection side works with, handed over by the window.
struct CollectControls {
    QListWidget *seriesList = nullptr;  // 文件列表: "重新采集" reads its entry, the wizard adds to it
    QListWidget *log = nullptr;         // 任务完成度: the test import's failure lines
    QLineEdit *rootBox = nullptr;       // 大智慧目录: the root the rule save writes for
    QWidget *waitingPanel = nullptr;    // 等待窗口: shown while a run fetches
    // Writes the entries of 文件列表 to its list file.
    std::function<Status(const QStringList &entries)> saveSeriesList;
};

// The caption of the collection windows' messages and questions.
inline const QString kCollectNotFound = QStringLiteral("未找到所要查找的字符串。");

class CollectSession {
public:
    // programDir: the program's folder ending in a separator; dialogs: the windows'
    // messages, questions and input boxes (the engine's messages go there too).
    CollectSession(const QString &programDir, Dialogs &dialogs);
    ~CollectSession();

    collect::CollectEngine &engine() { return *engine_; }
    const collect::CollectEngine &engine() const { return *engine_; }
    collect::RuleRecord &rule() { return engine_->rule(); }
    collect::CollectionState &state() { return engine_->state(); }
    extract::ExtractionDisplay display;
    extract::ExtractContext context;
    const QString &programDir() const { return programDir_; }
    QString settingsFile() const;

    // Replaces the opener (null: the system's).
    void setOpener(Opener *opener);
    Dialogs &dialogs() { return dialogs_; }

    void showMessage(const QString &text, MessageIcon icon = MessageIcon::None);
    // Hands target to the system when SafeOpenTarget allows it; otherwise says why not.
    void openSafely(const QString &target);

    // True while widgets are being filled from the model: their change signals are no
    // user edits then.
    bool showing = false;

private:
    QString programDir_;
    Dialogs &dialogs_;
    QtOpener ownOpener_;
    Opener *opener_;
    std::unique_ptr<collect::CollectEngine> engine_;
};

}  // namespace lumenra::app
