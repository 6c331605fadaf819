/*
 * Rewrites a statement's search condition and its ordering in place, finding each by its marker
 * line, so either can change without disturbing the other.
 */
#include "lookup/MarkerLines.h"

namespace lookup {

int markerLine(const QStringList& lines, const QString& marker) {
    for (int i = int(lines.size()) - 1; i >= 0; --i) {
        if (lines.at(i).contains(marker)) return i;
    }
    return 0;
}

void replaceWhereClause(QStringList& lines, const QString& condition) {
    const int w = markerLine(lines, whereMarker());
    const int o = markerLine(lines, orderByMarker());
    if (o > w) lines.remove(w, o - w);
    lines.insert(w, whereMarker());
    lines.insert(w + 1, condition);
}

void replaceOrderByClause(QStringList& lines, const QString& orderBy) {
    const int o = markerLine(lines, orderByMarker());
    lines.remove(o, lines.size() - o);
    lines.append(orderByMarker());
    lines.append(orderBy);
}

} // namespace lookup
