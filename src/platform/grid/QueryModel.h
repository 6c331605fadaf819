#pragma once
// A table model over the dataset of a DataSource. Values are read row by row from the
// dataset without moving it, so large datasets cost only what the view paints. The model
// follows the dataset's open, close, scroll, edit, post, insert and delete, and keeps a
// view's current row and the dataset's current row in step both ways. It may list the rows
// in an order of its own (a click on a grid's title): the dataset keeps its order, so
// whatever else walks it still sees the statement's order.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>
#include <vector>

class QAbstractItemView;

namespace platform {

class QueryModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The raw value of a cell as a Variant text (for check boxes and lookups).
    static constexpr int ValueTextRole = Qt::UserRole + 1;

    struct Column {
        QString fieldName;
        QString caption; // the field's display label when empty
        QString spokenCaption; // what a screen reader says for a title that shows blank
        bool readOnly = false;
        bool checkBox = false; // shown as a check box: checked when the value is checkedValue
        QString checkedValue;
        QString uncheckedValue;
        int fieldIndex = -1; // resolved when the dataset opens
    };

    explicit QueryModel(QObject* parent = nullptr);
    ~QueryModel() override;

    dbaccess::DataSource* dataSource() const { return dataSource_; }
    void setDataSource(dbaccess::DataSource* source);
    dbaccess::Query* dataSet() const { return dataSource_ ? dataSource_->dataSet() : nullptr; }

    // Columns bound to fields by name. With none set, every visible field is a column.
    void setColumns(const std::vector<Column>& columns);
    const std::vector<Column>& columns() const { return columns_; }
    Column& column(int index) { return columns_.at(std::size_t(index)); }
    int columnOfField(const QString& fieldName) const;
    dbaccess::Field* fieldOfColumn(int column) const;

    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool on) { readOnly_ = on; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Text edits put the dataset in edit on that row and set the field; the row is posted
    // when the dataset moves on.
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // The text a cell shows: the field's display format for numbers, else the value's text.
    QString displayText(int row, int column) const;
    dbaccess::Variant value(int row, int column) const;

    // Makes the dataset's current row this row (fires its scroll events).
    void moveToRow(int row);
    int currentRow() const;

    // Lists the rows in the order of the keys (as Query::sortRows orders them) without
    // touching the dataset; the current record stays current. Only in browse state. The
    // order lasts until the dataset opens, closes or is replaced; a row inserted meanwhile
    // shows where it was inserted, and rows that change values keep their place.
    void sortRows(const std::vector<dbaccess::Query::SortKey>& keys);
    bool isSorted() const { return !order_.empty(); }
    // The dataset's view row (0-based) that a model row shows, and back.
    int dataRow(int row) const;
    int modelRow(int dataRow) const;
    // The dataset's view rows in the order this model lists them.
    std::vector<int> dataRows() const;

    // Keeps the view's current row and the dataset's current row in step (call after the
    // view's setModel). A failing move
    // (a post refused) goes to the application's guard and the view returns to the dataset's row.
    void followCurrent(QAbstractItemView* view);

signals:
    void currentRowChanged(int row);
    // The values of the listed rows first..last may have changed (a value set, a row posted
    // or cancelled); rows added or removed come as rowsInserted / rowsRemoved and a new data
    // set as modelReset. Lets listeners that keep per-row results update only those rows.
    void rowValuesChanged(int first, int last);

private:
    void resolveColumns();
    void attach();
    void onOpened();
    void onClosed();
    void onScrolled();
    void onDataChanged(const dbaccess::Field* field);
    // Returns false when the row count changed by more than one row (the model was reset).
    bool syncRowCount();
    void remember();
    void syncView(QAbstractItemView* view);
    void clearOrder();
    // A dataset row was inserted at dataRow, or the one at dataRow taken away: the order
    // makes room or closes up. Returns the model row concerned.
    int orderInsert(int dataRow);
    int orderRemove(int row);
    void rebuildPositions();

    QPointer<dbaccess::DataSource> dataSource_;
    std::vector<Column> columns_;
    bool explicitColumns_ = false;
    bool readOnly_ = false;
    int rowCount_ = 0;
    bool movingDataSet_ = false;
    bool restructuring_ = false; // a view's own current-row moves during it are ignored
    // The dataset's current row and state as of the last notification: the row a delete or a
    // cancelled insert took away, and whether a post or cancel touched one row or many.
    int knownCurrent_ = -1;
    dbaccess::Query::State knownState_ = dbaccess::Query::State::Inactive;
    std::vector<QMetaObject::Connection> connections_;
    // The model's own order: order_[row] is the dataset's view row shown in that row and
    // position_ the other way round; both empty while the rows show in the dataset's order.
    std::vector<int> order_;
    std::vector<int> position_;
    std::vector<dbaccess::Query::SortKey> sortKeys_;
};

} // namespace platform
