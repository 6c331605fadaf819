// Re-sorting by a clicked column: whatever the statement's text and the field's name, the
// result ends in one ORDER BY of the quoted name, and the name cannot leave its quotes.
#include "FuzzInput.h"

#include "lookup/OrdenaGridPorColuna.h"
#include "platform/db/oracle/OracleTokenizer.h"

using dbaccess::oracle::Token;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList in = fuzz::parts(data, size, 2);
    const QString field = in[0];
    const QStringList lines = in.mid(1).join(QString()).split(QLatin1Char('\n'));
    const QString sorted = statementSortedBy(lines, field);

    QString quoted = field;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    const QString ascending = QStringLiteral(" order by ") + quoted + QStringLiteral(" ASC /* ORDER ASC */");
    const QString descending = QStringLiteral(" order by ") + quoted + QStringLiteral(" DESC /* ORDER DESC */");
    fuzz::require(sorted.endsWith(ascending) || sorted.endsWith(descending), "ends in the field's ORDER BY", sorted);

    // Read on its own, the ORDER BY holds the name as one quoted name and one comment.
    const QString tail = sorted.endsWith(ascending) ? ascending : descending;
    int names = 0, comments = 0, others = 0;
    for (const Token& t : dbaccess::oracle::tokenize(tail)) {
        if (t.kind == Token::Kind::QuotedName) ++names;
        else if (t.kind == Token::Kind::Comment) ++comments;
        else if (t.kind != Token::Kind::Whitespace) ++others;
    }
    fuzz::require(names == 1 && comments == 1 && others == 3, "the name stays inside its quotes", tail);
    return 0;
}
