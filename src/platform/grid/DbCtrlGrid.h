#pragma once
// A grid that repeats one panel of data-aware controls per row of a dataset. The controls
// live on one panel, which always stands in the slot of the dataset's current row; the
// other visible rows are painted from their values at the places of the registered
// controls. Clicking a painted row, the arrow keys or the scroll bar move the current row.
#include "platform/db/DataSource.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QScrollBar;

namespace platform {

class DbCtrlGrid : public QWidget {
    Q_OBJECT
public:
    explicit DbCtrlGrid(QWidget* parent = nullptr);

    dbaccess::DataSource* dataSource() const { return source_; }
    void setDataSource(dbaccess::DataSource* source);

    // Rows visible at a time and the size of one row's panel; the grid sizes itself to fit.
    void setRowCount(int rows);
    int rowCount() const { return rowCount_; }
    void setPanelSize(int width, int height);
    QSize panelSize() const { return panelSize_; }

    // The panel that holds the controls of the current row.
    QWidget* panel() const { return panel_; }
    // Registers a control placed on the panel and the field it shows, so the other rows
    // show their value of that field at the same place.
    void addControl(QWidget* control, const QString& fieldName);

    // The dataset row (0-based, as the dataset lists them) shown in the first slot.
    int topRow() const { return top_; }
    // The area of a slot (0 = top) in grid coordinates.
    QRect slotRect(int slot) const;
    // The text a painted row shows for a registered field; empty when no such row.
    QString rowText(int viewRow, const QString& fieldName) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    struct Bound {
        QPointer<QWidget> control;
        QString fieldName;
    };

    void sync();
    void moveToRow(int viewRow);
    void updateSize();

    QPointer<dbaccess::DataSource> source_;
    std::vector<QMetaObject::Connection> connections_;
    std::vector<Bound> controls_;
    QWidget* panel_ = nullptr;
    QScrollBar* scrollBar_ = nullptr;
    int rowCount_ = 8;
    QSize panelSize_{200, 30};
    int top_ = 0;
    bool syncing_ = false;
};

} // namespace platform
