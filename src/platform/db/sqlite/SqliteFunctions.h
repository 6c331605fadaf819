#pragma once
// Oracle functions SQLite lacks, registered on one connection: NVL, NVL2, DECODE,
// RPAD, LPAD, SUBSTR (Oracle positions), INSTR, TO_DATE, TO_CHAR, TO_NUMBER, TRUNC,
// ROUND, UPPER/LOWER (full Unicode), TRIM family, LENGTH, ORA_CONCAT, ORA_SYSDATE,
// ORA_USER, ADD_MONTHS, LAST_DAY, GREATEST, LEAST, MOD, STANDARD_HASH,
// RAISE_APPLICATION_ERROR, and the session's implicit conversions ORA_DATE_TO_TEXT (a date
// as DD/MM/YYYY) and ORA_TEXT_TO_DATE (DD/MM/YYYY text as a date, ORA- errors otherwise).
// Pure functions are deterministic; ORA_SYSDATE and ORA_USER are not.
#include <QString>
#include <functional>

struct sqlite3;

namespace dbaccess::sqlite {

struct ConnectionState {
    QString user; // the database user as Oracle reports it: upper case
    // The clock behind SYSDATE (local wall-clock time); replaceable in tests.
    std::function<double()> sysdate;
};

// state must outlive the connection's use of the functions.
void registerOracleFunctions(sqlite3* db, ConnectionState* state);

} // namespace dbaccess::sqlite
