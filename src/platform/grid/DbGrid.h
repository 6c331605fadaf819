#pragma once
// A grid over a dataset, one column per visible field (or the columns given): a selected
// column, a title click signal, a read-only flag, and Enter moving the selected column one
// to the right (from the last column back to the first).
#include "platform/grid/QueryModel.h"

#include "platform/grid/GridTable.h"

namespace platform {

class DbGrid : public GridTable {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);

    dbaccess::DataSource* dataSource() const { return model_->dataSource(); }
    void setDataSource(dbaccess::DataSource* source) { model_->setDataSource(source); }
    QueryModel* queryModel() const { return model_; }

    bool isReadOnly() const { return model_->readOnly(); }
    void setReadOnly(bool on);

    // The column of the current cell, 0 when there is none.
    int selectedIndex() const;
    void setSelectedIndex(int column);
    // The field of the selected column (null when the dataset is closed).
    dbaccess::Field* selectedField() const { return model_->fieldOfColumn(selectedIndex()); }
    // Moves the selected column one to the right, from the last back to the first.
    void selectNextColumn();

    // When on (the default), Enter moves the selected column; off leaves Enter to the form.
    bool enterMovesColumn() const { return enterMovesColumn_; }
    void setEnterMovesColumn(bool on) { enterMovesColumn_ = on; }

signals:
    // A column title was clicked.
    void titleClick(int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QueryModel* model_;
    bool enterMovesColumn_ = true;
};

} // namespace platform
