#pragma once
// What a screen reader finds of one of this process's windows, read through the real
// accessibility bus (AT-SPI) by a separate reader while this process keeps answering it.
// Needs a display, a D-Bus session and the AT-SPI registry (tests/support/with-accessibility-bus.sh).
#include <QString>
#include <QStringList>
#include <vector>

namespace testsupport {

struct AccessibleNode {
    QString role; // AT-SPI's role name: "push button", "text", "table column header", ...
    QString name;
    QString description;
    bool showing = false;
    QStringList labelledBy; // names of the objects this one is labelled by
    int depth = 0;
};

// The window's objects, depth first; throws when the reader cannot reach the window.
std::vector<AccessibleNode> accessibleTree(const QString& windowName);

} // namespace testsupport
