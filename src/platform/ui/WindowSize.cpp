/*
 * Gives a window a centred share of the screen's free area, then asks for maximising.
 */
#include "WindowSize.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

void fillScreen(QWidget& window, double share) {
    QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QRect free = screen->availableGeometry();
        const QSize size(int(free.width() * share), int(free.height() * share));
        window.resize(size);
        // A free 1920 × 1080 at the origin with share 0.9 gives 1728 × 972 at (95, 53).
        window.move(free.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
}

} // namespace platform
