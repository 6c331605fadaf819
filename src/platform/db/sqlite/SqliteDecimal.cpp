#include "SqliteDecimal.h"

#include <QString>

#include <algorithm>
#include <cmath>

namespace dbaccess::sqlite {

namespace {

// Powers of ten that a double holds exactly.
double exactPowerOfTen(int n) {
    static const double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                    1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    return powers[n];
}

// Digits after the point of x's 15-digit decimal.
int decimalsOf(double x) {
    const QString text = QString::number(x, 'g', 15);
    const qsizetype e = text.indexOf(u'e');
    const QString mantissa = e < 0 ? text : text.left(e);
    const int exponent = e < 0 ? 0 : text.mid(e + 1).toInt();
    const qsizetype point = mantissa.indexOf(u'.');
    const int fraction = point < 0 ? 0 : int(mantissa.size() - point - 1);
    return std::max(0, fraction - exponent);
}

} // namespace

double decimal15(double x) {
    if (!std::isfinite(x) || x == std::trunc(x)) return x; // whole numbers need nothing
    const double magnitude = std::fabs(x);
    if (magnitude >= 1e15) return x; // whole numbers already, to a double's precision
    const int decimals = 14 - int(std::floor(std::log10(magnitude)));
    if (decimals > 22) return QString::number(x, 'g', 15).toDouble();
    // x * 10^d is a whole number below 10^15 give or take its rounding, and that whole number
    // divided by an exact power of ten is the double nearest to the decimal.
    const double scale = exactPowerOfTen(decimals);
    const double scaled = x * scale;
    // Half-way after the product's own rounding: the decimal digits decide.
    if (std::fabs(std::fabs(scaled - std::trunc(scaled)) - 0.5) < 1e-3) return QString::number(x, 'g', 15).toDouble();
    return std::round(scaled) / scale;
}

double decimalSum(double a, double b) {
    const double sum = a + b;
    const double magnitude = std::max(std::fabs(a), std::fabs(b));
    // Without cancellation the sum keeps its own digits (and a day count its exact double).
    if (!std::isfinite(sum) || std::fabs(sum) >= magnitude * 1e-3 || magnitude >= 1e15) return sum;
    // Digits of the sum below the operands' 15th significant one are binary residue.
    const int decimals = 14 - int(std::floor(std::log10(magnitude)));
    const double scale = decimals <= 22 ? exactPowerOfTen(decimals) : std::pow(10.0, decimals);
    return std::round(sum * scale) / scale;
}

double decimalMod(double m, double n) {
    m = decimal15(m);
    n = decimal15(n);
    if (n == 0) return m;
    const int decimals = std::max(decimalsOf(m), decimalsOf(n));
    if (decimals <= 15) {
        const double scale = exactPowerOfTen(decimals);
        const double wholeM = std::round(m * scale), wholeN = std::round(n * scale);
        if (std::fabs(wholeM) < 9e15 && std::fabs(wholeN) < 9e15) {
            const auto a = static_cast<long long>(wholeM), b = static_cast<long long>(wholeN);
            if (b != 0) return double(a % b) / scale;
        }
    }
    return decimal15(std::fmod(m, n));
}

} // namespace dbaccess::sqlite
