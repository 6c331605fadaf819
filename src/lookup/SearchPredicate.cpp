/*
 * Builds the two halves of one search condition as text: the column side, with its quoting and
 * case function, and the comparison side, with the parameter name and the text to bind. Letter
 * case is handled on each half separately, so columnExpression and caseValue need the same
 * CaseOption for a match.
 */
#include "lookup/SearchPredicate.h"

namespace lookup {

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

// With "Contendo", " boi " and the parameter "valor" the result is "LIKE :valor" and the text
// "%boi%"; with ">=" it is ">= :valor" and "boi". An empty value under "Contendo" binds "%%".
TPredicado searchPredicate(const QString& operador, const QString& valor, const QString& parameter) {
    const QString value = valor.trimmed();
    const QString bound = QLatin1Char(':') + parameter;
    // A typed "%" or "_" is a wildcard too ("picanha%resfriada"); the text stays a bound value.
    const QString like = QStringLiteral("LIKE ") + bound;
    const QString percent = QStringLiteral("%");
    if (operador == QStringLiteral("Contendo")) return {like, percent + value + percent};
    if (operador == QStringLiteral("Iniciado")) return {like, value + percent};
    if (operador == QStringLiteral("Finalizado")) return {like, percent + value};
    return {operador + QLatin1Char(' ') + bound, value};
}

} // namespace lookup
