/*
 * Opens the target through a QSaveFile, or through a plain QFile when it cannot be replaced. The
 * caller writes to device() and must then call commit(), which checks the result; without it a
 * QSaveFile discards what was written.
 */
#include "OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

namespace report {

OutputFile::OutputFile(const QString& fileName, const QString& what) : fileName_(fileName), what_(what) {
    const QFileInfo target(fileName);
    // A directory is left to QSaveFile, whose open() fails on it and so raises the error below.
    direct_ = target.exists() && !target.isFile() && !target.isDir();
    if (direct_)
        file_ = std::make_unique<QFile>(fileName);
    else
        file_ = std::make_unique<QSaveFile>(fileName);
    if (!file_->open(QIODevice::WriteOnly)) fail(file_->errorString());
}

OutputFile::~OutputFile() = default;

QIODevice& OutputFile::device() {
    return *file_;
}

void OutputFile::commit() {
    // After a failed write the buffered device names the system's reason only once flushed.
    const bool flushed = file_->flush();
    if (!flushed || file_->error() != QFileDevice::NoError) fail(file_->errorString());
    // Taken before the commit, which closes the file, to compare with the size found on disk
    // afterwards.
    const qint64 written = file_->pos();
    if (written <= 0) fail(QStringLiteral("nothing was written"));
    if (direct_) {
        file_->close();
        if (file_->error() != QFileDevice::NoError) fail(file_->errorString());
        return;
    }
    if (!static_cast<QSaveFile&>(*file_).commit()) fail(file_->errorString());
    if (QFileInfo(fileName_).size() != written)
        fail(QStringLiteral("the file holds %1 bytes instead of %2")
                 .arg(QFileInfo(fileName_).size())
                 .arg(written));
}

void OutputFile::fail(const QString& reason) const {
    throw std::runtime_error(
        QStringLiteral("Cannot write the %1 %2: %3").arg(what_, fileName_, reason).toStdString());
}

} // namespace report
