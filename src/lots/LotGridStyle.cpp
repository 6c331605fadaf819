/*
 * Fills a new GridStyle on each call and returns it by value, so a caller can change its copy
 * without altering what the next caller gets.
 */
#include "lots/LotGridStyle.h"

namespace lots {

platform::GridStyle defaultGridStyle() {
    using platform::colorFromBgr;
    platform::GridStyle style;
    style.font = QFont(QStringLiteral("Verdana"));
    style.font.setPointSize(8);
    style.text = Qt::black;
    style.content = Qt::white;
    style.oddRow = Qt::white;
    style.evenRow = colorFromBgr(15593713);
    style.selection = colorFromBgr(6956042);
    style.selectionText = Qt::white;
    style.header = colorFromBgr(12377822);
    style.headerText = Qt::black;
    style.footer = colorFromBgr(13160660);
    style.footerText = Qt::black;
    return style;
}

} // namespace lots
