// The filter's value rules: a text value is always bound; a number or a date becomes a
// literal only in the one shape it may have (a signed decimal number, or TO_DATE of a
// valid date), so nothing typed can reach the statement's text as SQL.
#include "FuzzInput.h"

#include "framework/FilterValue.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/oracle/OracleTokenizer.h"

#include <QDate>
#include <QRegularExpression>

using dbaccess::Field;
using filter::FilterValue;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = fuzz::text(data, size);
    fuzz::require(filter::filterValue(Field::Class::Text, text).kind == FilterValue::Kind::Bind, "text is bound", text);

    for (Field::Class c : {Field::Class::Numeric, Field::Class::Other}) {
        const FilterValue number = filter::filterValue(c, text);
        if (number.kind != FilterValue::Kind::Literal) continue;
        static const QRegularExpression shape(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
        fuzz::require(shape.match(number.literal).hasMatch(), "a number literal is a number", text);
    }

    const FilterValue date = filter::filterValue(Field::Class::DateTime, text);
    if (date.kind == FilterValue::Kind::Literal) {
        static const QRegularExpression shape(
            QStringLiteral("^TO_DATE\\('([0-9]{2})(.)([0-9]{2})\\2([0-9]{4})', 'DD-MM-YYYY'\\)$"));
        const auto match = shape.match(date.literal);
        fuzz::require(match.hasMatch(), "a date literal is TO_DATE of a date", text + " => " + date.literal);
        fuzz::require(QDate(match.captured(4).toInt(), match.captured(3).toInt(), match.captured(1).toInt()).isValid(),
                      "the date exists", text);
        int strings = 0;
        for (const auto& token : dbaccess::oracle::tokenize(date.literal))
            strings += token.kind == dbaccess::oracle::Token::Kind::String;
        fuzz::require(strings == 2, "the date stays inside its quotes", text + " => " + date.literal);
    }
    return 0;
}
