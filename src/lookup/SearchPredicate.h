#pragma once
// The pieces of a lookup search condition: a column written as a double-quoted identifier,
// the column expression for the case option, and the comparison for an operator. The
// typed value always travels as a bound parameter; under the LIKE operators a "%" or "_"
// the user typed is a wildcard as well, as the users of these dialogs expect.
#include <QString>

// A comparison to write after the column expression, with the value as a named parameter,
// and the text to bind to that parameter.
struct TPredicado {
    QString comparacao;
    QString valor;
};

namespace lookup {

// How the search treats letter case.
enum class CaseOption { Upper, Lower, Exact };

// name as a double-quoted identifier; a double quote inside it is doubled.
QString quotedIdentifier(const QString& name);

// The quoted column inside Upper or Lower, or bare for an exact search.
QString columnExpression(const QString& column, CaseOption option);

// The typed text converted for the case option.
QString caseValue(const QString& text, CaseOption option);

// The comparison for an operator of the list ("Iniciado", "Finalizado", "Contendo", "=",
// "<", "<=", ">", ">=", "<>") and the value, trimmed of blanks, bound as :parameter. Any
// other operator text is written as it is, so an empty one yields a statement the
// database rejects.
TPredicado searchPredicate(const QString& operador, const QString& valor, const QString& parameter);

} // namespace lookup
