/*
 * Recasts two engines' function-call errors as ORA- messages by matching the message text against
 * fixed patterns and putting the captured name, in capitals, into a new sentence. Both functions
 * are plain text conversions that keep no state beyond their compiled patterns, and a message that
 * fits no pattern is returned unchanged.
 */
#include "OracleErrors.h"

#include <QRegularExpression>

namespace dbaccess::oracle {

QString sqliteFunctionError(const QString& message) {
    // The anchors make the pattern cover the whole message, so a longer text that merely quotes
    // this phrase passes through. Being static, the pattern is compiled once, on first use. "no
    // such function: foo" gives ORA-00904: "FOO": invalid identifier.
    static const QRegularExpression missing(QStringLiteral("^no such function: (\\S+)$"));
    static const QRegularExpression arguments(QStringLiteral("^wrong number of arguments to function (\\w+)\\(\\)$"));
    if (const QRegularExpressionMatch m = missing.match(message); m.hasMatch())
        return QStringLiteral("ORA-00904: \"%1\": invalid identifier").arg(m.captured(1).toUpper());
    if (const QRegularExpressionMatch m = arguments.match(message); m.hasMatch())
        return QStringLiteral("ORA-00909: invalid number of arguments for %1").arg(m.captured(1).toUpper());
    return message;
}

QString postgresFunctionError(const QString& message, const QString& sqlState) {
    // The state is tested before the text because the pattern below has no anchors and could also
    // match another error that mentions a function with its parentheses.
    if (sqlState != QLatin1String("42883") && sqlState != QLatin1String("42725")) return message;
    // A schema prefix is matched but not captured: "function ora.lpad(text, text) does not exist"
    // yields lpad and "text, text", and so "LPAD takes no (text, text)".
    static const QRegularExpression call(QStringLiteral("function (?:\\w+\\.)?(\\w+)\\(([^)]*)\\)"));
    const QRegularExpressionMatch m = call.match(message);
    if (!m.hasMatch()) return message; // an operator: the server's words say which
    // Both values go in through one arg call, so a % inside the captured argument list is not
    // taken for a place marker.
    return QStringLiteral("ORA-00932: inconsistent datatypes: %1 takes no (%2)")
        .arg(m.captured(1).toUpper(), m.captured(2));
}

} // namespace dbaccess::oracle
