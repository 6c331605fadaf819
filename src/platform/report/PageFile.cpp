/*
 * Serialises pages one by one, compresses them and appends them to a temporary file, noting where
 * each record starts. page() cuts a record out between two offsets and rebuilds the page. Font
 * tables and pictures stay in memory and the records hold their indexes, so a record can be read
 * only with the object that wrote it.
 */
#include "PageFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QTemporaryFile>
#include <stdexcept>

namespace report {

namespace {

// Shared by append() and page(), which must also agree on the order and width of the fields.
constexpr auto kStreamVersion = QDataStream::Qt_6_4;

std::runtime_error fileError(const char* what, const QFileDevice& file) {
    return std::runtime_error(std::string(what) + ": " + file.errorString().toStdString());
}

} // namespace

PageFile::PageFile(const QString& title)
    : title_(title),
      file_(std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/pages-XXXXXX"))) {
    if (!file_->open()) throw fileError("Cannot make the temporary file of the report's pages", *file_);
}

PageFile::~PageFile() = default;

std::unique_ptr<PageFile> PageFile::layout(Report& report) {
    auto file = std::make_unique<PageFile>(report.title);
    layoutReport(report, [&file](Page&& page) { file->append(page); });
    return file;
}

int PageFile::tableOf(const std::shared_ptr<const std::vector<QFont>>& fonts) {
    for (std::size_t i = 0; i < fontTables_.size(); ++i)
        if (fontTables_[i] == fonts) return int(i);
    fontTables_.push_back(fonts);
    return int(fontTables_.size() - 1);
}

int PageFile::imageOf(const QImage& image) {
    for (std::size_t i = 0; i < images_.size(); ++i)
        if (images_[i].cacheKey() == image.cacheKey()) return int(i);
    images_.push_back(image);
    return int(images_.size() - 1);
}

void PageFile::append(const Page& page) {
    QByteArray record;
    {
        QDataStream out(&record, QIODevice::WriteOnly);
        out.setVersion(kStreamVersion);
        out << qint32(page.number) << page.sizeMm << qint32(page.orientation) << qint32(tableOf(page.fonts))
            << quint32(page.items.size());
        for (const DrawItem& item : page.items) {
            out << quint8(item.kind) << item.rect << item.text << qint32(item.font) << qint32(item.flags)
                << item.color << item.penWidthMm
                << qint32(item.kind == DrawItem::Kind::Image ? imageOf(item.image) : -1);
        }
    }
    // A page repeats the same few texts and positions: compressed it takes a fraction.
    const QByteArray packed = qCompress(record, 1);
    const qint64 at = file_->size();
    // The seek is needed because page() moves the file position. The offset is added last, so a
    // page that failed to be written is not counted.
    if (!file_->seek(at) || file_->write(packed) != packed.size() || !file_->flush())
        throw fileError("Cannot keep the report's page in its temporary file", *file_);
    offsets_.push_back(at);
}

qint64 PageFile::fileSize() const {
    return file_->size();
}

const Page& PageFile::page(int index) const {
    if (index < 0 || index >= pageCount()) throw std::out_of_range("No such page in the report");
    // Pages already written do not change, so the last one read can be returned without touching
    // the file.
    if (index == currentIndex_) return current_;
    const qint64 at = offsets_[std::size_t(index)];
    // With offsets 0, 900 and 1700 in a file of 2600 bytes, page 1 is the 800 bytes from 900 and
    // page 2, the last, runs to the file's end.
    const qint64 end =
        std::size_t(index + 1) < offsets_.size() ? offsets_[std::size_t(index + 1)] : file_->size();
    if (!file_->seek(at)) throw fileError("Cannot read the report's page back", *file_);
    const QByteArray packed = file_->read(end - at);
    if (packed.size() != end - at) throw fileError("Cannot read the report's page back", *file_);
    const QByteArray record = qUncompress(packed);
    QDataStream in(record);
    in.setVersion(kStreamVersion);
    Page page;
    qint32 number = 0, orientation = 0, table = 0;
    quint32 count = 0;
    in >> number >> page.sizeMm >> orientation >> table >> count;
    page.number = number;
    page.orientation = Orientation(orientation);
    page.fonts = fontTables_.at(std::size_t(table));
    page.items.resize(count);
    for (DrawItem& item : page.items) {
        quint8 kind = 0;
        qint32 font = 0, flags = 0, image = -1;
        in >> kind >> item.rect >> item.text >> font >> flags >> item.color >> item.penWidthMm >> image;
        item.kind = DrawItem::Kind(kind);
        item.font = font;
        item.flags = flags;
        if (image >= 0) item.image = images_.at(std::size_t(image));
    }
    if (in.status() != QDataStream::Ok) throw std::runtime_error("The report's page file is damaged");
    // Replaced only after the checks, so a failed read leaves the earlier page and its index
    // matching.
    current_ = std::move(page);
    currentIndex_ = index;
    return current_;
}

} // namespace report
