#pragma once
// Re-sorts the rows of a DB grid whose dataset is a query by a clicked column: the
// statement's ORDER BY is rewritten, ascending on the first click on a column and
// alternating on the next ones; its WHERE condition and parameter values are kept. When
// the database rejects the new statement, "Erro no filtro!" is shown, the earlier
// statement is reopened and the click ends silently.
namespace platform {
class DbGrid;
}

void OrdenaGridPorColuna(platform::DbGrid& Grid, int Column);
