#pragma once
// A window that should fill the screen: maximised where the window manager does so, and
// otherwise (no window manager, or one that ignores the request) already most of the
// screen's free area, centred, instead of its small default size.
class QWidget;

namespace platform {

void fillScreen(QWidget& window, double share = 0.9);

} // namespace platform
