#pragma once
// The commands of lotes-db. Each takes the arguments after its name and returns the
// process's exit code; messages go to standard error.
#include <QString>
#include <QStringList>

namespace lotesdb {

inline constexpr int exitFailure = 1; // the database or the file refused
inline constexpr int exitUsage = 2;   // the command line is wrong

int runCreate(const QStringList& args);
int runSql(const QStringList& args);

// Writes "lotes-db: message" and a line break to standard error.
void complain(const QString& message);

} // namespace lotesdb
