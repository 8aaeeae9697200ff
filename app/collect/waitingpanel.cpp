// The waiting panel of a collection run: shown and hidden as the engine asks, closed by
// its label "X" while the fetch goes on.
#include "app/collect/waitingpanel.h"

#include "collect/run.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

namespace lumenra::app {

WaitingPanel::WaitingPanel(QWidget &panel, collect::CollectEngine &engine)
    : QObject(&panel), engine_(engine), panel_(&panel)
{
    status_ = new QLabel(collect::kWaitingCaption.toString(), panel_);
    status_->setObjectName(QStringLiteral("采集状态"));
    status_->setAlignment(Qt::AlignCenter);
    status_->setAutoFillBackground(true);
    close_ = new QLabel(QStringLiteral("X"), panel_);
    close_->setObjectName(QStringLiteral("Label10"));
    close_->setAlignment(Qt::AlignCenter);
    close_->setCursor(Qt::PointingHandCursor);
    close_->installEventFilter(this);
    const int w = panel_->width(), h = panel_->height();
    status_->setGeometry(1, 1, w - 22, h - 2);
    close_->setGeometry(w - 20, 2, 18, 16);

    connect(&engine_, &collect::CollectEngine::waitingPanelChanged, this, &WaitingPanel::onWaitingPanelChanged);
    onWaitingPanelChanged(engine_.state().waitingPanelVisible);
}

WaitingPanel::~WaitingPanel() = default;

void WaitingPanel::onWaitingPanelChanged(bool visible)
{
    if (!panel_)
        return;
    status_->setVisible(visible);
    close_->setVisible(visible);
    if (visible) {
        panel_->raise();
        panel_->show();
    } else {
        panel_->hide();
    }
}

bool WaitingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == close_ && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        engine_.hideWaitingPanel();  // the fetch goes on
        return true;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace lumenra::app
