#pragma once
// Laid-out pages kept in a temporary file instead of memory, read back one at a time: a
// preview of thousands of pages holds one page (and the pictures, once each), whatever
// the page count. The file goes with the object.
#include "ReportLayout.h"

#include <QString>
#include <QtGlobal>
#include <cstdint>
#include <memory>
#include <vector>

class QTemporaryFile;

namespace report {

class PageFile {
public:
    // Raises std::runtime_error when no temporary file can be made.
    explicit PageFile(const QString& title);
    ~PageFile();
    PageFile(const PageFile&) = delete;
    PageFile& operator=(const PageFile&) = delete;

    // Lays the report out page by page into a new file (progress and cancel as
    // layoutReport).
    static std::unique_ptr<PageFile> layout(Report& report);

    // Adds the next page. Raises std::runtime_error when the file cannot take it.
    void append(const Page& page);

    QString title() const { return title_; }
    int pageCount() const { return int(offsets_.size()); }
    // Bytes the pages take in the file (compressed).
    qint64 fileSize() const;
    // The page at a 0-based index, read from the file; the reference holds until the next
    // call. Raises std::out_of_range for an index outside the pages and std::runtime_error
    // when the file cannot be read back.
    const Page& page(int index) const;

private:
    int tableOf(const std::shared_ptr<const std::vector<QFont>>& fonts);
    int imageOf(const QImage& image);

    QString title_;
    std::unique_ptr<QTemporaryFile> file_;
    std::vector<std::int64_t> offsets_; // where each page's record begins
    std::vector<std::shared_ptr<const std::vector<QFont>>> fontTables_;
    std::vector<QImage> images_; // each picture once, however many pages show it
    mutable Page current_;
    mutable int currentIndex_ = -1;
};

} // namespace report
