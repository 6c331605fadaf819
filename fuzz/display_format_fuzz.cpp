// Display formats: any format and any number (infinities and NaN included) give a text,
// in the Brazilian and in the English locale, of a length bounded by the format's.
#include "FuzzInput.h"

#include "platform/ui/DisplayFormat.h"

#include <QLocale>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    double value = 0;
    if (size >= sizeof value) {
        std::memcpy(&value, data, sizeof value);
        data += sizeof value;
        size -= sizeof value;
    }
    const QString format = fuzz::text(data, size);
    const platform::DisplayFormat parsed(format);
    for (const QLocale& locale : {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale(QLocale::English)}) {
        const QString shown = parsed.format(value, locale);
        // 309 integer digits, their separators, the decimals asked and the literal text.
        fuzz::require(shown.size() <= 500 + 2 * format.size(), "a bounded text", format);
    }
    return 0;
}
