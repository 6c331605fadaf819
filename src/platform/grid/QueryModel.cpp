/*
 * Turns the notifications of a DataSource into Qt table model signals, and carries cell edits and
 * row moves back to its dataset. The open, close, scroll, state and data handlers first bring
 * rowCount_ up to date and then call remember(), so the next notification can be compared with the
 * last known row and state. Two row numberings meet here: views use model rows, the dataset uses
 * its view rows, and dataRow() and modelRow() translate between them. movingDataSet_ and
 * restructuring_ keep the model and a followed view from answering each other's moves.
 */
#include "QueryModel.h"

#include "platform/db/FormatSettings.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/ui/Application.h"

#include <QAbstractItemView>
#include <QItemSelectionModel>
#include <algorithm>

namespace platform {

using dbaccess::Field;
using dbaccess::Query;
using dbaccess::Variant;

QueryModel::QueryModel(QObject* parent) : QAbstractTableModel(parent) {}

QueryModel::~QueryModel() = default;

// The old connections go first, so a replaced source no longer drives this model. A null source
// leaves no rows. Any sort order is dropped, because its row numbers belong to the former dataset.
void QueryModel::setDataSource(dbaccess::DataSource* source) {
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    beginResetModel();
    dataSource_ = source;
    if (source) {
        connections_.push_back(connect(source, &dbaccess::DataSource::opened, this, [this] { onOpened(); }));
        connections_.push_back(connect(source, &dbaccess::DataSource::closed, this, [this] { onClosed(); }));
        connections_.push_back(
            connect(source, &dbaccess::DataSource::scrolled, this, [this] { onScrolled(); }));
        // The count is synced before remember() overwrites knownCurrent_, which syncRowCount()
        // needs to tell which row went away.
        connections_.push_back(connect(source, &dbaccess::DataSource::stateChanged, this, [this] {
            syncRowCount();
            remember();
        }));
        connections_.push_back(connect(source, &dbaccess::DataSource::dataChanged, this,
                                       [this](const dbaccess::Field* f) { onDataChanged(f); }));
        connections_.push_back(connect(source, &dbaccess::DataSource::rowRefreshed, this, [this](int refreshed) {
            // The signal carries a dataset row, which a sorted model may show elsewhere; a row
            // outside the listed ones is ignored.
            const int row = modelRow(refreshed);
            if (row < 0 || row >= rowCount_ || columns_.empty()) return;
            emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
            emit rowValuesChanged(row, row);
        }));
    }
    resolveColumns();
    clearOrder();
    Query* q = dataSet();
    rowCount_ = q ? q->viewRowCount() : 0;
    endResetModel();
    remember();
}

// An empty list goes back to one column per visible field. Any fieldIndex in the passed columns is
// overwritten by the lookup by name.
void QueryModel::setColumns(const std::vector<Column>& columns) {
    beginResetModel();
    columns_ = columns;
    explicitColumns_ = !columns.empty();
    resolveColumns();
    endResetModel();
}

// May change the number of columns, so it has to run between beginResetModel() and
// endResetModel(), as its callers do.
void QueryModel::resolveColumns() {
    Query* q = dataSet();
    const bool active = q && q->isActive();
    if (!explicitColumns_) {
        columns_.clear();
        if (active) {
            for (const auto& f : q->fields()) {
                if (!f->visible) continue;
                Column c;
                c.fieldName = f->name();
                columns_.push_back(c);
            }
        }
    }
    // Names are matched again at each open, since a field's position may differ from one open to
    // the next. -1 marks a column without a field, which fieldOfColumn() answers with null.
    for (Column& c : columns_) {
        const Field* f = active ? q->findField(c.fieldName) : nullptr;
        c.fieldIndex = f ? f->index() : -1;
    }
}

int QueryModel::columnOfField(const QString& fieldName) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
}

Field* QueryModel::fieldOfColumn(int column) const {
    Query* q = dataSet();
    if (!q || !q->isActive() || column < 0 || column >= int(columns_.size())) return nullptr;
    const int index = columns_[std::size_t(column)].fieldIndex;
    return index >= 0 && index < q->fieldCount() ? &q->field(index) : nullptr;
}

int QueryModel::rowCount(const QModelIndex& parent) const {
    // A valid parent asks for the children of a cell; a table has none, so the answer must be 0.
    return parent.isValid() ? 0 : rowCount_;
}

int QueryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

Variant QueryModel::value(int row, int column) const {
    Query* q = dataSet();
    if (!q || column < 0 || column >= int(columns_.size())) return Variant();
    return q->viewValue(dataRow(row), columns_[std::size_t(column)].fieldIndex);
}

QString QueryModel::displayText(int row, int column) const {
    const Field* f = fieldOfColumn(column);
    if (!f) return QString();
    const Variant v = value(row, column);
    if (v.isNull()) return QString();
    // Nulls have already returned blank, so they never show as a formatted zero.
    if (f->fieldClass() == Field::Class::Numeric && !f->displayFormat.isEmpty())
        return formatFloat(f->displayFormat, v.toReal(), dbaccess::formatSettings().locale);
    return v.toText();
}

QVariant QueryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount_ || index.column() >= int(columns_.size())) return {};
    const Column& c = columns_[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole:
        // No display text for a check box column, so the view draws the box without the raw value
        // beside it.
        return c.checkBox ? QVariant() : QVariant(displayText(index.row(), index.column()));
    // Editors start from the plain value text, without the grouping or literal texts that the
    // display format adds.
    case Qt::EditRole:
    case ValueTextRole:
        return value(index.row(), index.column()).toText();
    case Qt::CheckStateRole:
        if (!c.checkBox) return {};
        return value(index.row(), index.column()).toText() == c.checkedValue ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole: {
        const Field* f = fieldOfColumn(index.column());
        if (f && f->fieldClass() == Field::Class::Numeric) return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    default:
        return {};
    }
}

QVariant QueryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The tool tip is the whole title, for a column too narrow to show it.
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole && role != Qt::AccessibleTextRole) ||
        orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size()))
        return {};
    const Column& c = columns_[std::size_t(section)];
    if (role == Qt::AccessibleTextRole) return c.spokenCaption.isEmpty() ? QVariant() : QVariant(c.spokenCaption);
    if (!c.caption.isEmpty()) return c.caption;
    if (const Field* f = fieldOfColumn(section))
        return f->displayLabel.isEmpty() ? f->name() : f->displayLabel;
    return c.fieldName;
}

Qt::ItemFlags QueryModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Field* field = fieldOfColumn(index.column());
    const Column& c = columns_[std::size_t(index.column())];
    // Model, field and column must all allow editing. Check box columns are left out, and
    // setData() refuses them too because it tests this same flag.
    if (!readOnly_ && field && !field->readOnly && !c.readOnly && !c.checkBox) f |= Qt::ItemIsEditable;
    return f;
}

// Works on the dataset only and emits nothing itself: views hear of the change when the source
// reports it to onDataChanged(). ok is set as the last step, so a missing field or a step that
// throws leaves the result false.
bool QueryModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    bool ok = false;
    Application::instance().guard([&] {
        Query* q = dataSet();
        Field* f = fieldOfColumn(index.column());
        if (!q || !f) return;
        const int row = dataRow(index.row());
        // Moving on posts a pending row, so the move is skipped when the row is already current.
        // moveTo() counts from 1, view rows from 0.
        if (row != q->viewCurrentRow()) q->moveTo(row + 1);
        // A row already being edited or inserted takes the value as it is; edit() is needed only
        // from browse state.
        if (q->state() == Query::State::Browse) q->edit();
        f->setAsString(value.toString());
        ok = true;
    });
    return ok;
}

int QueryModel::currentRow() const {
    Query* q = dataSet();
    return q ? modelRow(q->viewCurrentRow()) : -1;
}

// With order_ {2, 0, 1}, moveToRow(0) finds dataset row 2 and calls moveTo(3). Asking for the row
// that is already current does nothing, which also ends the round trip when syncView() sets the
// view's current cell.
void QueryModel::moveToRow(int row) {
    Query* q = dataSet();
    if (!q || !q->isActive() || row < 0) return;
    const int target = dataRow(row);
    if (target == q->viewCurrentRow()) return;
    // While this is set, the currentRowChanged that the move causes does not make the view sync
    // again. It must be cleared on an exception too, or the view would stop following the dataset
    // for good.
    movingDataSet_ = true;
    try {
        q->moveTo(target + 1);
    } catch (...) {
        movingDataSet_ = false;
        throw;
    }
    movingDataSet_ = false;
}

void QueryModel::onOpened() {
    // endResetModel() makes a followed view set its current cell again; with this flag up, that is
    // not taken for a move by the user.
    restructuring_ = true;
    beginResetModel();
    resolveColumns();
    clearOrder();
    Query* q = dataSet();
    rowCount_ = q ? q->viewRowCount() : 0;
    endResetModel();
    restructuring_ = false;
    remember();
    emit currentRowChanged(currentRow());
}

// The count is set to 0 without asking the dataset, and automatic columns disappear as well, since
// resolveColumns() finds no active dataset.
void QueryModel::onClosed() {
    restructuring_ = true;
    beginResetModel();
    rowCount_ = 0;
    resolveColumns();
    clearOrder();
    endResetModel();
    restructuring_ = false;
    remember();
}

// Has to run after syncRowCount(), which still needs the previous current row. The row kept is a
// model row, so sortRows() calls this as well.
void QueryModel::remember() {
    Query* q = dataSet();
    knownCurrent_ = currentRow();
    knownState_ = q ? q->state() : Query::State::Inactive;
}

// Compares the dataset's row count with the one views know. One row more or less becomes an insert
// or a remove, which keeps selection and scroll position; any other difference resets the model.
bool QueryModel::syncRowCount() {
    Query* q = dataSet();
    const int now = q ? q->viewRowCount() : 0;
    if (now == rowCount_) return true;
    // The counts differ here, so the larger is at least 1 and the upper bound is never below 0. A
    // current row of -1 becomes 0.
    const int dataAt = std::clamp(q ? q->viewCurrentRow() : 0, 0, std::max(now, rowCount_) - 1);
    restructuring_ = true;
    if (now == rowCount_ + 1) {
        // The order must make room first, because only orderInsert() knows at which model row the
        // new record shows.
        const int at = orderInsert(dataAt);
        beginInsertRows({}, at, at);
        rowCount_ = now;
        endInsertRows();
    } else if (now == rowCount_ - 1) {
        // A delete or a cancelled insert takes away the row that was current.
        const int gone = knownCurrent_ >= 0 && knownCurrent_ < rowCount_
                             ? knownCurrent_
                             : std::min(modelRow(dataAt), rowCount_ - 1);
        // The removal is announced while the order still maps the old rows, so views that react to
        // it can still translate them; only then does orderRemove() close the gap.
        beginRemoveRows({}, gone, gone);
        orderRemove(gone);
        rowCount_ = now;
        endRemoveRows();
    } else {
        beginResetModel();
        rowCount_ = now;
        // Many rows came or went (a refresh): the same keys sort them again.
        const auto keys = sortKeys_;
        // Also empties sortKeys_, hence the copy taken before it. Outside browse state the rows
        // stay in dataset order and the keys are gone.
        clearOrder();
        if (!keys.empty() && q && q->state() == Query::State::Browse) {
            order_ = q->sortedViewRows(keys);
            sortKeys_ = keys;
            rebuildPositions();
        }
        endResetModel();
        restructuring_ = false;
        return false;
    }
    restructuring_ = false;
    if (rowCount_ > 0 && !columns_.empty())
        emit dataChanged(index(0, 0), index(rowCount_ - 1, int(columns_.size()) - 1));
    return true;
}

// Listeners of currentRowChanged must find the new row within the row count, so the count is
// synced before the signal goes out.
void QueryModel::onScrolled() {
    syncRowCount();
    remember();
    emit currentRowChanged(currentRow());
}

// A field means that one value of the current row changed; null means something happened to the
// dataset as a whole. The count and state from before are saved first, since syncRowCount() and
// remember() replace them.
void QueryModel::onDataChanged(const dbaccess::Field* field) {
    const int before = rowCount_;
    const Query::State stateBefore = knownState_;
    const bool sameRows = syncRowCount();
    remember();
    if (rowCount_ == 0 || columns_.empty()) return;
    const int row = currentRow();
    if (field) {
        if (row < 0 || row >= rowCount_) return;
        emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
        emit rowValuesChanged(row, row);
        return;
    }
    emit dataChanged(index(0, 0), index(rowCount_ - 1, int(columns_.size()) - 1));
    if (!sameRows) return; // the reset already told everyone
    // A post or cancel of an edit or insert touches the current row only; a delete (or a
    // cancelled insert) only takes its row away. Anything else (logged changes undone, say)
    // may have changed any row.
    const bool wasEditing = stateBefore == Query::State::Edit || stateBefore == Query::State::Insert;
    // No null test is needed: without a dataset the count would be 0 and the method would have
    // returned. With cached updates on and none pending any more, one row less may come from
    // undone changes that also altered other rows, so all rows are reported. Going from 10 rows to
    // 9 without cached updates reports only the removal.
    Query* q = dataSet();
    const bool removedOne = rowCount_ == before - 1 && (stateBefore == Query::State::Insert ||
                                                        !q->cachedUpdates() || q->updatesPending());
    if (wasEditing && rowCount_ == before) {
        if (row >= 0 && row < rowCount_) emit rowValuesChanged(row, row);
    } else if (!removedOne) {
        emit rowValuesChanged(0, rowCount_ - 1);
    }
}

void QueryModel::syncView(QAbstractItemView* view) {
    QItemSelectionModel* sel = view->selectionModel();
    if (!sel) return;
    const int row = currentRow();
    // The view keeps its column when the row changes; a view without a current cell has column -1
    // and gets column 0.
    const int column = std::max(0, view->currentIndex().column());
    if (row < 0 || row >= rowCount_ || columns_.empty()) {
        sel->clearCurrentIndex();
        return;
    }
    const QModelIndex target = index(row, std::min(column, int(columns_.size()) - 1));
    if (view->currentIndex() != target)
        sel->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    view->scrollTo(target);
}

void QueryModel::followCurrent(QAbstractItemView* view) {
    QPointer<QAbstractItemView> guarded(view);
    connect(this, &QueryModel::currentRowChanged, view, [this, guarded] {
        if (guarded && !movingDataSet_) syncView(guarded);
    });
    // A view has a selection model only after setModel(), and a later setModel() brings a new one
    // that this connection does not watch.
    if (view->selectionModel()) {
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, view,
                [this, guarded](const QModelIndex& current) {
                    if (!current.isValid() || movingDataSet_ || restructuring_) return;
                    Application::instance().guard([&] { moveToRow(current.row()); });
                    // When the move was refused, the dataset is still on another row and the view
                    // is put back there.
                    if (guarded && currentRow() != current.row()) syncView(guarded);
                });
    }
    // A reset clears the view's current cell. The view's own handler, connected by setModel(),
    // runs first, so the cell set here survives.
    connect(this, &QAbstractItemModel::modelReset, view, [this, guarded] {
        if (guarded) syncView(guarded);
    });
}

void QueryModel::sortRows(const std::vector<dbaccess::Query::SortKey>& keys) {
    Query* q = dataSet();
    if (!q || !q->isActive()) return;
    // The order is computed before any signal, so an exception here leaves views and model as they
    // were.
    std::vector<int> order = q->sortedViewRows(keys);
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The indexes the views hold (current cell, selection) follow their records.
    const QModelIndexList before = persistentIndexList();
    // Persistent indexes are turned into dataset rows with the old order and back into model rows
    // with the new one. An unsorted model with a cell selected in row 1 that gets the order {2, 0,
    // 1} moves that cell to row 2.
    std::vector<int> records;
    records.reserve(std::size_t(before.size()));
    for (const QModelIndex& i : before)
        records.push_back(dataRow(i.row()));
    order_ = std::move(order);
    sortKeys_ = keys;
    rebuildPositions();
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after.push_back(index(modelRow(records[std::size_t(i)]), before[i].column()));
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    remember();
    // The record is the same but its model row may not be, so views are told to go to it.
    emit currentRowChanged(currentRow());
}

// Without an order, or for a row outside it, the number comes back unchanged; so -1, meaning no
// current row, stays -1 in both directions.
int QueryModel::dataRow(int row) const {
    if (order_.empty() || row < 0 || row >= int(order_.size())) return row;
    return order_[std::size_t(row)];
}

int QueryModel::modelRow(int dataRow) const {
    if (position_.empty() || dataRow < 0 || dataRow >= int(position_.size())) return dataRow;
    return position_[std::size_t(dataRow)];
}

std::vector<int> QueryModel::dataRows() const {
    std::vector<int> rows(std::size_t(std::max(rowCount_, 0)));
    for (int r = 0; r < rowCount_; ++r)
        rows[std::size_t(r)] = dataRow(r);
    return rows;
}

void QueryModel::clearOrder() {
    order_.clear();
    position_.clear();
    sortKeys_.clear();
}

// order_ must hold each number from 0 to its size less one exactly once, as its entries index
// position_ unchecked. {2, 0, 1} gives positions {1, 2, 0}.
void QueryModel::rebuildPositions() {
    position_.assign(order_.size(), -1);
    for (std::size_t r = 0; r < order_.size(); ++r)
        position_[std::size_t(order_[r])] = int(r);
}

// With order_ {2, 0, 1}, a row inserted at dataset row 1 goes to model row 2, where the old record
// 1 shows. Entries from 1 up are raised to {3, 0, 2} and the result is {3, 0, 1, 2}.
int QueryModel::orderInsert(int dataRow) {
    if (order_.empty()) return dataRow;
    // The new row shows just above the record that now follows it in the dataset (the one
    // that was current), or last when it was added at the end.
    const int following = dataRow < int(order_.size()) ? modelRow(dataRow) : int(order_.size());
    for (int& d : order_)
        if (d >= dataRow) ++d;
    order_.insert(order_.begin() + following, dataRow);
    rebuildPositions();
    return following;
}

// Taking model row 1 out of {2, 0, 1} removes dataset row 0, and the higher numbers drop by one to
// {1, 0}.
int QueryModel::orderRemove(int row) {
    if (order_.empty() || row < 0 || row >= int(order_.size())) return row;
    const int gone = order_[std::size_t(row)];
    order_.erase(order_.begin() + row);
    for (int& d : order_)
        if (d > gone) --d;
    rebuildPositions();
    // Drops the sort keys along with the last row, so rows that arrive later are not sorted by
    // them.
    if (order_.empty()) clearOrder();
    return row;
}

} // namespace platform
