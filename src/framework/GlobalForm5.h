#pragma once
// The root of the simple screens: a window with the white tool bar strip at the top and a
// client area below it for the screen's own controls. Adds no behaviour, only layout.
#include <QWidget>

class QFrame;
class QHBoxLayout;

class TF_Global_Form5 : public QWidget {
    Q_OBJECT
public:
    explicit TF_Global_Form5(QWidget* parent = nullptr);

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr; // white margin above the buttons
    QWidget* ToolBar1 = nullptr;
    QFrame* Panel_Separator_1 = nullptr;
    QFrame* Bevel_Panel = nullptr; // the line under the tool bar

    // Where a screen puts its controls, under the tool bar.
    QWidget* clientArea() const { return clientArea_; }
    // Appends a button (or separator) to ToolBar1, after those already there.
    void addToolBarWidget(QWidget* widget);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* clientArea_ = nullptr;
    QHBoxLayout* toolBarLayout_ = nullptr;
    bool centred_ = false;
};
