/*
 * Supplies what the Oracle translator needs to know about PostgreSQL: a fixed table of spellings,
 * and a catalog read from the connected database. PostgresConnection passes both to
 * oracle::translate and keeps the catalog until refreshCatalog drops it. After DDL the catalog
 * must therefore be read again, or translations go on using the old names.
 */
#include "PostgresDialect.h"

#include "PostgresResult.h"

#include <libpq-fe.h>

namespace dbaccess::postgres {

// Built on the first call and then shared, so the reference stays valid.
const oracle::DialectTarget& postgresTarget() {
    // The designators must stay in the order in which DialectTarget declares its members.
    static const oracle::DialectTarget target{
        .schemaSeparator = QStringLiteral("."),
        .parameterMark = u'$',
        .datesAsDayCounts = false,
        .concatArgument = QStringLiteral("ORA_TEXT"),
        .swapQuotedNameCase = true,
        .sessionSchema = QStringLiteral("PG_TEMP"),
        .nameFromSubqueries = true,
        .rowId = QStringLiteral("CTID"),
        .likeWithoutEscape = true,
        .typeNames = {{QStringLiteral("NUMBER"), QStringLiteral("NUMERIC")},
                      {QStringLiteral("VARCHAR2"), QStringLiteral("VARCHAR")},
                      {QStringLiteral("NVARCHAR2"), QStringLiteral("VARCHAR")},
                      {QStringLiteral("DATE"), QStringLiteral("TIMESTAMP(0)")},
                      {QStringLiteral("BLOB"), QStringLiteral("BYTEA")},
                      {QStringLiteral("CLOB"), QStringLiteral("TEXT")}},
        .functionNames = {{QStringLiteral("GREATEST"), QStringLiteral("ORA_GREATEST")},
                          {QStringLiteral("LEAST"), QStringLiteral("ORA_LEAST")},
                          {QStringLiteral("TRIM"), QStringLiteral("ORA_TRIM")}},
        .decimalComparisons = false,
    };
    return target;
}

namespace {

// The result is a set, so repeated values collapse and row order is lost.
QSet<QString> firstColumn(pg_conn* conn, const char* sql) {
    const Result result = exec(conn, QString::fromUtf8(sql));
    QSet<QString> values;
    for (int row = 0; row < result.rows(); ++row)
        values.insert(result.text(row, 0));
    return values;
}

} // namespace

oracle::Catalog readCatalog(pg_conn* conn) {
    oracle::Catalog catalog;
    catalog.schemas = firstColumn(conn, "SELECT upper(nspname) FROM pg_namespace "
                                        "WHERE nspname !~ '^pg_' AND nspname <> 'information_schema'");
    // These are bare column names, without their table. A column of a domain such as ora.date
    // counts by the domain's base type. Temporary schemas are not excluded, so the session's own
    // tables must exist before this runs for their date columns to be found.
    catalog.dateColumns =
        firstColumn(conn, "SELECT DISTINCT upper(a.attname) FROM pg_attribute a "
                          "JOIN pg_class c ON c.oid = a.attrelid JOIN pg_namespace n ON n.oid = c.relnamespace "
                          "JOIN pg_type t ON t.oid = a.atttypid "
                          "WHERE a.attnum > 0 AND NOT a.attisdropped "
                          "AND (CASE t.typtype WHEN 'd' THEN t.typbasetype ELSE t.oid END) IN (1082, 1114, 1184) "
                          "AND n.nspname NOT IN ('pg_catalog', 'information_schema')");
    // A database without the module's functions (schema ora) has no session objects either.
    if (!firstColumn(conn, "SELECT 1 WHERE to_regclass('ora.session_object') IS NOT NULL").isEmpty())
        catalog.sessionObjects =
            firstColumn(conn, "SELECT upper(schema_name || '.' || object_name) FROM ora.session_object");
    return catalog;
}

} // namespace dbaccess::postgres
