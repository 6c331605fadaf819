#pragma once
// The menu a right click over a grid table view pops up, and the menu key or Shift+F10 on
// its rows: the items of the screen's own context menu (the one attached to the grid or
// the nearest of its parents, whose shortcuts keep working as before), then "Expor&tar…",
// which asks for a file name and exports what the grid shows to XLSX or CSV by the name's
// extension.
#include <QObject>
#include <QPoint>

class QAction;
class QMenu;

namespace platform {

class GridTableView;

class GridContextMenu : public QObject {
    Q_OBJECT
public:
    explicit GridContextMenu(GridTableView& view);

    QMenu* menu() const { return menu_; }
    QAction* exportAction() const { return export_; }
    // Fills the menu for the screen's items of the moment and pops it up.
    void popup(const QPoint& globalPos);
    // Asks for the file in the save dialog and exports to it.
    void exportWithDialog();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where a menu opened from the keyboard shows: under the current cell.
    QPoint keyboardPosition() const;

    GridTableView& view_;
    QMenu* menu_;
    QAction* export_;
};

} // namespace platform
