#include "lookup/SearchPredicate.h"

namespace lookup {

namespace {

constexpr QChar escapeChar = QLatin1Char('\\');

// Escapes the LIKE wildcards of a typed text, and the escape character itself.
QString likeLiteral(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == escapeChar || c == QLatin1Char('%') || c == QLatin1Char('_')) escaped += escapeChar;
        escaped += c;
    }
    return escaped;
}

} // namespace

QString quotedIdentifier(const QString& name) {
    QString quoted = name;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString columnExpression(const QString& column, CaseOption option) {
    switch (option) {
    case CaseOption::Upper:
        return QStringLiteral("Upper(") + quotedIdentifier(column) + QLatin1Char(')');
    case CaseOption::Lower:
        return QStringLiteral("Lower(") + quotedIdentifier(column) + QLatin1Char(')');
    case CaseOption::Exact:
        break;
    }
    return quotedIdentifier(column);
}

QString caseValue(const QString& text, CaseOption option) {
    switch (option) {
    case CaseOption::Upper:
        return text.toUpper();
    case CaseOption::Lower:
        return text.toLower();
    case CaseOption::Exact:
        break;
    }
    return text;
}

TPredicado searchPredicate(const QString& operador, const QString& valor, const QString& parameter) {
    const QString value = valor.trimmed();
    const QString bound = QLatin1Char(':') + parameter;
    const QString like = QStringLiteral("LIKE ") + bound + QStringLiteral(" ESCAPE '\\'");
    const QString percent = QStringLiteral("%");
    if (operador == QStringLiteral("Contendo")) return {like, percent + likeLiteral(value) + percent};
    if (operador == QStringLiteral("Iniciado")) return {like, likeLiteral(value) + percent};
    if (operador == QStringLiteral("Finalizado")) return {like, percent + likeLiteral(value)};
    return {operador + QLatin1Char(' ') + bound, value};
}

} // namespace lookup
