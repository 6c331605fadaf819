#pragma once
// Printing without a screen: the module's printouts written to PDF files by the module
// code linked into the host, started and given the host's connection as the loaded
// module would be (start-up, DBSync), and released (LibExit) when done.
#include <QDate>
#include <QString>

class HostSession;

// The pending-samples printout of the lot for any production order and any product, as
// "&Pendências" previews it. Raises std::runtime_error with the reason when the lot does
// not exist or the file cannot be written; database errors as dbaccess::DatabaseError.
void printPendingSamples(HostSession& session, qint64 lotId, const QString& pdfFile);

// The lot list as the lot screen shows it when it opens (current company, today's lots,
// open and inconsistent), printed as the automatic listing of its grid. Raises
// std::runtime_error when the file cannot be written.
void printLotList(HostSession& session, const QString& pdfFile);

// The same lot list written to a spreadsheet, XLSX or CSV by the file's extension (see
// platform::exportGrid). Raises std::runtime_error when the file cannot be written.
void exportLotList(HostSession& session, const QString& file);

// The cold-room worklist of the company the lot screen selects when it opens, for the
// period from .. to, or for the period the screen opens with when both are null. Raises
// std::runtime_error when the file cannot be written.
void printWorklist(HostSession& session, const QDate& from, const QDate& to, const QString& pdfFile);
