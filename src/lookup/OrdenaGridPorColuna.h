#pragma once
// Re-sorts the rows of a DB grid whose dataset is a query by a clicked column: the
// statement's ORDER BY is rewritten, ascending on the first click on a column and
// alternating on the next ones; its WHERE condition and parameter values are kept. When
// the database rejects the new statement, "Erro no filtro!" is shown, the earlier
// statement is reopened and the click ends silently.
#include <QStringList>

namespace platform {
class DbGrid;
}

void OrdenaGridPorColuna(platform::DbGrid& Grid, int Column);

// The statement's text re-sorted by the field: its head and WHERE condition kept (split at
// the first "where" and the first "order by" as plain text), its ORDER BY replaced by the
// quoted field name, descending when it was sorted by that field ascending.
QString statementSortedBy(const QStringList& previous, const QString& fieldName);
