#pragma once
// Statements rewritten at run time carry two comment lines as anchors: the search owns the
// lines from the WHERE marker up to the ORDER BY marker, the sorting owns the lines from
// the ORDER BY marker to the end.
#include <QString>
#include <QStringList>

namespace lookup {

inline QString whereMarker() {
    return QStringLiteral("/* Clausula WHERE */");
}
inline QString orderByMarker() {
    return QStringLiteral("/* Clausula ORDER BY */");
}

// The last line that holds the marker as a substring; 0 when none does.
int markerLine(const QStringList& lines, const QString& marker);

// Replaces the lines from the WHERE marker up to the ORDER BY marker by the marker and
// one condition line, so a new search never adds to an earlier one.
void replaceWhereClause(QStringList& lines, const QString& condition);

// Replaces the lines from the ORDER BY marker to the end by the marker and one line.
void replaceOrderByClause(QStringList& lines, const QString& orderBy);

} // namespace lookup
