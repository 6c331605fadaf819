/*
 * Keeps top_, the live panel and the scroll bar in step with the dataset's current row. Clicks,
 * arrow keys, the wheel and the scroll bar all end in moveToRow, which moves the dataset; sync
 * then works out the layout again from the dataset, as it also does on the data source's signals.
 * No row values are stored here, so paintEvent reads them through rowText at each repaint.
 */
#include "DbCtrlGrid.h"

#include "platform/db/Field.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

namespace platform {

using dbaccess::Query;

DbCtrlGrid::DbCtrlGrid(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("Panel"));
    panel_->setAutoFillBackground(true);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->setFocusPolicy(Qt::NoFocus);
    // Setting the range or value in sync emits valueChanged too; syncing_ tells those changes from
    // the user's, so that only the latter move the dataset.
    connect(scrollBar_, &QScrollBar::valueChanged, this, [this](int value) {
        if (!syncing_) Application::instance().guard([&] { moveToRow(value); });
    });
    updateSize();
    sync();
}

// The old connections go first, so a source set twice does not call sync twice and a replaced one
// no longer calls it. Null is allowed and leaves an empty grid with a disabled panel.
void DbCtrlGrid::setDataSource(dbaccess::DataSource* source) {
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    source_ = source;
    top_ = 0;
    if (source) {
        auto again = [this] { sync(); };
        connections_.push_back(connect(source, &dbaccess::DataSource::opened, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::closed, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::scrolled, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::stateChanged, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::dataChanged, this, again));
    }
    sync();
}

// At least one slot stays, which sync relies on to have a place for the current row.
void DbCtrlGrid::setRowCount(int rows) {
    rowCount_ = std::max(1, rows);
    updateSize();
    sync();
}

// The height must stay at 1 or more because mousePressEvent divides by it.
void DbCtrlGrid::setPanelSize(int width, int height) {
    panelSize_ = QSize(std::max(1, width), std::max(1, height));
    updateSize();
    sync();
}

// Geometry, font and palette are read from the control when painting, not copied here. A control
// destroyed later leaves a null entry that paintEvent skips.
void DbCtrlGrid::addControl(QWidget* control, const QString& fieldName) {
    controls_.push_back(Bound{control, fieldName});
    update();
}

// The height is a whole number of slots: 8 rows of 30 pixels give 240. The panel is not placed
// here, so callers follow with sync.
void DbCtrlGrid::updateSize() {
    const int barWidth = scrollBar_->sizeHint().width();
    setFixedSize(panelSize_.width() + barWidth, panelSize_.height() * rowCount_);
    scrollBar_->setGeometry(panelSize_.width(), 0, barWidth, panelSize_.height() * rowCount_);
}

QRect DbCtrlGrid::slotRect(int slot) const {
    return QRect(0, slot * panelSize_.height(), panelSize_.width(), panelSize_.height());
}

// Keeps the current row inside the visible slots and puts the live panel on its slot.
void DbCtrlGrid::sync() {
    const Query* q = source_ ? source_->dataSet() : nullptr;
    const int count = q ? q->viewRowCount() : 0;
    const int current = q ? std::max(0, q->viewCurrentRow()) : 0;
    // Scrolls no further than needed: with 8 slots and top_ 0, current row 10 gives top_ 3,
    // showing rows 3 to 10. The clamp then fills the slots after rows have gone: if 10 rows remain
    // and current is 9, a top_ of 12 first becomes 9, then 2, and the panel stands in slot 7.
    if (current < top_) top_ = current;
    if (current >= top_ + rowCount_) top_ = current - rowCount_ + 1;
    top_ = std::clamp(top_, 0, std::max(0, count - rowCount_));
    panel_->setGeometry(slotRect(current - top_));
    panel_->setEnabled(q && q->isActive());
    syncing_ = true;
    // The bar's value is the current row, not top_, so its range runs to the last row.
    scrollBar_->setRange(0, std::max(0, count - 1));
    scrollBar_->setPageStep(rowCount_);
    scrollBar_->setValue(current);
    syncing_ = false;
    update();
}

// Rows outside the view are ignored, so callers may pass -1 or the row count when stepping past an
// end. viewRow counts from 0 and moveTo from 1, hence the added 1. Callers wrap this in guard,
// since moving can post a row and fail.
void DbCtrlGrid::moveToRow(int viewRow) {
    Query* q = source_ ? source_->dataSet() : nullptr;
    if (!q || !q->isActive() || viewRow < 0 || viewRow >= q->viewRowCount()) return;
    if (viewRow == q->viewCurrentRow()) return;
    // The row being inserted is posted first; it keeps its place, so viewRow stays valid.
    q->moveTo(viewRow + 1);
    sync();
}

// A date-time field shows its date alone, in the short format of the settings; a null value or an
// unknown field gives an empty text.
QString DbCtrlGrid::rowText(int viewRow, const QString& fieldName) const {
    const Query* q = source_ ? source_->dataSet() : nullptr;
    if (!q || !q->isActive() || viewRow < 0 || viewRow >= q->viewRowCount()) return QString();
    const dbaccess::Field* f = q->findField(fieldName);
    if (!f) return QString();
    const dbaccess::Variant v = q->viewValue(viewRow, f->index());
    if (v.isNull()) return QString();
    if (f->fieldClass() == dbaccess::Field::Class::DateTime)
        return dbaccess::formatSettings().locale.toString(v.toDateTime().toQDateTime().date(),
                                                          dbaccess::formatSettings().shortDateFormat);
    return v.toText().trimmed();
}

void DbCtrlGrid::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const Query* q = source_ ? source_->dataSet() : nullptr;
    const int count = q ? q->viewRowCount() : 0;
    const int current = q ? q->viewCurrentRow() : -1;
    for (int slot = 0; slot < rowCount_; ++slot) {
        const int row = top_ + slot;
        const QRect area = slotRect(slot);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(area.bottomLeft(), area.bottomRight());
        // The panel covers the current row's slot with the real controls, and slots past the last
        // row keep just their bottom line.
        if (row >= count || row == current) continue;
        for (const Bound& b : controls_) {
            if (!b.control) continue;
            // The control's geometry is relative to the panel, so the slot's corner is added: a
            // control at (10, 5) is painted at (10, 65) in slot 2 when slots are 30 high.
            const QRect box = b.control->geometry().translated(area.topLeft());
            painter.setPen(palette().color(QPalette::Mid));
            painter.setBrush(palette().base());
            // A one-pixel outline reaches one pixel past the rectangle's width and height, so both
            // are reduced to stay within the control's box.
            painter.drawRect(box.adjusted(0, 0, -1, -1));
            painter.setFont(b.control->font());
            painter.setPen(b.control->palette().color(QPalette::Text));
            painter.drawText(box.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                             rowText(row, b.fieldName));
        }
    }
}

void DbCtrlGrid::mousePressEvent(QMouseEvent* event) {
    // Whole slots above the click: y 65 with a height of 30 is slot 2. A slot without a row is
    // turned down by moveToRow.
    const int slot = int(event->position().y()) / panelSize_.height();
    Application::instance().guard([&] { moveToRow(top_ + slot); });
    QWidget::mousePressEvent(event);
}

void DbCtrlGrid::keyPressEvent(QKeyEvent* event) {
    Query* q = source_ ? source_->dataSet() : nullptr;
    if (q && (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        Application::instance().guard([&] { moveToRow(q->viewCurrentRow() + step); });
        // The arrows are consumed even at the first or last row, so they do not reach the parent
        // widget there.
        return;
    }
    QWidget::keyPressEvent(event);
}

void DbCtrlGrid::wheelEvent(QWheelEvent* event) {
    Query* q = source_ ? source_->dataSet() : nullptr;
    if (q && event->angleDelta().y() != 0) {
        const int step = event->angleDelta().y() > 0 ? -1 : 1;
        Application::instance().guard([&] { moveToRow(q->viewCurrentRow() + step); });
    }
    // Accepted even when no row moves, so a surrounding scroll area does not scroll instead.
    event->accept();
}

} // namespace platform
