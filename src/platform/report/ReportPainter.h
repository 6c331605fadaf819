#pragma once
// Draws laid-out pages. One paint function serves the viewer, the printer and PDF: it
// maps millimetres to the painter's device at its logical resolution, so a transform set
// by the caller (the viewer's zoom) scales the page as a whole.
#include "ReportLayout.h"

#include <QString>

class QPainter;
class QPrinter;

namespace report {

class PageFile;

void paintPage(const Page& page, QPainter& painter);

// Writes every page to a PDF file, each with its own size and orientation. The file is
// replaced only once the whole document is written (see OutputFile). Raises
// std::runtime_error with the reason when it cannot be written; the target is then left
// as it was.
// Counts its pages to the thread's progress monitor; a cancel leaves the target as it was.
void writePdf(const Document& document, const QString& fileName);
// The same from pages kept in a page file.
void writePdf(const PageFile& pages, const QString& fileName);
// Lays the report out and writes it page by page: no page is kept once written.
void writePdf(Report& report, const QString& fileName);

// Prints pages fromPage..toPage (1-based; 0 and 0 for all) on the printer, which is set
// to full-page mode. Raises std::runtime_error when the printer cannot start.
void printDocument(const Document& document, QPrinter& printer, int fromPage = 0, int toPage = 0);
void printDocument(const PageFile& pages, QPrinter& printer, int fromPage = 0, int toPage = 0);

} // namespace report
