#pragma once
// The rule editor Frame1: its six panels Frame2(1) to Frame2(6) (pre-fetch, address and
// markers, time, filters, pages, refresh address) and the buttons that switch between
// them. Each field writes its rule field as the user types.
#include "app/collect/collectsession.h"

#include <QWidget>

#include <array>
#include <memory>

class QGroupBox;
class QPushButton;

namespace Ui {
class RulePanels;
}

namespace lumenra::app {

class RulePanels : public QWidget {
    Q_OBJECT

public:
    RulePanels(CollectSession &session, QWidget *parent);
    ~RulePanels() override;

    void showRule();
    // The pre-fetch result shown.
    void showState();
    // Command16, 14, 15, 17, 18, 21: panel n (1 to 6) shown in Frame1, its fields laid out.
    void switchPanel(int n);
    // Start-up: the web pane starts blank.
    void clearWebPane();

private:
    void connectControls();
    // Panel n alone shown in Frame1 (frameWidth wide), with all its fields.
    QGroupBox &showOnlyPanel(int n, int frameWidth);
    // The fields of panel n that take its width.
    void fitPanelFields(int n, const QGroupBox &panel, int frameWidth);
    // Panel 3's time fields and their labels, one below the other.
    void placeTimeFields(int frameWidth);

    CollectSession &session_;
    std::unique_ptr<Ui::RulePanels> ui_;
    std::array<QGroupBox *, 6> panels_{};      // Frame2(1) .. Frame2(6)
    std::array<QPushButton *, 6> switches_{};  // the buttons of panels 1 .. 6
};

}  // namespace lumenra::app
