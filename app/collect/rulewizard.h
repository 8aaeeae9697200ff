#pragma once
// The rule wizard (Form3): a new collection task from a web address and a remark, added
// to the related-series list and saved as the rule; or an existing rule file chosen from
// plug\, whose lines become the rule. Date variables can be put into the address, and
// the page's source fetched to look at.
#include "app/collect/collectsession.h"

#include <QString>
#include <QWidget>

#include <memory>

class QTimer;

namespace Ui {
class RuleWizard;
}

namespace lumenra::app {

class RuleWizard : public QWidget {
    Q_OBJECT

public:
    // controls: the main window's related-series list and its saving.
    RuleWizard(CollectSession &session, const CollectControls &controls, QWidget *parent);
    ~RuleWizard() override;

    // Shown centred on its screen; the rule chooser fills a second later (Timer1).
    void open();

    void fillRuleChooser();              // Timer1
    void chooseRule(int index);          // Combo1
    void chooseDateVariable(int index);  // Combo2
    void add();                          // Command1 "直接添加"
    void fetchSource();                  // Command3 "获取源码"
    void guide();                        // Command4 "引导添加"

signals:
    void changed();         // the rule or the state changed: the windows show it again
    void checkRequested();  // a rule was loaded: the extraction checks run
    void saveRequested();   // the new task is to be saved as the rule

private:
    CollectSession &session_;
    CollectControls controls_;
    std::unique_ptr<Ui::RuleWizard> ui_;
    QTimer *timer_ = nullptr;
    bool fetching_ = false;  // "获取源码" is waiting for its page
};

}  // namespace lumenra::app
