#pragma once
// Placing top-level windows on the screen that holds the main window.
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace lumenra::app {

// Centres the window's frame on the available area of the screen that holds its owner
// (the window it belongs to), or, for a window of its own, of the screen it will
// appear on (the primary screen when it has none yet).
void CentreOnScreen(QWidget &window);

// The available area (without task bars) of the screen that holds the widget's window:
// the screen under its frame's centre, else its own screen, else the primary one.
QRect AvailableArea(const QWidget &widget);

// Where a window whose frame has the given size goes beside the anchor's frame, inside
// the available area: right of the anchor, else left of it, else below, else above, on
// the first side where it fits without covering any frame of avoid; else on the side
// whose place, moved inside the area, covers the least of the anchor and of avoid (a
// window larger than the area at the area's top left corner).
QPoint PlaceBesideIn(const QSize &frame, const QRect &anchor, const QRect &available, const QList<QRect> &avoid);

// The outer size a window may take on the available area: its frame (title bar and
// borders, estimated while it has never been shown) fits inside.
QSize LargestClientSize(const QWidget &window, const QRect &available);

// Moves the tool window beside the anchor's frame on the anchor's screen, keeping clear
// of the anchor's other visible tool windows where there is room. Once the window system
// has framed the shown window, its frame is moved inside the area again should the
// estimated frame have been too small.
void PlaceBeside(QWidget &tool, const QWidget &anchor);

}  // namespace lumenra::app
