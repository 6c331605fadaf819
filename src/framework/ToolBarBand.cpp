/*
 * Builds the top of a screen from ready-made widgets with two vertical layouts: one stacks the
 * parts of the band, the other puts the band over the client area.
 */
#include "framework/ToolBarBand.h"

#include <QFrame>
#include <QVBoxLayout>
#include <QWidget>

namespace framework {

QFrame* createBevel(QWidget* parent) {
    auto* bevel = new QFrame(parent);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedHeight(3);
    return bevel;
}

// The layout makes the three widgets children of band, whatever parent they were created with.
void stackToolBarBand(QWidget* band, QWidget* top, QWidget* toolBar, QWidget* bevel) {
    auto* layout = new QVBoxLayout(band);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(top);
    layout->addWidget(toolBar);
    layout->addWidget(bevel);
}

// form must not have a layout yet, because Qt refuses a second one. The stretch of 1 gives the
// area the spare height.
QWidget* addClientArea(QWidget& form, QWidget* header) {
    auto* area = new QWidget(&form);
    area->setObjectName(QStringLiteral("ClientArea"));
    auto* layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(area, 1);
    return area;
}

} // namespace framework
