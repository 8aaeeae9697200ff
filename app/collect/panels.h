#pragma once
// The collection forms as Designer forms: the extraction panel, the record panel, the
// rule-editor frame Frame1, the rule wizard Form3 and the source viewer Form5. Members
// of control arrays carry their array names, such as "Label1(11)", as objectName.
#include "app/widgets/sourcebox.h"

#include "ui_extractpanel.h"
#include "ui_rulewizard.h"
#include "ui_sourceviewer.h"
#include "ui_recordpanel.h"
#include "ui_rulepanels.h"

#include <QWidget>

#include <array>

namespace lumenra::app {

class ExtractPanel : public QWidget {
    Q_OBJECT

public:
    explicit ExtractPanel(QWidget *parent = nullptr);
    Ui::ExtractPanel ui;
};

class RecordPanel : public QWidget {
    Q_OBJECT

public:
    explicit RecordPanel(QWidget *parent = nullptr);
    Ui::RecordPanel ui;
};

class RulePanels : public QWidget {
    Q_OBJECT

public:
    explicit RulePanels(QWidget *parent = nullptr);
    Ui::RulePanels ui;
    std::array<QGroupBox *, 6> panels{};        // Frame2(1) .. Frame2(6)
    std::array<QPushButton *, 6> switches{};    // the buttons of panels 1 .. 6
};

class RuleWizard : public QWidget {
    Q_OBJECT

public:
    explicit RuleWizard(QWidget *parent = nullptr);
    Ui::RuleWizard ui;
};

class SourceViewer : public QWidget {
    Q_OBJECT

public:
    explicit SourceViewer(QWidget *parent = nullptr);
    Ui::SourceViewer ui;
    std::array<SourceBox *, 4> boxes{};         // Text1(0) .. Text1(3)
    std::array<QPlainTextEdit *, 4> markers{};  // 分隔符(0) .. 分隔符(3)

signals:
    void resized();

protected:
    void resizeEvent(QResizeEvent *event) override;
};

}  // namespace lumenra::app
