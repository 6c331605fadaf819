#pragma once
// Helpers shared by the fuzz targets: the input as text, split in parts, and a check that
// stops the run with a message when a property fails.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace fuzz {

// The bytes as UTF-8 (invalid sequences become replacement characters, NULs stay).
inline QString text(const std::uint8_t* data, std::size_t size) {
    return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The text split at a byte that rarely occurs in the corpus, for targets with several inputs.
inline QStringList parts(const std::uint8_t* data, std::size_t size, int count) {
    QStringList list = text(data, size).split(QChar(0x1F)); // unit separator
    while (list.size() < count)
        list << QString();
    return list;
}

inline void require(bool holds, const char* property, const QString& detail = {}) {
    if (holds) return;
    std::fprintf(stderr, "property failed: %s\n%s\n", property, detail.toUtf8().constData());
    std::abort();
}

} // namespace fuzz
