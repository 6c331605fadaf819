#pragma once
// A file written whole or not at all. A regular or new file is written to a temporary
// file beside it, which replaces it only once every byte is written and flushed; any
// failure leaves the previous file (or none) in place. A device or pipe, which cannot be
// replaced, is written directly with every write checked.
#include <QString>

#include <memory>

class QFileDevice;
class QIODevice;

namespace report {

class OutputFile {
public:
    // Raises std::runtime_error when the file cannot be opened for writing. What the file
    // is ("PDF file") names it in the messages.
    OutputFile(const QString& fileName, const QString& what);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    QIODevice& device();
    // Makes the written bytes the file's content. Raises std::runtime_error with the
    // system's reason when a write, the flush or the replacement failed, or nothing was
    // written; the target is then left as it was.
    void commit();

private:
    [[noreturn]] void fail(const QString& reason) const;

    QString fileName_;
    QString what_;
    bool direct_ = false;
    std::unique_ptr<QFileDevice> file_;
};

} // namespace report
