#pragma once
// Placing a top-level window on its screen.
class QWidget;

namespace lumenra::app {

// Centres the window's frame on the available area of the screen it will appear on
// (the primary screen when it has none yet).
void CentreOnScreen(QWidget &window);

}  // namespace lumenra::app
