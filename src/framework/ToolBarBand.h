#pragma once
// The band across the top of the framework's screens: a strip, the tool bar and a bevel
// line stacked in "Panel_ToolBar", over the client area where a screen puts its controls.
class QFrame;
class QWidget;

namespace framework {

// The sunken line "Bevel_Panel", 3 pixels high, under the tool bar.
QFrame* createBevel(QWidget* parent);

// Stacks top, toolBar and bevel in band, top to bottom, without margins.
void stackToolBarBand(QWidget* band, QWidget* top, QWidget* toolBar, QWidget* bevel);

// Lays form out as header over the client area "ClientArea", which takes the height left,
// and returns that area.
QWidget* addClientArea(QWidget& form, QWidget* header);

} // namespace framework
