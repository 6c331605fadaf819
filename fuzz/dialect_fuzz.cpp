// Tokenizer and dialect translation: any text is either refused with a DatabaseError or
// becomes statements each of which SQLite reads whole as exactly one statement (nothing
// can ride along after it); the translation for the server never fails differently; and
// the tokens always cover the text without gaps or overlaps.
#include "FuzzInput.h"

#include "host/db/HostDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/oracle/OracleTokenizer.h"
#include "platform/db/postgres/PostgresDialect.h"
#include "platform/db/sqlite/SqliteConnection.h"
#include "platform/db/sqlite/SqliteDialect.h"

#include <sqlite3.h>

namespace {

dbaccess::sqlite::SqliteConnection& hostDatabase() {
    static auto connection = [] {
        auto c = dbaccess::sqlite::SqliteConnection::open(QStringLiteral(":memory:"));
        hostdb::installSchema(*c);
        return c;
    }();
    return *connection;
}

bool onlyCommentsOrSemicolons(const char* tail) {
    QString rest = QString::fromUtf8(tail);
    rest.remove(QLatin1Char(';'));
    return dbaccess::oracle::isOnlyComments(rest);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString sql = fuzz::text(data, size);

    qsizetype covered = 0;
    for (const auto& token : dbaccess::oracle::tokenize(sql)) {
        fuzz::require(token.position == covered && !token.text.isEmpty(), "tokens cover the text in order", sql);
        covered += token.text.size();
    }
    fuzz::require(covered == sql.size(), "tokens cover the whole text", sql);

    auto& db = hostDatabase();
    dbaccess::oracle::Translation translation;
    try {
        translation = dbaccess::sqlite::translate(sql, db.catalog());
    } catch (const dbaccess::DatabaseError&) {
        return 0; // refused
    }
    auto* handle = static_cast<sqlite3*>(db.nativeHandle());
    for (const QString& statement : translation.statements) {
        const QByteArray utf8 = statement.toUtf8();
        sqlite3_stmt* prepared = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v2(handle, utf8.constData(), int(utf8.size()), &prepared, &tail);
        sqlite3_finalize(prepared);
        if (rc != SQLITE_OK) continue; // SQLite refuses it: nothing runs
        fuzz::require(tail && onlyCommentsOrSemicolons(tail), "one statement, read whole",
                      sql + QStringLiteral("\n=> ") + statement);
    }
    try {
        dbaccess::oracle::translate(sql, db.catalog(), dbaccess::postgres::postgresTarget());
    } catch (const dbaccess::DatabaseError&) {
    }
    return 0;
}
