// The parameter parser: names are non-empty, upper case and distinct, and a statement the
// dialect translates has exactly one engine parameter per name.
#include "FuzzInput.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/oracle/OracleTokenizer.h"
#include "platform/db/sqlite/SqliteDialect.h"

#include <QSet>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql = fuzz::text(data, size);
    const QStringList names = dbaccess::oracle::parameterNames(sql);
    QSet<QString> seen;
    for (const QString& name : names) {
        fuzz::require(!name.isEmpty(), "a parameter has a name", sql);
        fuzz::require(name == name.toUpper(), "names are upper case", sql);
        fuzz::require(!seen.contains(name), "names are distinct", sql);
        seen.insert(name);
    }
    static const dbaccess::oracle::Catalog catalog{{QStringLiteral("TARVO"), QStringLiteral("TARVO_PCP")}, {}, {}};
    try {
        const auto translation = dbaccess::sqlite::translate(sql, catalog);
        fuzz::require(translation.parameterCount == names.size(), "one engine parameter per name", sql);
    } catch (const dbaccess::DatabaseError&) {
    }
    return 0;
}
