#pragma once
// A grid table view whose columns sit under bands: a row of band captions above the
// column titles, each band spanning the visible columns assigned to it, kept in step with
// column resizes and horizontal scrolling.
#include "platform/grid/GridTableView.h"

namespace platform {

class GridBandHeader;

struct GridBand {
    QString caption;
    bool visible = true;
};

class GridBandedTableView : public GridTableView {
    Q_OBJECT
public:
    explicit GridBandedTableView(QWidget* parent = nullptr);

    int addBand(const GridBand& band);
    int bandCount() const { return int(bands_.size()); }
    const GridBand& band(int index) const { return bands_.at(std::size_t(index)); }
    // Where a band's caption is drawn, in the band header's coordinates (empty when the
    // band has no visible column).
    QRect bandRect(int index) const;
    QWidget* bandHeader() const;

private:
    friend class GridBandHeader;
    std::vector<GridBand> bands_;
    GridBandHeader* header_;
};

} // namespace platform
