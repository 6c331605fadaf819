/*
 * Shows a query's rows in a table with a one-row footer table under it, and keeps the two in step.
 * Column descriptions live in columns_; syncColumns() carries them to the model, the table and the
 * footer. Clicks on titles go to sortByColumn(), while mouse, key, resize and tool-tip events pass
 * through eventFilter(), which leads to toggleCheck() and fitColumns(). The model's signals keep
 * the footer's sums: a sum holds one part per row in view order, so a small change adjusts the
 * total instead of adding up all rows. Ticking and custom drawing run inside the application's
 * guard.
 */
#include "GridTableView.h"

#include "platform/db/FormatSettings.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/grid/GridContextMenu.h"
#include "platform/grid/GridTable.h"
#include "platform/ui/Application.h"

#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace platform {

using dbaccess::Field;
using dbaccess::Query;
using dbaccess::Variant;

// The lowest byte is red: 0x800000 gives red 0, green 0, blue 128, a navy. Bits above the third
// byte are ignored.
QColor colorFromBgr(unsigned value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// The one row of footer texts.
class FooterModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 1; }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(texts.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.column() >= int(texts.size())) return {};
        if (role == Qt::DisplayRole) return texts[std::size_t(index.column())];
        if (role == Qt::TextAlignmentRole) return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    // A screen reader reads each total under its grid column's title (the row, under "Total").
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (role != Qt::DisplayRole) return {};
        if (orientation == Qt::Vertical) return QStringLiteral("Total");
        return titles ? titles->headerData(section, Qt::Horizontal, Qt::DisplayRole) : QVariant();
    }
    const QAbstractItemModel* titles = nullptr;
    void setTexts(std::vector<QString> t) {
        // A new number of columns needs a reset so the attached view rebuilds its sections; new
        // texts in the same columns need only a repaint.
        if (t.size() != texts.size()) {
            beginResetModel();
            texts = std::move(t);
            endResetModel();
        } else {
            texts = std::move(t);
            if (!texts.empty()) emit dataChanged(index(0, 0), index(0, int(texts.size()) - 1));
        }
    }
    std::vector<QString> texts;
};

// Paints a data cell with the colours of cellStyle: the background filled first, then the
// content in the chosen text colour.
class GridCellDelegate : public QStyledItemDelegate {
public:
    GridCellDelegate(GridTableView& view) : QStyledItemDelegate(&view), view_(view) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const CustomDrawCell cell = view_.cellStyle(index.row(), index.column());
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        painter->fillRect(opt.rect, cell.background);
        // Without these flags the style adds no selection or focus colours of its own over the
        // background filled above.
        opt.state &= ~QStyle::State_Selected;
        opt.state &= ~QStyle::State_HasFocus;
        opt.backgroundBrush = Qt::NoBrush;
        opt.palette.setColor(QPalette::Text, cell.textColor);
        opt.palette.setColor(QPalette::WindowText, cell.textColor);
        if (view_.column(index.column()).checkBox) {
            // The box stays white with a black mark whatever the row's colours, so a mark
            // on the selected (navy) row can be seen.
            opt.palette.setColor(QPalette::Base, Qt::white);
            opt.palette.setColor(QPalette::Text, Qt::black);
            opt.palette.setColor(QPalette::WindowText, Qt::black);
        }
        const QWidget* widget = opt.widget;
        QStyle* style = widget ? widget->style() : nullptr;
        if (style) style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        // The current cell of a grid with the focus is framed, so the keyboard's place in a
        // selected row shows (the row's colours are the cell's, not the style's focus mark).
        if (option.state & QStyle::State_HasFocus) {
            painter->save();
            painter->setPen(QPen(cell.textColor, 1, Qt::DotLine));
            painter->setBrush(Qt::NoBrush);
            // A 1-pixel pen draws one pixel beyond the rectangle's width and height, so a cell of
            // 100 by 20 gets a 98 by 18 frame, one pixel in from each edge.
            painter->drawRect(option.rect.adjusted(1, 1, -2, -2));
            painter->restore();
        }
    }

private:
    GridTableView& view_;
};

// Column titles that do not fit their column are cut at the end with an ellipsis (beside the
// sort mark when it shows), never clipped at both ends; the model gives the whole title as
// the tool tip.
class GridHeaderView : public QHeaderView {
public:
    explicit GridHeaderView(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}

protected:
    void initStyleOptionForIndex(QStyleOptionHeader* option, int logicalIndex) const override {
        QHeaderView::initStyleOptionForIndex(option, logicalIndex);
        // PM_HeaderMargin is one side's margin, so 4 makes 8 for both: a 100-pixel section leaves
        // 92, and with a 12-pixel sort mark 92 - (12 + 8) = 72.
        const int margin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, option, this);
        int room = sectionSize(logicalIndex) - margin;
        if (option->sortIndicator != QStyleOptionHeader::None)
            room -= style()->pixelMetric(QStyle::PM_HeaderMarkSize, option, this) + margin;
        const QFontMetrics metrics(font());
        if (room > 0 && metrics.horizontalAdvance(option->text) > room)
            option->text = metrics.elidedText(option->text, Qt::ElideRight, room);
    }
};

// The widgets and models are children of this widget and go with it. The context menu comes last
// because it is handed the grid itself, by then fully set up.
GridTableView::GridTableView(QWidget* parent)
    : QWidget(parent), model_(new QueryModel(this)), table_(new GridTable(this)),
      footer_(new GridTable(this)), layout_(new QVBoxLayout(this)), footerSpacer_(new QWidget(this)),
      footerModel_(new FooterModel(this)) {
    QVBoxLayout* layout = layout_;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(table_);
    auto* footerRow = new QHBoxLayout;
    footerRow->setContentsMargins(0, 0, 0, 0);
    footerRow->setSpacing(0);
    footerRow->addWidget(footer_);
    footerRow->addWidget(footerSpacer_);
    layout->addLayout(footerRow);
    footerSpacer_->setFixedWidth(0);

    table_->setObjectName(QStringLiteral("table"));
    // Setting a header deletes the one before it, so settings made earlier on the old header would
    // be lost.
    table_->setHorizontalHeader(new GridHeaderView(table_));
    table_->setModel(model_);
    model_->followCurrent(table_);
    table_->setItemDelegate(new GridCellDelegate(*this));
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(table_->fontMetrics().height() + 4);
    table_->horizontalHeader()->setSectionsClickable(true);
    table_->horizontalHeader()->setHighlightSections(false);
    // Mouse, resize and tool-tip events arrive at the viewport, keys at the table itself, so both
    // are watched.
    table_->viewport()->installEventFilter(this);
    table_->installEventFilter(this);

    footer_->setObjectName(QStringLiteral("footer"));
    // The same word in each of the screens' languages.
    footer_->setAccessibleName(QStringLiteral("Total"));
    footerModel_->titles = model_;
    footer_->setModel(footerModel_);
    footer_->horizontalHeader()->hide();
    footer_->verticalHeader()->hide();
    footer_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    footer_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    footer_->setSelectionMode(QAbstractItemView::NoSelection);
    footer_->setFocusPolicy(Qt::NoFocus);
    footer_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    footer_->verticalHeader()->setDefaultSectionSize(table_->verticalHeader()->defaultSectionSize());
    footer_->setFixedHeight(footer_->verticalHeader()->defaultSectionSize() + 2 * footer_->frameWidth());
    footer_->hide();

    connect(table_->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        emit columnHeaderClick(section);
        const bool descending = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
        Application::instance().guard([&] { sortByColumn(section, descending); });
    });
    connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) {
                // Also runs for widths set by fitColumns() and giveWayTo(), so the footer's
                // columns stay under the table's.
                footer_->setColumnWidth(section, size);
                // Hiding a column reports it as resized to 0: only a shown column gets its way.
                if (autoWidth_ && !fitting_ && size > 0 && std::size_t(section) < columns_.size() &&
                    columns_[std::size_t(section)].visible && !table_->isColumnHidden(section))
                    giveWayTo(section, size);
            });
    connect(table_->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { footer_->horizontalScrollBar()->setValue(value); });
    connect(table_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { syncFooterGeometry(); });

    connect(model_, &QueryModel::rowValuesChanged, this,
            [this](int first, int last) { footerRowsChanged(first, last); });
    connect(model_, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { footerRowsInserted(first, last); });
    connect(model_, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { footerRowsRemoved(first, last); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { recomputeFooter(); });
    // A new order leaves the sums equal, but the parts are stored by view row and would belong to
    // the wrong rows.
    connect(model_, &QAbstractItemModel::layoutChanged, this, [this] { recomputeFooter(); });
    setGridStyle(style_);
    setEditable(true);
    contextMenu_ = new GridContextMenu(*this);
}

GridTableView::~GridTableView() = default;

void GridTableView::insertAboveTable(QWidget* widget) {
    layout_->insertWidget(layout_->indexOf(table_), widget);
}

void GridTableView::setDataSource(dbaccess::DataSource* source) {
    model_->setDataSource(source);
    // The earlier source would otherwise go on sorting this view whenever it opens; a null source
    // leaves no connection.
    if (sortConnection_) disconnect(sortConnection_);
    // A new search keeps the order the user chose by a title.
    if (source)
        sortConnection_ = connect(source, &dbaccess::DataSource::opened, this, [this] {
            for (std::size_t i = 0; i < columns_.size(); ++i)
                if (columns_[i].sortOrder != GridSortOrder::None)
                    Application::instance().guard(
                        [&] { sortRows(int(i), columns_[i].sortOrder == GridSortOrder::Descending); });
        });
    syncColumns();
}

// A plain click on an ascending column gives descending and on any other ascending; with
// descending asked for it stays descending however often it is clicked. The title's mark changes
// after sortRows() has accepted, so it does not show an order the rows lack.
void GridTableView::sortByColumn(int column, bool descending) {
    if (column < 0 || column >= int(columns_.size())) return;
    // A second click on the sorted column turns the order round.
    if (!descending) descending = columns_[std::size_t(column)].sortOrder == GridSortOrder::Ascending;
    if (sortRows(column, descending))
        setSortOrder(column, descending ? GridSortOrder::Descending : GridSortOrder::Ascending);
}

// Returns false and changes nothing without an open data set, without a field behind the column,
// or unless the data set is browsing. The model is given the field's number in the data set, which
// may differ from the grid's column number.
bool GridTableView::sortRows(int column, bool descending) {
    Query* q = model_->dataSet();
    const Field* f = model_->fieldOfColumn(column);
    // A row being edited keeps its place until it is posted.
    if (!q || !f || !q->isActive() || q->state() != Query::State::Browse) return false;
    // The view's order only: the data set keeps its statement's order for every other reader.
    model_->sortRows({{f->index(), descending}});
    return true;
}

int GridTableView::addColumn(const GridColumn& column) {
    columns_.push_back(column);
    syncColumns();
    return int(columns_.size()) - 1;
}

void GridTableView::setColumn(int index, const GridColumn& column) {
    columns_.at(std::size_t(index)) = column;
    syncColumns();
}

int GridTableView::columnByName(const QString& name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
}

int GridTableView::columnByField(const QString& fieldName) const {
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (columns_[i].fieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return int(i);
    }
    return -1;
}

// Rebuilds all that depends on columns_, so call it after each change to the list. It blanks the
// footer first and fills it again at the end.
void GridTableView::syncColumns() {
    std::vector<QueryModel::Column> modelColumns;
    for (const GridColumn& c : columns_) {
        QueryModel::Column m;
        m.fieldName = c.fieldName;
        m.caption = c.caption;
        m.spokenCaption = c.spokenCaption;
        m.readOnly = c.readOnly;
        m.checkBox = c.checkBox;
        m.checkedValue = c.checkedValue;
        m.uncheckedValue = c.uncheckedValue;
        modelColumns.push_back(m);
    }
    if (!columns_.empty()) model_->setColumns(modelColumns);
    std::vector<QString> texts(columns_.size());
    // The footer needs its columns before they can be hidden and sized in the loop below.
    footerModel_->setTexts(texts);
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        const int c = int(i);
        table_->setColumnHidden(c, !columns_[i].visible);
        footer_->setColumnHidden(c, !columns_[i].visible);
        // With automatic widths the stored width is a proportion, not pixels, and fitColumns()
        // turns it into a width.
        if (!autoWidth_) table_->setColumnWidth(c, columns_[i].width);
        footer_->setColumnWidth(c, table_->columnWidth(c));
    }
    fitColumns();
    recomputeFooter();
}

void GridTableView::setColumnAutoWidth(bool on) {
    autoWidth_ = on;
    // The user may drag a title's edge either way; fitted columns then give way.
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    table_->setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitColumns();
}

// Shares the viewport's width among the visible columns in proportion to their stored widths,
// which stay unchanged here, so repeated resizing piles up no rounding. Setting a width reports
// back through sectionResized; fitting_ keeps that from starting giveWayTo(). Before the viewport
// has a width nothing happens.
void GridTableView::fitColumns() {
    if (!autoWidth_ || fitting_) return;
    fitting_ = true;
    std::vector<int> shown;
    long total = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].visible) continue;
        shown.push_back(int(i));
        total += std::max(1, columns_[i].width);
    }
    const int available = table_->viewport()->width();
    if (!shown.empty() && available > 0) {
        int used = 0;
        for (std::size_t k = 0; k < shown.size(); ++k) {
            const int c = shown[k];
            // The last column takes what rounding left: three widths of 50 in 200 pixels give 66,
            // 66 and 68.
            const int w = k + 1 == shown.size()
                              ? available - used
                              : int(long(std::max(1, columns_[std::size_t(c)].width)) * available / total);
            table_->setColumnWidth(c, std::max(1, w));
            used += w;
        }
    }
    fitting_ = false;
}

// Runs when a shown column is resized, as by dragging: the other visible columns share what it
// leaves, in proportion to their present widths. With 400 pixels and columns of 100, 100 and 200,
// dragging the first to 150 leaves 250, so the others become 83 and 167.
void GridTableView::giveWayTo(int resized, int size) {
    fitting_ = true;
    const int available = table_->viewport()->width();
    std::vector<int> others;
    long othersTotal = 0;
    for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (!columns_[i].visible || int(i) == resized) continue;
        others.push_back(int(i));
        othersTotal += std::max(1, table_->columnWidth(int(i)));
    }
    // Each other column keeps at least a sliver, so none disappears under the dragged one.
    constexpr int narrowest = 16;
    // Reserves 16 pixels per other column: in 400 pixels with two others the dragged one stops at
    // 368.
    const int width = std::min(size, std::max(narrowest, available - narrowest * int(others.size())));
    const int rest = available - width;
    int used = 0;
    for (std::size_t k = 0; k < others.size(); ++k) {
        const int c = others[k];
        const int w = k + 1 == others.size()
                          ? rest - used
                          : int(long(std::max(1, table_->columnWidth(c))) * rest / std::max(1L, othersTotal));
        table_->setColumnWidth(c, std::max(1, w));
        footer_->setColumnWidth(c, std::max(1, w));
        used += w;
    }
    table_->setColumnWidth(resized, width);
    footer_->setColumnWidth(resized, width);
    // The new widths are the proportions from now on (a resize of the grid keeps them).
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].visible) columns_[i].width = std::max(1, table_->columnWidth(int(i)));
    fitting_ = false;
}

void GridTableView::setHeaderAlignment(Qt::Alignment alignment) {
    table_->horizontalHeader()->setDefaultAlignment(alignment);
}

void GridTableView::setEditable(bool on) {
    editable_ = on;
    // Cell editors are held back by the model and the triggers; a check box opens no editor, so
    // toggleCheck() looks at editable_ itself.
    model_->setReadOnly(!on);
    table_->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                               : QAbstractItemView::NoEditTriggers);
}

// Decides a cell's colours for the delegate, once per painted cell, so the custom drawing has to
// be quick. The selected row is the model's current one, not the table's selection.
CustomDrawCell GridTableView::cellStyle(int row, int column) const {
    CustomDrawCell cell;
    cell.row = row;
    cell.column = column;
    cell.selected = row >= 0 && row == model_->currentRow();
    cell.textColor = cell.selected ? style_.selectionText : style_.text;
    // Rows count from 0 here and from 1 in the style's names, so row 0 has the odd colour.
    cell.background = cell.selected ? style_.selection : (row % 2 == 0 ? style_.oddRow : style_.evenRow);
    if (customDraw_) {
        auto& self = const_cast<GridTableView&>(*this);
        Application::instance().guard([&] { customDraw_(self, cell); });
    }
    return cell;
}

void GridTableView::setGridStyle(const GridStyle& style) {
    style_ = style;
    table_->setFont(style.font);
    footer_->setFont(style.font);
    table_->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; "
                       "border: 1px solid gray; padding: 1px; }")
            .arg(style.header.name(), style.headerText.name()));
    QPalette footerPalette = footer_->palette();
    footerPalette.setColor(QPalette::Base, style.footer);
    footerPalette.setColor(QPalette::Text, style.footerText);
    footer_->setPalette(footerPalette);
    QPalette tablePalette = table_->palette();
    tablePalette.setColor(QPalette::Base, style.content);
    table_->setPalette(tablePalette);
    // A font 16 pixels high gives rows of 20; the footer adds its frame above and below, so with a
    // 1-pixel frame it is 22 high.
    const int rowHeight = QFontMetrics(style.font).height() + 4;
    table_->verticalHeader()->setDefaultSectionSize(rowHeight);
    footer_->verticalHeader()->setDefaultSectionSize(rowHeight);
    footer_->setFixedHeight(rowHeight + 2 * footer_->frameWidth());
}

void GridTableView::setFooterVisible(bool on) {
    footer_->setVisible(on);
    syncFooterGeometry();
}

bool GridTableView::footerVisible() const {
    // isHidden() tells what was asked for, while isVisible() would be false until the window
    // itself shows; GridSheet relies on the answer for its totals.
    return !footer_->isHidden();
}

// Sums or counts under the given column. The column may be added later: until then the summary is
// skipped, and syncColumns() works it out.
void GridTableView::addFooterSummary(int column, SummaryKind kind, const QString& displayFormat) {
    summaries_.push_back(Summary{column, kind, displayFormat, 0, {}, {}, {}});
    recomputeFooter();
}

void GridTableView::addFooterSummary(int column, SummaryKind kind, const QString& displayFormat,
                                     const QString& fieldName) {
    summaries_.push_back(Summary{column, kind, displayFormat, 0, fieldName, {}, {}});
    recomputeFooter();
}

// Adds with a running correction: what rounding drops from sum is gathered in error. For sum 1e16
// and x 1, t is still 1e16 and error gains 1. This matters because changed rows are taken out and
// put in again, which would let errors grow. The order of the operations is essential; simplified
// as algebra, the correction would be 0.
void GridTableView::Total::add(double x) {
    if (!std::isfinite(x)) {
        // An infinity or NaN can't be taken out again by adding its negative, so it is counted
        // instead of summed.
        ++nonFinite;
        return;
    }
    const double t = sum + x;
    error += std::abs(sum) >= std::abs(x) ? (sum - t) + x : (x - t) + sum;
    sum = t;
}

// Null tells summaryPart() to take the column's own value; that is the case when no field is named
// or the data set is not open.
const Field* GridTableView::summedField(const Summary& s) const {
    const Query* q = model_->dataSet();
    return s.fieldName.isEmpty() || q == nullptr || !q->isActive() ? nullptr : q->findField(s.fieldName);
}

// The row is a view row; a named field is read straight from the data set, so dataRow() first
// turns it into the data set's row. Nulls count as 0.
double GridTableView::summaryPart(const Summary& s, int row, const Field* summed) const {
    const Variant v =
        summed ? model_->dataSet()->viewValue(model_->dataRow(row), summed->index()) : model_->value(row, s.column);
    if (v.isNull()) return 0;
    try {
        return v.toReal();
    } catch (const std::exception&) {
        return 0; // a text that is not a number adds nothing
    }
}

// Works out the parts and totals from scratch, the fallback whenever the stored parts may not
// match the rows.
void GridTableView::recomputeFooter() {
    if (summaries_.empty()) return;
    const int rows = model_->rowCount();
    for (Summary& s : summaries_) {
        s.total = Total();
        s.parts.clear();
        if (s.column < 0 || s.column >= int(columns_.size())) continue;
        // A count needs no parts: showFooterTexts() takes the number of rows.
        if (s.kind == SummaryKind::Count) continue;
        const Field* summed = summedField(s);
        s.parts.resize(std::size_t(rows));
        for (int r = 0; r < rows; ++r) {
            const double part = summaryPart(s, r, summed);
            s.parts[std::size_t(r)] = part;
            s.total.add(part);
        }
    }
    showFooterTexts();
}

// False once a sum has met an infinity or NaN: taking the row out with add() would raise nonFinite
// again instead of lowering it, so the sums must be made anew.
bool GridTableView::footerFollowsRows() const {
    for (const Summary& s : summaries_) {
        if (s.kind == SummaryKind::Sum && s.column >= 0 && s.column < int(columns_.size()) &&
            s.total.nonFinite > 0)
            return false;
    }
    return true;
}

// Adjusts the sums for changed rows by the difference between the stored and the new part. Up to
// 16 rows are handled this way; from 17 on, as for rows 0 to 16, everything is summed again.
void GridTableView::footerRowsChanged(int first, int last) {
    if (summaries_.empty()) return;
    const int rows = model_->rowCount();
    // A change of many rows costs a pass over them anyway: sum them all again.
    if (first < 0 || last >= rows || last - first >= 16 || !footerFollowsRows()) {
        recomputeFooter();
        return;
    }
    for (Summary& s : summaries_) {
        if (s.kind != SummaryKind::Sum || s.column < 0 || s.column >= int(columns_.size())) continue;
        if (int(s.parts.size()) != rows) {
            recomputeFooter();
            return;
        }
        const Field* summed = summedField(s);
        for (int r = first; r <= last; ++r) {
            double& part = s.parts[std::size_t(r)];
            const double now = summaryPart(s, r, summed);
            if (now == part) continue;
            s.total.add(-part);
            s.total.add(now);
            part = now;
        }
    }
    showFooterTexts();
}

// The model already holds the new rows. They enter the parts as zeros, and footerRowsChanged()
// then puts in their values as if they had changed from 0.
void GridTableView::footerRowsInserted(int first, int last) {
    if (summaries_.empty()) return;
    const int added = last - first + 1;
    for (Summary& s : summaries_) {
        if (s.kind != SummaryKind::Sum || s.column < 0 || s.column >= int(columns_.size())) continue;
        if (int(s.parts.size()) + added != model_->rowCount() || first > int(s.parts.size())) {
            recomputeFooter();
            return;
        }
        s.parts.insert(s.parts.begin() + first, std::size_t(added), 0.0);
    }
    footerRowsChanged(first, last);
}

// The rows are gone from the model by now, so the values to take off come from the stored parts.
void GridTableView::footerRowsRemoved(int first, int last) {
    if (summaries_.empty()) return;
    if (!footerFollowsRows()) {
        recomputeFooter();
        return;
    }
    for (Summary& s : summaries_) {
        if (s.kind != SummaryKind::Sum || s.column < 0 || s.column >= int(columns_.size())) continue;
        // After removing rows 3 to 5 of 10 the model has 7, and 7 + 5 - 3 + 1 gives the 10 parts
        // expected.
        if (int(s.parts.size()) != model_->rowCount() + last - first + 1) {
            recomputeFooter();
            return;
        }
        for (int r = first; r <= last; ++r)
            s.total.add(-s.parts[std::size_t(r)]);
        s.parts.erase(s.parts.begin() + first, s.parts.begin() + last + 1);
    }
    showFooterTexts();
}

// Turns the totals into values and texts. The value kept in each summary is what footerValue()
// gives, so GridSheet exports the number behind the text. With an infinity or NaN among the parts
// their plain sum is taken, which yields the infinite or NaN result.
void GridTableView::showFooterTexts() {
    std::vector<QString> texts(columns_.size());
    const int rows = model_->rowCount();
    const QLocale& locale = dbaccess::formatSettings().locale;
    for (Summary& s : summaries_) {
        if (s.column < 0 || s.column >= int(columns_.size())) continue;
        if (s.kind == SummaryKind::Count)
            s.value = rows;
        else
            s.value = s.total.nonFinite > 0 ? std::accumulate(s.parts.begin(), s.parts.end(), 0.0)
                                            : s.total.value();
        texts[std::size_t(s.column)] = formatFloat(s.format, s.value, locale);
    }
    footerModel_->setTexts(std::move(texts));
}

QString GridTableView::footerText(int column) const {
    return column >= 0 && column < int(footerModel_->texts.size()) ? footerModel_->texts[std::size_t(column)]
                                                                   : QString();
}

double GridTableView::footerValue(int column) const {
    for (const Summary& s : summaries_) {
        if (s.column == column) return s.value;
    }
    return 0;
}

bool GridTableView::hasFooterSummary(int column) const {
    return std::any_of(summaries_.begin(), summaries_.end(),
                       [column](const Summary& s) { return s.column == column; });
}

QString GridTableView::footerFormat(int column) const {
    for (const Summary& s : summaries_) {
        if (s.column == column) return s.format;
    }
    return {};
}

// Lines the footer up with the table: the spacer takes the vertical scroll bar's width, so both
// viewports are equally wide and can scroll equally far.
void GridTableView::syncFooterGeometry() {
    const QScrollBar* bar = table_->verticalScrollBar();
    const bool barShown =
        table_->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && bar->maximum() > bar->minimum();
    footerSpacer_->setFixedWidth(barShown ? table_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0);
    for (int c = 0; c < int(columns_.size()); ++c)
        footer_->setColumnWidth(c, table_->columnWidth(c));
    footer_->horizontalScrollBar()->setValue(table_->horizontalScrollBar()->value());
}

int GridTableView::focusedColumn() const {
    return table_->currentIndex().isValid() ? table_->currentIndex().column() : -1;
}

void GridTableView::setFocusedColumn(int column) {
    const int row = model_->currentRow();
    if (row < 0 || column < 0 || column >= model_->columnCount()) return;
    table_->selectionModel()->setCurrentIndex(
        model_->index(row, column), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Changes the stored orders and the mark but sorts nothing itself. The stored order is applied
// when the data source next opens. At most one column keeps an order, so None clears all.
void GridTableView::setSortOrder(int column, GridSortOrder order) {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        columns_[i].sortOrder = int(i) == column ? order : GridSortOrder::None;
    QHeaderView* header = table_->horizontalHeader();
    header->setSortIndicatorShown(order != GridSortOrder::None);
    if (order != GridSortOrder::None)
        header->setSortIndicator(column, order == GridSortOrder::Ascending ? Qt::AscendingOrder
                                                                           : Qt::DescendingOrder);
}

// Flips a check box and posts the row at once. It does nothing for a column or field that is
// read-only, or a grid that is not editable.
void GridTableView::toggleCheck(int row, int column) {
    if (column < 0 || column >= int(columns_.size())) return;
    const GridColumn& c = columns_[std::size_t(column)];
    if (!c.checkBox || c.readOnly || !editable_) return;
    Query* q = model_->dataSet();
    Field* f = model_->fieldOfColumn(column);
    if (!q || !f || f->readOnly || row < 0 || row >= model_->rowCount()) return;
    Application::instance().guard([&] {
        // The field reads the data set's current row, so that has to be the clicked one before the
        // value is looked at.
        if (model_->currentRow() != row) model_->moveToRow(row);
        // Anything but the checked value counts as unmarked: with 1 and 0 as the two values, a
        // field holding 2 becomes 1.
        const Variant newValue(f->asString() == c.checkedValue ? c.uncheckedValue : c.checkedValue);
        // Remembers whether the edit is begun here: on failure such an edit is cancelled, while
        // one already under way keeps its other changes and gets back just this field's value.
        const bool startedEdit = q->state() == Query::State::Browse;
        if (startedEdit) q->edit();
        const Variant before = f->value();
        try {
            if (c.validate) c.validate(*this, column, newValue);
            // The validation may have cancelled the edit itself: then nothing is written.
            if (q->state() != Query::State::Edit && q->state() != Query::State::Insert) return;
            f->setValue(newValue);
            q->post();
        } catch (...) {
            if (q->state() == Query::State::Edit || q->state() == Query::State::Insert) {
                if (startedEdit)
                    q->cancel();
                else
                    f->setValue(before);
            }
            throw;
        }
    });
}

bool GridTableView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == table_->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            fitColumns();
            syncFooterGeometry();
            break;
        case QEvent::MouseButtonRelease: {
            auto* me = static_cast<QMouseEvent*>(event);
            const QModelIndex index = table_->indexAt(me->position().toPoint());
            if (me->button() == Qt::LeftButton && index.isValid() &&
                columns_.at(std::size_t(index.column())).checkBox) {
                toggleCheck(index.row(), index.column());
                return true;
            }
            break;
        }
        case QEvent::MouseButtonDblClick:
            emit dblClick();
            break;
        case QEvent::ToolTip: {
            // The whole value of a cell too narrow for it.
            auto* help = static_cast<QHelpEvent*>(event);
            const QModelIndex index = table_->indexAt(help->pos());
            const QString text =
                index.isValid() ? model_->displayText(index.row(), index.column()) : QString();
            const QRect cell = table_->visualRect(index);
            // Text 95 pixels wide in a 100-pixel cell gets a tip, since 95 + 6 is more than 100.
            // An empty spot has no text and hides the tip.
            if (!text.isEmpty() && QFontMetrics(table_->font()).horizontalAdvance(text) + 6 > cell.width())
                QToolTip::showText(help->globalPos(), text, table_->viewport(), cell);
            else
                QToolTip::hideText();
            return true;
        }
        default:
            break;
        }
    } else if (watched == table_ && event->type() == QEvent::KeyPress) {
        auto* ke = static_cast<QKeyEvent*>(event);
        const QModelIndex index = table_->currentIndex();
        if (ke->key() == Qt::Key_Space && ke->modifiers() == Qt::NoModifier && index.isValid()) {
            // Space marks the current cell's box, or the row's one visible box from any column.
            int box = -1;
            if (columns_.size() > std::size_t(index.column()) &&
                columns_[std::size_t(index.column())].checkBox) {
                box = index.column();
            } else {
                // -1 means no box yet and -2 several: boxes in columns 1, 4 and 6 take box from -1
                // to 1 and then to -2, where it stays.
                for (std::size_t c = 0; c < columns_.size(); ++c) {
                    if (!columns_[c].checkBox || !columns_[c].visible || table_->isColumnHidden(int(c)))
                        continue;
                    box = box == -1 ? int(c) : -2; // more than one: none is "the" box
                }
            }
            if (box >= 0) {
                toggleCheck(index.row(), box);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace platform
