#pragma once
// The main window's side of the collection run: the waiting panel 等待窗口 with its
// caption 采集状态 and its close label Label10, shown and hidden as the engine asks.
// The run itself waits with event processing (WaitMs and the request controls' poll
// timers run in the window's event loop), so the window stays live during a fetch and
// Label10 hides the panel at once while the fetch goes on.
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace lumenra::collect {
class CollectEngine;
}

namespace lumenra::app {

class WaitingPanel : public QObject {
    Q_OBJECT

public:
    // panel: the main window's hidden panel 等待窗口, which gets the caption and the close
    // label; engine: the collection engine whose runs the panel follows.
    WaitingPanel(QWidget &panel, collect::CollectEngine &engine);
    ~WaitingPanel() override;

    QWidget *waitingPanel() const { return panel_; }  // 等待窗口
    QLabel *statusLabel() const { return status_; }   // 采集状态
    QLabel *closeLabel() const { return close_; }     // Label10 "X"

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onWaitingPanelChanged(bool visible);

    collect::CollectEngine &engine_;
    QPointer<QWidget> panel_;
    QLabel *status_ = nullptr;
    QLabel *close_ = nullptr;
};

}  // namespace lumenra::app
