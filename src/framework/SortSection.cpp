/*
 * Replaces the sort at the end of a query's SQL and runs the query again. The text is cut at a
 * marker comment, rebuilt with the markers a later sort will look for, and the parameter values
 * are carried over by name.
 */
#include "framework/SortSection.h"

#include "platform/db/Query.h"

#include <QStringList>
#include <vector>

namespace framework {

namespace {

QString whereMarker() {
    return QStringLiteral("/* Clausula WHERE */");
}
QString orderByMarker() {
    return QStringLiteral("/* Clausula ORDER BY */");
}

} // namespace

// A field named A"B gives ORDER BY "A""B".
QString orderByField(const QString& fieldName) {
    return QStringLiteral("ORDER BY \"") +
           QString(fieldName).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

void sortQuery(dbaccess::Query& query, const QString& orderLine, WhereMarkerRule rule) {
    QStringList lines = query.sql();
    const bool hasWhere = query.sqlText().contains(whereMarker());
    int found = -1;
    for (int i = int(lines.size()) - 1; i >= 1 && found < 0; --i) {
        if (lines[i].contains(orderByMarker())) found = i;
    }
    if (found >= 0) lines.erase(lines.begin() + found, lines.end());
    const bool addWhere = rule == WhereMarkerRule::WhenTextHasNone ? !hasWhere : found < 0;
    if (addWhere) lines << whereMarker();
    lines << orderByMarker() << orderLine;

    // A copy, taken before setSql resets the parameters; values whose name the new text lacks are
    // dropped.
    const std::vector<dbaccess::Param> held = query.params();
    query.close();
    query.setSql(lines);
    for (const dbaccess::Param& p : held) {
        if (!p.isAssigned()) continue;
        if (dbaccess::Param* again = query.findParam(p.name())) again->setValue(p.value());
    }
    query.open();
}

} // namespace framework
