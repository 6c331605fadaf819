#pragma once
// A host database holding a handful of lots built for the lot statements' cases. Day D is
// 13/12/2024 (day count 45639); company 1 unless stated.
//
// Production orders: 1001 (D, company 1), 1002 (D-1, company 1), 2001 (D, company 2).
// Items: 1001/product 1 -> destination 2 (format 1, sampling), 1001/product 2 ->
// destination 1 (no format, no sampling), 1001/product 6 (no pre-weighing) -> destination 2,
// 1002/product 1 -> destination 6 (format 9, longer than 40, sampling), 1002/product 3.
//
// Lots (id: date, sequence, state, product "code"):
//  1: D, 7, A, "1007"   pre-labels 11 (seq 1, sample, box 90003), 12 (seq 2, AMOSTRA null,
//                       no automatic production), 13 (seq 3, automatic production without box)
//  2: D, 8, I, "1007"   21 (seq 1, sample, order 1001, box 90001 in position R01-P01-N1 of C01),
//                       22 (seq 2, sample drawn at the order's closing, order 1002, box 90002
//                       without position), 23 (seq 3, not a sample, order 1002),
//                       24 (seq 4, last, sample, order 1002, closing flag null, no box)
//  3: D, 9, F, "1014"   no pre-labels
//  4: D, 10, A, "1014"  41 (sample, order 1001: destination without format or sampling)
//  5: D-1 14:24, 5, A   no pre-labels (first day of the period with a time of day)
//  6: D 06:00, 6, A     no pre-labels (last day of the period with a time of day)
//  7: D, 3, A, company 2
//  8: D, 11, I, "1007"  81 (seq 1 and also the last, sample, order 1001)
//  9: D, 12, I, "1042"  91 (sample of a product weighed without pre-labels)
#include "support/HostTestDatabase.h"

#include <memory>

namespace lotstest {

inline constexpr double dayD = 45639.0; // 13/12/2024

inline std::unique_ptr<hosttest::HostTestDatabase>
lotDatabase(const QString& path = QStringLiteral(":memory:")) {
    hosttest::HostTestOptions options;
    options.path = path;
    options.demo = hosttest::hostTestDemo(0); // companies, users, products, destinations, places
    auto host = std::make_unique<hosttest::HostTestDatabase>(options);
    host->native(QStringLiteral(
        "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (1001, 45639, 'OP 1001 - Desossa traseiro', 1);"
        "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (1002, 45638, 'OP 1002 - Exportação', 1);"
        "INSERT INTO TARVO_PCP__TABELA_PCP VALUES (2001, 45639, 'OP 2001 - Porcionados', 2);"
        "INSERT INTO TARVO_PCP__ITEM_TABELA_PCP VALUES (1001, 1, 50002);"
        "INSERT INTO TARVO_PCP__ITEM_TABELA_PCP VALUES (1001, 2, 50001);"
        "INSERT INTO TARVO_PCP__ITEM_TABELA_PCP VALUES (1001, 6, 50002);"
        "INSERT INTO TARVO_PCP__ITEM_TABELA_PCP VALUES (1002, 1, 50006);"
        "INSERT INTO TARVO_PCP__ITEM_TABELA_PCP VALUES (1002, 3, 50006);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (1, 1, 1, 45639, 7, 500, 50.5, 1, 'A', NULL, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (2, 1, 1, 45639, 8, 100, 100, 3, 'I', NULL, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (3, 1, 2, 45639, 9, 300, 0, 0, 'F', NULL, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (4, 1, 2, 45639, 10, 300, 310, 1, 'A', NULL, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (5, 1, 1, 45638.6, 5, 300, 0, 0, 'A', NULL, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (6, 1, 1, 45639.25, 6, 300, 0, 0, 'A', NULL, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (7, 2, 1, 45639, 3, 300, 0, 0, 'A', NULL, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (8, 1, 1, 45639, 11, 300, 20, 1, 'I', NULL, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_SEPARACAO VALUES (9, 1, 6, 45639, 12, 300, 20, 1, 'I', NULL, NULL);"
        // id, lot, order, product, sequence, last, created, user, weight, pieces, sample,
        // automatic, marked at, marked by, at closing, collected
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (11, 1, 1001, 1, 1, 0, 45639.25, 'OPERADOR', 25.25, 3, "
        "'S', 1, NULL, NULL, 0, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (12, 1, 1001, 1, 2, 0, 45639.5, 'OPERADOR', 25.25, 2, "
        "NULL, NULL, NULL, NULL, NULL, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (13, 1, 1001, 1, 3, 1, 45639.75, 'OPERADOR', 20, 2, "
        "'N', 0, NULL, NULL, NULL, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (21, 2, 1001, 1, 1, 0, 45639.3, 'OPERADOR', 1234.5, 4, "
        "'S', 1, NULL, NULL, 0, 45640);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (22, 2, 1002, 1, 2, 0, 45639.31, 'OPERADOR', 30.125, 2, "
        "'S', 1, NULL, NULL, 1, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (23, 2, 1002, 1, 3, 0, 45639.32, 'OPERADOR', 28, 2, "
        "'N', 0, NULL, NULL, 0, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (24, 2, 1002, 1, 4, 1, 45639.33, 'OPERADOR', 27.5, 3, "
        "'S', 0, 45639.4, 'SUPERVISOR', NULL, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (41, 4, 1001, 2, 1, 1, 45639.3, 'OPERADOR', 10, 1, "
        "'S', 1, NULL, NULL, 0, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (81, 8, 1001, 1, 1, 1, 45639.3, 'OPERADOR', 20, 1, "
        "'S', 1, NULL, NULL, 0, NULL);"
        "INSERT INTO TARVO_PCP__PRE_ETIQUETA VALUES (91, 9, 1001, 6, 1, 1, 45639.3, 'OPERADOR', 20, 1, "
        "'S', 1, NULL, NULL, 0, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (501, 90001, 1);"
        "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (502, 90002, NULL);"
        "INSERT INTO TARVO_PCP__LOTE_ENTRADA VALUES (503, 90003, 2);"
        "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (1, 11, 503);"
        "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (2, 13, NULL);"
        "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (3, 21, 501);"
        "INSERT INTO TARVO_PCP__PRODUCAO_AUTOMATICA VALUES (4, 22, 502);"));
    return host;
}

} // namespace lotstest
