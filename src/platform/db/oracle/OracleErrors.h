#pragma once
// An engine's refusal of a function call in Oracle's words, naming the function: a function
// the engine does not have, or none of its forms taking the arguments given. Any other
// message stays as the engine wrote it.
#include <QString>

namespace dbaccess::oracle {

// SQLite: "no such function: NAME", "wrong number of arguments to function NAME()".
QString sqliteFunctionError(const QString& message);
// PostgreSQL: SQLSTATE 42883 (no function of those arguments) or 42725 (more than one).
QString postgresFunctionError(const QString& message, const QString& sqlState);

} // namespace dbaccess::oracle
