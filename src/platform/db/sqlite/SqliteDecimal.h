#pragma once
// Oracle's NUMBER is decimal; SQLite computes sums, differences and products in binary
// doubles (0.1 + 0.2 is 0.30000000000000004). The choice made here: results are rounded to
// 15 significant digits, the precision a double holds any decimal with, at the points where
// the value counts: where a comparison takes an arithmetic operand (ORA_NUM, written by the
// dialect), where a function takes a number, and where a statement's row is read; a sum or
// difference (ORA_ADD, ORA_SUB) drops the residue its operands cancel to. MOD works
// on the decimals themselves, scaled to whole numbers.
namespace dbaccess::sqlite {

// The double nearest to x's decimal value at 15 significant digits.
double decimal15(double x);

// a + b where the sum cancels the operands' leading digits: rounded at the operands' 15th
// significant digit, so 3.3000000000000003 - 3.3 is 0 rather than its binary residue; any
// other sum as the double it is.
double decimalSum(double a, double b);

// Oracle's MOD(m, n) of the decimals m and n stand for: m - n * TRUNC(m / n), m when n is 0.
double decimalMod(double m, double n);

} // namespace dbaccess::sqlite
