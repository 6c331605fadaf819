/*
 * Draws band captions in a strip above the table. The strip holds no layout of its own: at each
 * paint it asks bandRect, which derives a band's extent from the table's present column positions,
 * so a resize or a scroll needs only a repaint.
 */
#include "GridBandedTableView.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

namespace platform {

// Created in the view's initializer list, after its GridTableView base, so the constructor can
// already ask table() for the title height.
class GridBandHeader : public QWidget {
public:
    explicit GridBandHeader(GridBandedTableView& view) : QWidget(&view), view_(view) {
        setFixedHeight(view.table()->horizontalHeader()->sizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const GridStyle& style = view_.gridStyle();
        for (int b = 0; b < view_.bandCount(); ++b) {
            const QRect r = view_.bandRect(b);
            // A hidden band, or one with no visible column, has an empty rectangle.
            if (r.isEmpty()) continue;
            painter.fillRect(r, style.header);
            painter.setPen(Qt::gray);
            painter.drawRect(r.adjusted(0, 0, -1, -1));
            painter.setPen(style.headerText);
            painter.drawText(r, Qt::AlignCenter, view_.band(b).caption);
        }
    }

private:
    GridBandedTableView& view_;
};

GridBandedTableView::GridBandedTableView(QWidget* parent)
    : GridTableView(parent), header_(new GridBandHeader(*this)) {
    insertAboveTable(header_);
    auto repaint = [this] { header_->update(); };
    connect(table()->horizontalHeader(), &QHeaderView::sectionResized, header_, repaint);
    connect(table()->horizontalScrollBar(), &QScrollBar::valueChanged, header_, repaint);
}

int GridBandedTableView::addBand(const GridBand& band) {
    bands_.push_back(band);
    header_->update();
    // The returned index is what a column's band field must hold to sit under this band.
    return int(bands_.size()) - 1;
}

// Defined here because the conversion to QWidget needs the full GridBandHeader class, which the
// header only declares.
QWidget* GridBandedTableView::bandHeader() const {
    return header_;
}

QRect GridBandedTableView::bandRect(int index) const {
    if (index < 0 || index >= bandCount() || !bands_[std::size_t(index)].visible) return {};
    const QTableView* t = table();
    // The band header starts where the table's viewport starts.
    const int offset = t->viewport()->mapTo(this, QPoint(0, 0)).x() - header_->x();
    int left = 0, right = -1;
    bool any = false;
    // Takes the leftmost start and rightmost end of the band's visible columns: starts 50 and 130
    // with widths 80 and 60 give left 50, right 190 and a width of 140. Anything between them is
    // covered too, so a band's columns should stand side by side. Positions follow the scrolling
    // and may be negative.
    for (int c = 0; c < columnCount(); ++c) {
        if (column(c).band != index || t->isColumnHidden(c)) continue;
        const int x = t->columnViewportPosition(c) + offset;
        const int w = t->columnWidth(c);
        if (!any || x < left) left = x;
        if (!any || x + w > right) right = x + w;
        any = true;
    }
    return any ? QRect(left, 0, right - left, header_->height()) : QRect();
}

} // namespace platform
