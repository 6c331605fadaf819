#pragma once
// What a caller of the multi-select lookup sets before each call. The dialog puts every
// field back to its default after the call, so each call starts from the defaults.
#include "lookup/LookupStyle.h"
#include "platform/db/Variant.h"

#include <QString>

struct TParametrosPesquisa {
    // The caller's SELECT. With multiple selection its first column is SEL (0 or 1); an
    // active-flag column, if any, comes last; at most nine data columns besides these.
    QString Sql;
    // Multiple selection: 0-based position, over the statement's columns, of the column
    // returned for each marked row (1 is the first data column after SEL).
    dbaccess::Variant ResultField = 1;
    // 1-based position in the search-field list (the columns without SEL and the flag).
    dbaccess::Variant DefaultField = 2;
    // 1-based position in the operator list (3 is "Contendo").
    dbaccess::Variant DefaultOperator = 3;
    // Upper-case name of the active-flag column; empty means none unless the statement
    // holds the word ATIVO.
    QString nomeCampoAtivo;
    // Not consulted: the search panel is always shown.
    pgStyle Style = pgWordSearch;
    bool utilizaMultiplasSelecao = false;
    // Hides the "Ativos" and "Inativos" boxes; their filter stays in force.
    bool EscondeCheckAtivoInativo = false;
};
