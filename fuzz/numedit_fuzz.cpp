// The numeric edit's reading of its text: any text gives a finite number, never a negative
// zero, whose sign is the text's leading minus.
#include "FuzzInput.h"

#include "framework/NumEdit.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::text(data, size);
    for (QChar separator : {QLatin1Char(','), QLatin1Char('.')}) {
        const double value = TNumEdit::parseNumber(text, separator);
        fuzz::require(std::isfinite(value), "a finite number", text);
        fuzz::require(!(value == 0 && std::signbit(value)), "no negative zero", text);
        if (value < 0) fuzz::require(text.startsWith(QLatin1Char('-')), "negative only after a minus", text);
    }
    return 0;
}
