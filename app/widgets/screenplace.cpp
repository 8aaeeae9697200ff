// Window placement: centred on a screen, or beside the main window inside its screen.
#include "app/widgets/screenplace.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace lumenra::app {

namespace {

constexpr int kGap = 8;
// Title bar and borders of a window that was never shown (its frame is not known yet).
constexpr int kFrameWidthGuess = 16;
constexpr int kFrameHeightGuess = 40;

QSize FrameExtra(const QWidget &window)
{
    const QSize extra = window.frameGeometry().size() - window.geometry().size();
    if (window.testAttribute(Qt::WA_WState_Created) && (extra.width() > 0 || extra.height() > 0))
        return extra;
    return {kFrameWidthGuess, kFrameHeightGuess};
}

}  // namespace

void CentreOnScreen(QWidget &window)
{
    // A window of the main window goes on the main window's screen.
    const QWidget *owner = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    QRect area;
    if (owner != nullptr) {
        area = AvailableArea(*owner);
    } else if (QScreen *screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
        area = screen->availableGeometry();
    }
    if (!area.isValid())
        return;
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
}

QRect AvailableArea(const QWidget &widget)
{
    const QWidget *window = widget.window();
    QScreen *screen = QGuiApplication::screenAt(window->frameGeometry().center());
    if (screen == nullptr)
        screen = window->screen();
    if (screen == nullptr)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QPoint PlaceBesideIn(const QSize &frame, const QRect &anchor, const QRect &available, const QList<QRect> &avoid)
{
    const QPoint candidates[] = {
        {anchor.right() + 1 + kGap, anchor.top()},
        {anchor.left() - kGap - frame.width(), anchor.top()},
        {anchor.left(), anchor.bottom() + 1 + kGap},
        {anchor.left(), anchor.top() - kGap - frame.height()},
    };
    const auto inside = [&](const QPoint &at) { return available.contains(QRect(at, frame)); };
    const auto clear = [&](const QPoint &at) {
        return std::none_of(avoid.begin(), avoid.end(), [&](const QRect &r) { return r.intersects(QRect(at, frame)); });
    };
    for (const QPoint &at : candidates)
        if (inside(at) && clear(at))
            return at;
    // No side has room: each side's place moved inside the area, the one that covers
    // the least of the anchor and of the other windows.
    const auto movedInside = [&](const QPoint &at) {
        return QPoint(std::max(available.left(), std::min(at.x(), available.right() + 1 - frame.width())),
                      std::max(available.top(), std::min(at.y(), available.bottom() + 1 - frame.height())));
    };
    const auto covered = [&](const QPoint &at) {
        const QRect r(at, frame);
        qint64 area = 0;
        const auto add = [&](const QRect &other) {
            const QRect i = r.intersected(other);
            area += qint64(i.width()) * i.height();
        };
        add(anchor);
        for (const QRect &other : avoid)
            add(other);
        return area;
    };
    QPoint best = movedInside(candidates[0]);
    qint64 least = covered(best);
    for (const QPoint &at : candidates) {
        const QPoint p = movedInside(at);
        if (const qint64 c = covered(p); c < least) {
            least = c;
            best = p;
        }
    }
    return best;
}

QSize LargestClientSize(const QWidget &window, const QRect &available)
{
    const QSize extra = FrameExtra(window);
    return {std::max(1, available.width() - extra.width()), std::max(1, available.height() - extra.height())};
}

void PlaceBeside(QWidget &tool, const QWidget &anchor)
{
    QList<QRect> avoid;
    for (QWidget *other : anchor.findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (other != &tool && other->isWindow() && other->isVisible())
            avoid.append(other->frameGeometry());
    const QRect area = AvailableArea(anchor);
    const QSize frame = tool.size() + FrameExtra(tool);
    tool.move(PlaceBesideIn(frame, anchor.frameGeometry(), area, avoid));
    // The real frame is known only after the window is shown and framed.
    QPointer<QWidget> guarded(&tool);
    QTimer::singleShot(100, &tool, [guarded, area] {
        if (guarded.isNull() || !guarded->isVisible())
            return;
        const QRect now = guarded->frameGeometry();
        if (area.contains(now))
            return;
        const int x = std::max(area.left(), std::min(now.left(), area.right() + 1 - now.width()));
        const int y = std::max(area.top(), std::min(now.top(), area.bottom() + 1 - now.height()));
        guarded->move(x, y);
    });
}

}  // namespace lumenra::app
