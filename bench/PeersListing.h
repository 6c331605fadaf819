#pragma once
// The peers bench's rows for the automatic listing and the grid export, 100,000 lots each: to
// PDF through the listing against a bare QPainter → QPdfWriter loop over a QSqlQuery; the
// listing's preview against Qt's print preview over the same laid-out pages; and to XLSX
// and CSV through the grid export against a Qt program writing the same rows from a
// QSqlQuery (libxlsxwriter in constant-memory mode, a QTextStream), on SQLite and on
// PostgreSQL. Each measure runs in a process of its own (the bench program started again
// with --one), so that its peak resident memory is its own; rounds are interleaved and the
// figures are medians.
#include <QString>
#include <string>

namespace peers {

// Where the rows are: the bench's SQLite file and its server database.
struct RowSources {
    QString sqliteFile;
    QString serverConninfo;
};

// True when the program was started for one measure (argv[1] is "--one").
bool isMeasureChild(int argc, char** argv);
// Runs that measure and prints its figures on one line for the parent; the exit code.
int runMeasureChild(int argc, char** argv);

// Runs every measure whose row contains only (all when empty) in rounds, each in a new
// process of program, and prints the table.
void printListingAndExportTable(const QString& program, const RowSources& sources, int rounds,
                                const std::string& only);

} // namespace peers
