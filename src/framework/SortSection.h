#pragma once
// The sort section of a screen's query text, rewritten by a title click: the lines from
// the last ORDER BY marker after the first line to the end give way to the marker and
// one ORDER BY line, and the query opens again with the parameter values it held (a new
// text resets them). Shared by the browse and the record screen, which differ only in
// when they add the WHERE marker.
#include <QString>

namespace dbaccess {
class Query;
}

namespace framework {

enum class WhereMarkerRule {
    WhenTextHasNone, // the browse screen: when the text holds no WHERE marker at all
    OnFirstSort,     // the record screen: when no ORDER BY marker was found
};

// "ORDER BY" and the field name between double quotes (inner ones doubled).
QString orderByField(const QString& fieldName);

void sortQuery(dbaccess::Query& query, const QString& orderLine, WhereMarkerRule rule);

} // namespace framework
