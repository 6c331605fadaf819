#pragma once
// Oracle's NUMBER is decimal; SQLite computes sums, differences and products in binary
// doubles (0.1 + 0.2 is 0.30000000000000004). The choice made here: results are rounded to
// 15 significant digits, the precision a double holds any decimal with, at the points where
// the value counts: where a comparison takes an arithmetic operand (ORA_NUM, written by the
// dialect), where a function takes a number, and where a statement's row is read. MOD works
// on the decimals themselves, scaled to whole numbers.
namespace dbaccess::sqlite {

// The double nearest to x's decimal value at 15 significant digits.
double decimal15(double x);

// Oracle's MOD(m, n) of the decimals m and n stand for: m - n * TRUNC(m / n), m when n is 0.
double decimalMod(double m, double n);

} // namespace dbaccess::sqlite
