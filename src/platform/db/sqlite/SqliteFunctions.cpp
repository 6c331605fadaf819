/*
 * Gives a SQLite connection the Oracle functions that SQL text calls by name.
 * registerOracleFunctions enters the rows of a table with SQLite under one callback, dispatch,
 * which wraps the raw arguments in a Call and runs the row's function. The functions read their
 * arguments and set their result through that Call, so null, number and text conversions follow
 * one set of rules. Errors travel as exceptions up to dispatch, which makes them the statement's
 * error. Session functions also read the ConnectionState, which has to outlive the registration.
 */
#include "SqliteFunctions.h"

#include "SqliteDateTime.h"
#include "SqliteDecimal.h"

#include "../DatabaseError.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <sqlite3.h>

#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace dbaccess::sqlite {

namespace {

// An Oracle error raised inside a function; its text becomes the statement's error.
struct OracleError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Being noreturn, this can end Call::number() without a return value after it.
[[noreturn]] void invalidNumber() {
    throw OracleError("ORA-01722: invalid number");
}

// ---------------------------------------------------------------------------------------
// Numbers as Oracle writes them: no exponent, no trailing zeros, no leading zero (.5).

QString numberText(double d) {
    if (std::isnan(d)) return QStringLiteral("Nan");
    if (std::isinf(d)) return d > 0 ? QStringLiteral("~") : QStringLiteral("-~");
    // Whole values take the integer route, which also writes -0.0 as 0. The 1e15 bound keeps the
    // cast in range and the number within 15 digits.
    if (d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(static_cast<qint64>(d));
    // 15 significant digits: what a decimal number held in a double means.
    const double rounded = QString::number(d, 'g', 15).toDouble();
    // The shortest form of the rounded value carries no trailing zeros: 0.30000000000000004 rounds
    // to 0.3, and the leading zero is then cut to leave .3.
    QString text = QString::number(rounded, 'f', QLocale::FloatingPointShortest);
    if (text.startsWith(QLatin1String("0.")))
        text.remove(0, 1);
    else if (text.startsWith(QLatin1String("-0.")))
        text.remove(1, 1);
    return text;
}

// Spaces around the number are ignored and an exponent such as 1e3 is accepted; the decimal mark
// is a point whatever the locale. Empty text gives nullopt.
std::optional<double> parseNumber(const QString& text) {
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return d;
}

// ---------------------------------------------------------------------------------------
// Argument access

struct Call {
    sqlite3_context* ctx;
    int argc;
    // Owned by SQLite and valid only while the callback runs, so nothing may keep these pointers.
    sqlite3_value** argv;
    // May be null; the session functions test it before use.
    ConnectionState* state;

    int type(int i) const { return sqlite3_value_type(argv[i]); }
    // Oracle: an empty text is null.
    bool isNull(int i) const {
        // Only a text of zero bytes counts as null; a blob of zero bytes does not.
        return type(i) == SQLITE_NULL || (type(i) == SQLITE_TEXT && sqlite3_value_bytes(argv[i]) == 0);
    }
    bool anyNull() const {
        for (int i = 0; i < argc; ++i)
            if (isNull(i)) return true;
        return false;
    }
    bool isNumeric(int i) const { return type(i) == SQLITE_INTEGER || type(i) == SQLITE_FLOAT; }
    QString rawText(int i) const {
        // The byte count is passed along, so a text holding a zero character is read to its real
        // end.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(argv[i])),
                                 sqlite3_value_bytes(argv[i]));
    }
    QString text(int i) const {
        // Numbers are written here and not by sqlite3_value_text, whose conversion gives 1.0 and
        // 0.5 where Oracle has 1 and .5.
        switch (type(i)) {
        case SQLITE_NULL:
            // Null reads as an empty string, so a concatenation simply gains nothing from it.
            return {};
        case SQLITE_INTEGER:
            return QString::number(sqlite3_value_int64(argv[i]));
        case SQLITE_FLOAT:
            return numberText(sqlite3_value_double(argv[i]));
        default:
            return rawText(i);
        }
    }
    // A number argument as the decimal it stands for (see SqliteDecimal.h).
    double number(int i) const {
        // Callers test for null first: a null has no digits to parse and would end in ORA-01722.
        // Integers skip the 15-digit rounding, which would alter those with more digits.
        if (type(i) == SQLITE_INTEGER) return sqlite3_value_double(argv[i]);
        if (type(i) == SQLITE_FLOAT) return decimal15(sqlite3_value_double(argv[i]));
        if (const std::optional<double> d = parseNumber(rawText(i))) return *d;
        invalidNumber();
    }
    int integer(int i) const {
        // Truncates toward zero, so 2.7 gives 2 and -2.7 gives -2. The range test has to precede
        // the cast, since converting a double that does not fit an int is undefined.
        const double d = std::trunc(number(i));
        if (d > 2e9 || d < -2e9) throw OracleError("ORA-01428: argument is out of range");
        return static_cast<int>(d);
    }
    double date(int i) const {
        // A number is already a day count and is taken unrounded, unlike in number(), so the time
        // of day in its fraction keeps full precision.
        if (isNumeric(i)) return sqlite3_value_double(argv[i]);
        if (const std::optional<double> d = parseDefaultDate(rawText(i))) return *d;
        throw OracleError("ORA-01861: literal does not match format string");
    }
    // Looks at the storage type, not the value: the text '5' and the real 5.0 both make this
    // false, and the callers then work in doubles.
    bool allIntegers() const {
        for (int i = 0; i < argc; ++i)
            if (type(i) != SQLITE_INTEGER) return false;
        return true;
    }

    // The members from here on set the result. The names text and number exist on both sides:
    // given an int they read that argument, given a QString or a double they write the result, so
    // number(0) and number(0.0) are different calls.
    void null() const { sqlite3_result_null(ctx); }
    void value(int i) const { sqlite3_result_value(ctx, argv[i]); }
    void text(const QString& s) const {
        // The counterpart of isNull(): an empty result leaves as null, so functions need no test
        // of their own for it.
        if (s.isEmpty()) {
            sqlite3_result_null(ctx);
            return;
        }
        const QByteArray utf8 = s.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once; utf8 is destroyed when this method
        // returns.
        sqlite3_result_text(ctx, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    void real(double d) const { sqlite3_result_double(ctx, d); }
    void integer64(qint64 v) const { sqlite3_result_int64(ctx, v); }
    // A numeric result: integral when every argument was an integer.
    void number(double d) const {
        // Below 9e15 a double still holds each whole number exactly (the limit is 2^53, about
        // 9.007e15), so the cast loses nothing. FLOOR(7) stays the integer 7, while FLOOR(7.5) is
        // the real 7.0.
        if (allIntegers() && std::fabs(d) < 9e15)
            integer64(static_cast<qint64>(d));
        else
            real(d);
    }
    // Argument i as the kind of argument k (DECODE, GREATEST: Oracle converts to the first's type).
    void valueAs(int i, int k) const {
        // The order matters: null is settled first, so the conversions below see a real value. In
        // DECODE(x, 1, 5, '7') the default '7' becomes the number 7 because the first result, 5,
        // is numeric; a default 'abc' would raise ORA-01722. A null argument k counts as text.
        if (isNull(i))
            null();
        else if (isNumeric(k) && !isNumeric(i))
            real(number(i));
        else if ((type(k) == SQLITE_TEXT || type(k) == SQLITE_NULL) && isNumeric(i))
            text(text(i));
        else
            value(i);
    }
};

using Function = void (*)(const Call&);

// ---------------------------------------------------------------------------------------
// Null handling and choice

void fnNvl(const Call& c) {
    // The chosen argument is passed on with its own type; nothing is converted to the type of the
    // first.
    c.value(c.isNull(0) ? 1 : 0);
}
void fnNvl2(const Call& c) {
    // Asking for argument 2 as its own kind converts nothing, but it does turn an empty text into
    // null.
    c.isNull(0) ? c.valueAs(2, 2) : c.value(1);
}

bool sameAs(const Call& c, int expr, int search) {
    // Two nulls match and a single null matches nothing, so the comparisons below never meet a
    // null.
    if (c.isNull(expr) || c.isNull(search)) return c.isNull(expr) && c.isNull(search);
    // A text compared with a number is read as a number, as Oracle converts it.
    if (c.isNumeric(expr) || c.isNumeric(search)) return c.number(expr) == c.number(search);
    // Blobs are compared by length and then byte by byte, since reading them as UTF-8 could make
    // different bytes look alike.
    if (c.type(expr) == SQLITE_BLOB)
        return sqlite3_value_bytes(c.argv[expr]) == sqlite3_value_bytes(c.argv[search]) &&
               QByteArray(static_cast<const char*>(sqlite3_value_blob(c.argv[expr])),
                          sqlite3_value_bytes(c.argv[expr])) ==
                   QByteArray(static_cast<const char*>(sqlite3_value_blob(c.argv[search])),
                              sqlite3_value_bytes(c.argv[search]));
    return c.text(expr) == c.text(search);
}

// One search of a DECODE written as CASE: null matches null, compared as the expression's kind.
void fnDecodeMatch(const Call& c) {
    c.integer64(sameAs(c, 0, 1) ? 1 : 0);
}

// A search of a DECODE whose first search is a text: both compared as texts (a number as
// Oracle writes it, so 1 is not '01').
void fnDecodeText(const Call& c) {
    // Nulls are settled before text(), which would read a null as an empty string.
    if (c.isNull(0) || c.isNull(1))
        c.integer64(c.isNull(0) && c.isNull(1) ? 1 : 0);
    else
        c.integer64(c.text(0) == c.text(1) ? 1 : 0);
}

// A search of a DECODE whose first search is a number: both compared as numbers (a text that
// is no number raises ORA-01722).
void fnDecodeNumber(const Call& c) {
    // Without this test a null would reach number() and raise ORA-01722. Read as numbers, '01' and
    // 1 match here, unlike in fnDecodeText.
    if (c.isNull(0) || c.isNull(1))
        c.integer64(c.isNull(0) && c.isNull(1) ? 1 : 0);
    else
        c.integer64(c.number(0) == c.number(1) ? 1 : 0);
}

// DECODE as a function, for native SQL: the dialect writes every DECODE call as CASE.
void fnDecode(const Call& c) {
    if (c.argc < 3) throw OracleError("ORA-00938: not enough arguments for function");
    int i = 1;
    // i stands on a search with its result at i + 1. With four arguments the loop tests i = 1 and
    // stops at 3, which is below argc and so is the default. With three it also stops at 3, which
    // now equals argc, so there is no default and the answer is null.
    for (; i + 1 < c.argc; i += 2) {
        if (sameAs(c, 0, i)) {
            // Every result is converted to the kind of argument 2, the first result, so one DECODE
            // does not mix texts and numbers from row to row.
            c.valueAs(i + 1, 2);
            return;
        }
    }
    if (i < c.argc)
        c.valueAs(i, 2);
    else
        c.null();
}

void pickExtreme(const Call& c, bool greatest) {
    // One null argument makes the whole answer null, as in Oracle; it is not skipped.
    if (c.anyNull()) {
        c.null();
        return;
    }
    // Index of the best argument so far. The comparison below is strict, so the earliest of
    // several equal arguments wins.
    int best = 0;
    for (int i = 1; i < c.argc; ++i) {
        int cmp = 0;
        // The first argument decides how all are compared. GREATEST(9, '10') compares numbers and
        // gives 10; GREATEST('9', 10) compares texts and gives '9', because '1' sorts before '9'.
        if (c.isNumeric(0)) {
            const double a = c.number(i), b = c.number(best);
            cmp = a < b ? -1 : (a > b ? 1 : 0);
        } else {
            // Compares code unit by code unit, without regard to locale, so upper-case ASCII
            // letters sort before lower-case ones.
            cmp = c.text(i).compare(c.text(best));
        }
        if (greatest ? cmp > 0 : cmp < 0) best = i;
    }
    c.valueAs(best, 0);
}
void fnGreatest(const Call& c) {
    pickExtreme(c, true);
}
void fnLeast(const Call& c) {
    pickExtreme(c, false);
}

// ---------------------------------------------------------------------------------------
// Text

void fnConcat(const Call& c) {
    // Nulls add nothing, and when nothing at all was added text() returns null.
    QString out;
    for (int i = 0; i < c.argc; ++i)
        out += c.text(i);
    c.text(out);
}

// CONCAT(a, b): a null counts as empty text, as with ||.
void fnConcatTwo(const Call& c) {
    c.text(c.text(0) + c.text(1));
}

// TRANSLATE(s, from, to): each character of from becomes the one at its place in to, or
// goes when to is shorter.
void fnTranslate(const Call& c) {
    // An empty "to" is a null too, so it gives null and does not delete characters.
    if (c.anyNull()) {
        c.null();
        return;
    }
    // Works on whole code points, so a character that takes two QChars is still matched as one.
    const QList<uint> from = c.text(1).toUcs4(), to = c.text(2).toUcs4();
    std::u32string out;
    for (uint ch : c.text(0).toUcs4()) {
        // indexOf finds the first place, so a character repeated in "from" follows its first
        // mapping. TRANSLATE('abc', 'ab', 'x') turns a into x, drops b, which has no partner, and
        // keeps c: 'xc'.
        const qsizetype k = from.indexOf(ch);
        if (k < 0)
            out.push_back(char32_t(ch));
        else if (k < to.size())
            out.push_back(char32_t(to[k]));
    }
    c.text(QString::fromStdU32String(out));
}

void pad(const Call& c, bool left) {
    if (c.anyNull()) {
        c.null();
        return;
    }
    const QString s = c.text(0);
    const int length = c.integer(1);
    const QString fill = c.argc > 2 ? c.text(2) : QStringLiteral(" ");
    if (length <= 0) {
        c.null();
        return;
    }
    // A text that is too long is cut at its right end for both functions: LPAD('abcdef', 3) is
    // 'abc'.
    if (s.size() >= length) {
        c.text(s.left(length));
        return;
    }
    QString padding;
    while (padding.size() < length - s.size())
        padding += fill;
    // Whole copies of the fill can overshoot. LPAD('7', 4, 'ab') needs three characters, collects
    // 'abab' and cuts it to 'aba', giving 'aba7'.
    padding.truncate(length - s.size());
    c.text(left ? padding + s : s + padding);
}
void fnLpad(const Call& c) {
    pad(c, true);
}
void fnRpad(const Call& c) {
    pad(c, false);
}

void fnSubstr(const Call& c) {
    if (c.anyNull()) {
        c.null();
        return;
    }
    const QString s = c.text(0);
    const qsizetype n = s.size();
    qsizetype start = c.integer(1);
    // Position 0 is treated as position 1.
    if (start == 0) start = 1;
    // Turns the 1-based position into an index; a negative one counts from the end. In 'abcdef',
    // -2 becomes 6 - 2 = 4 and yields 'ef', while -7 becomes -1 and is answered with null below.
    start = start > 0 ? start - 1 : n + start;
    if (start < 0 || start >= n) {
        c.null();
        return;
    }
    if (c.argc > 2) {
        const int length = c.integer(2);
        if (length < 1) {
            c.null();
            return;
        }
        // mid() stops at the end of the text, so a length reaching past it is no error.
        c.text(s.mid(start, length));
    } else {
        c.text(s.mid(start));
    }
}

void fnInstr(const Call& c) {
    if (c.anyNull()) {
        c.null();
        return;
    }
    const QString s = c.text(0), sub = c.text(1);
    const int position = c.argc > 2 ? c.integer(2) : 1;
    const int occurrence = c.argc > 3 ? c.integer(3) : 1;
    if (occurrence < 1)
        throw OracleError("ORA-01428: argument '" + std::to_string(occurrence) + "' is out of range");
    // Position 0 names no character, so nothing is searched and the answer is 0.
    if (position == 0) {
        c.integer64(0);
        return;
    }
    qsizetype found = -1;
    if (position > 0) {
        qsizetype from = position - 1;
        for (int k = 0; k < occurrence; ++k) {
            found = from <= s.size() ? s.indexOf(sub, from) : -1;
            if (found < 0) break;
            // Moves one character past the start of the hit, not past its end, so overlapping hits
            // count: INSTR('aaa', 'aa', 1, 2) finds index 0, then index 1, and returns 2.
            from = found + 1;
        }
    } else {
        // A negative position counts from the end and searches backwards: for 'abcab', -1 starts
        // at index 4, and 'ab' is found at index 3, returned as 4.
        qsizetype from = s.size() + position;
        for (int k = 0; k < occurrence; ++k) {
            // The test for from >= 0 is needed because Qt reads a negative start as counted from
            // the end: after a hit at index 0 the search would begin again at the last character.
            found = from >= 0 ? s.lastIndexOf(sub, from) : -1;
            if (found < 0) break;
            from = found - 1;
        }
    }
    // No hit leaves found at -1, so adding one yields both the 1-based position and Oracle's 0 for
    // "not found".
    c.integer64(found + 1);
}

void fnLength(const Call& c) {
    if (c.isNull(0))
        c.null();
    else
        c.integer64(c.text(0).size());
}

void fnUpper(const Call& c) {
    c.isNull(0) ? c.null() : c.text(c.text(0).toUpper());
}
void fnLower(const Call& c) {
    c.isNull(0) ? c.null() : c.text(c.text(0).toLower());
}

void fnInitcap(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    // Lowering the whole text first means that only the first character of each word needs
    // attention afterwards.
    QString s = c.text(0).toLower();
    bool wordStart = true;
    for (QChar& ch : s) {
        // Digits belong to a word, so '3rd street' becomes '3rd Street': the 3 uses up the word
        // start and the r stays small.
        if (ch.isLetterOrNumber()) {
            if (wordStart) ch = ch.toUpper();
            wordStart = false;
        } else {
            wordStart = true;
        }
    }
    c.text(s);
}

void trimWith(const Call& c, bool leading, bool trailing) {
    if (c.anyNull()) {
        c.null();
        return;
    }
    const QString s = c.text(0);
    // The second argument is a set of characters, not a prefix: LTRIM('xyxa', 'yx') strips x, y
    // and x and leaves 'a'.
    const QString set = c.argc > 1 ? c.text(1) : QStringLiteral(" ");
    qsizetype b = 0, e = s.size();
    // b < e stops the scan when every character is in the set; the empty remainder is then
    // returned as null.
    while (leading && b < e && set.contains(s[b]))
        ++b;
    while (trailing && e > b && set.contains(s[e - 1]))
        --e;
    c.text(s.mid(b, e - b));
}
void fnTrim(const Call& c) {
    trimWith(c, true, true);
}
void fnLtrim(const Call& c) {
    trimWith(c, true, false);
}
void fnRtrim(const Call& c) {
    trimWith(c, false, true);
}

void fnReplace(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    QString s = c.text(0);
    // A null search leaves the text as it is. A null or absent replacement is an empty string,
    // which deletes the matches.
    if (!c.isNull(1)) s.replace(c.text(1), c.argc > 2 ? c.text(2) : QString());
    c.text(s);
}

void fnChr(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    const int code = c.integer(0);
    // 0x10FFFF is the last Unicode code point.
    if (code < 0 || code > 0x10FFFF) throw OracleError("ORA-01428: argument is out of range");
    const char32_t ch = char32_t(code);
    c.text(code == 0 ? QString(QChar(0)) : QString::fromUcs4(&ch, 1));
}

void fnAscii(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    // Converting to code points first gives the full code of a character that takes two QChars;
    // ASCII('Abc') is 65.
    const QList<uint> codes = c.text(0).toUcs4();
    c.integer64(codes.isEmpty() ? 0 : codes.front());
}

void fnStandardHash(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    // An absent or null method name means SHA1; the name is matched without regard to case or
    // surrounding spaces.
    const QString method =
        c.argc > 1 && !c.isNull(1) ? c.text(1).trimmed().toUpper() : QStringLiteral("SHA1");
    QCryptographicHash::Algorithm algorithm;
    if (method == QLatin1String("SHA1"))
        algorithm = QCryptographicHash::Sha1;
    else if (method == QLatin1String("SHA256"))
        algorithm = QCryptographicHash::Sha256;
    else if (method == QLatin1String("SHA384"))
        algorithm = QCryptographicHash::Sha384;
    else if (method == QLatin1String("SHA512"))
        algorithm = QCryptographicHash::Sha512;
    else if (method == QLatin1String("MD5"))
        algorithm = QCryptographicHash::Md5;
    else
        throw OracleError("ORA-62588: hash method " + method.toStdString() + " is not supported");
    // A blob is hashed by its own bytes, all else by the UTF-8 bytes of its Oracle text, so the
    // number 1 and the text '1' have the same hash.
    const QByteArray data = c.type(0) == SQLITE_BLOB
                                ? QByteArray(static_cast<const char*>(sqlite3_value_blob(c.argv[0])),
                                             sqlite3_value_bytes(c.argv[0]))
                                : c.text(0).toUtf8();
    c.text(QString::fromLatin1(QCryptographicHash::hash(data, algorithm).toHex().toUpper()));
}

// ---------------------------------------------------------------------------------------
// Numbers

// x rounded or truncated to `digits` decimals, on the decimal value x stands for.
double scaleApply(double x, int digits, bool roundIt) {
    // Negative digits work too: -2 gives a factor of 0.01, so 1234 becomes 12.34, then 12, then
    // 1200.
    const double factor = std::pow(10.0, digits);
    // The product is brought back to 15 digits before rounding. 1.005 * 100 is 100.49999999999999
    // in binary and would round down to 100; at 15 digits it is 100.5, so ROUND(1.005, 2) gives
    // 1.01. In the same way TRUNC(0.29, 2) stays .29.
    const double scaled = QString::number(x * factor, 'g', 15).toDouble();
    // std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double whole = roundIt ? std::round(scaled) : std::trunc(scaled);
    return QString::number(whole / factor, 'g', 15).toDouble();
}

void fnMod(const Call& c) {
    if (c.anyNull()) {
        c.null();
        return;
    }
    if (c.allIntegers()) {
        const qint64 a = sqlite3_value_int64(c.argv[0]), b = sqlite3_value_int64(c.argv[1]);
        // A divisor of 0 returns a. -1 is answered directly because the smallest 64-bit integer %
        // -1 overflows. The remainder takes the sign of a, as in Oracle: MOD(-7, 3) is -1.
        c.integer64(b == 0 ? a : (b == -1 ? 0 : a % b));
        return;
    }
    c.real(decimalMod(c.number(0), c.number(1)));
}

void fnSign(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    const double d = c.number(0);
    c.integer64(d > 0 ? 1 : (d < 0 ? -1 : 0));
}
void fnFloor(const Call& c) {
    // The argument is read at 15 digits before the floor is taken, so 2.9999999999999996 counts as
    // 3 and not as 2.
    c.isNull(0) ? c.null() : c.number(std::floor(c.number(0)));
}
void fnCeil(const Call& c) {
    c.isNull(0) ? c.null() : c.number(std::ceil(c.number(0)));
}

[[noreturn]] void outOfRange(double argument) {
    throw OracleError(("ORA-01428: argument '" + numberText(argument) + "' is out of range").toStdString());
}

// POWER(m, n): a negative m takes a whole n only.
void fnPower(const Call& c) {
    if (c.anyNull()) {
        c.null();
        return;
    }
    const double m = c.number(0), n = c.number(1);
    // Zero to a negative power is refused as well, since it would be a division by zero.
    if ((m < 0 && n != std::trunc(n)) || (m == 0 && n < 0)) outOfRange(m);
    const double r = std::pow(m, n);
    // A negative exponent generally gives a fraction, so POWER(2, -1) has to stay real, while
    // POWER(2, 10) is the integer 1024.
    if (c.allIntegers() && n >= 0 && std::fabs(r) < 9e15)
        c.integer64(static_cast<qint64>(r));
    else
        c.real(r);
}

// SQRT(n): n must not be negative.
void fnSqrt(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    const double n = c.number(0);
    if (n < 0) outOfRange(n);
    c.real(std::sqrt(n));
}

// a + b and a - b of numbers (a text read as one); integers stay integers while they fit.
void addOrSubtract(const Call& c, bool subtract) {
    if (c.anyNull()) {
        c.null();
        return;
    }
    if (c.allIntegers()) {
        const qint64 a = sqlite3_value_int64(c.argv[0]), b = sqlite3_value_int64(c.argv[1]);
        qint64 r = 0;
        // The builtins return true on overflow; the code then falls through and computes the sum
        // in doubles.
        if (!(subtract ? __builtin_sub_overflow(a, b, &r) : __builtin_add_overflow(a, b, &r))) {
            c.integer64(r);
            return;
        }
    }
    // Numbers are handed over unrounded because decimalSum does the rounding itself, judged by the
    // size of both operands. Only a text goes through number(), which parses it.
    const auto operand = [&c](int i) {
        return c.isNumeric(i) ? sqlite3_value_double(c.argv[i]) : c.number(i);
    };
    const double a = operand(0), b = operand(1);
    // A difference is the sum with b negated, so both operations share one rounding rule.
    c.real(decimalSum(a, subtract ? -b : b));
}
void fnAdd(const Call& c) {
    addOrSubtract(c, false);
}
void fnSubtract(const Call& c) {
    addOrSubtract(c, true);
}

// An arithmetic operand of a comparison as its decimal value.
void fnDecimal(const Call& c) {
    // Only a real can carry binary residue. Integers, texts and nulls pass with their type intact,
    // so the comparison around this call still sees what it was given.
    if (c.type(0) == SQLITE_FLOAT)
        c.real(decimal15(sqlite3_value_double(c.argv[0])));
    else
        c.value(0);
}

void fnToNumber(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    if (c.isNumeric(0)) {
        c.value(0);
        return;
    }
    QString s = c.rawText(0).trimmed();
    if (c.argc > 1 && !c.isNull(1)) {
        const QString format = c.text(1).toUpper();
        // The format is not matched against the text. It decides only whether commas are removed,
        // and any format at all removes '$': '$1,234.5' with '$9,999.9' is read as 1234.5.
        if (format.contains(u',') || format.contains(u'G')) s.remove(u',');
        s.remove(u'$');
    }
    const std::optional<double> d = parseNumber(s);
    if (!d) invalidNumber();
    c.real(*d);
}

// Number format models: 9, 0, '.', 'D', ',', 'G', FM, leading '$', trailing 'MI'.
QString formatNumber(double value, QString format) {
    format = format.toUpper();
    // True pads the result with blanks to a fixed width; the FM prefix turns that off and also
    // lets trailing zeros go.
    bool fill = true;
    if (format.startsWith(QLatin1String("FM"))) {
        fill = false;
        format.remove(0, 2);
    }
    bool dollar = false;
    if (format.startsWith(u'$')) {
        dollar = true;
        format.remove(0, 1);
    }
    // At most one of these four is set, because the chain below stops at the first sign element it
    // finds and cuts it from the format.
    bool trailingMinus = false, leadingSign = false, trailingSign = false, brackets = false;
    if (format.endsWith(QLatin1String("MI"))) {
        trailingMinus = true;
        format.chop(2);
    } else if (format.endsWith(QLatin1String("PR"))) {
        brackets = true;
        format.chop(2);
    } else if (format.startsWith(u'S')) {
        leadingSign = true;
        format.remove(0, 1);
    } else if (format.endsWith(u'S')) {
        trailingSign = true;
        format.chop(1);
    }
    qsizetype point = format.indexOf(u'.');
    if (point < 0) point = format.indexOf(u'D');
    const QString intFormat = point < 0 ? format : format.left(point);
    const QString fracFormat = point < 0 ? QString() : format.mid(point + 1);
    // Whatever is left must be digit places or group marks. A second decimal mark or an unknown
    // letter is rejected here, before any output is built.
    for (QChar ch : intFormat + fracFormat)
        if (!QStringLiteral("90,G").contains(ch)) throw OracleError("ORA-01481: invalid number format model");
    const int decimals = int(fracFormat.size());
    // Works on the magnitude; the sign is added at the end, once it is known whether anything is
    // left after rounding.
    const double rounded = scaleApply(std::fabs(value), decimals, true);
    const QString digits = QString::number(rounded, 'f', decimals);
    QString intDigits = digits.section(u'.', 0, 0);
    const QString fracDigits = decimals > 0 ? digits.section(u'.', 1, 1) : QString();
    // A zero integer part counts as no digits, so only a 0 in the format prints it: 0.5 is .50
    // under 9.99 and 0.50 under 0.99.
    if (intDigits == QLatin1String("0")) intDigits.clear();
    // Integer part, right to left.
    QString intText;
    // Integer digits still to be placed; whatever remains after the loop did not fit the format.
    qsizetype remaining = intDigits.size();
    const qsizetype firstZero = intFormat.indexOf(u'0');
    for (qsizetype i = intFormat.size() - 1; i >= 0; --i) {
        const QChar f = intFormat[i];
        // From the first 0 of the format rightwards every place prints a digit: 42 under 0999 is
        // 0042.
        const bool forced = firstZero >= 0 && i >= firstZero;
        if (f == u',' || f == u'G') {
            // Going right to left, a separator is printed only if digits are still to come on its
            // left or zeros are forced: 1234 under 9,999,999 prints one comma, and the other
            // becomes a blank.
            if (remaining > 0 || forced)
                intText.prepend(u',');
            else if (fill)
                intText.prepend(u' ');
        } else if (remaining > 0) {
            intText.prepend(intDigits[--remaining]);
        } else if (forced) {
            intText.prepend(u'0');
        } else if (fill) {
            intText.prepend(u' ');
        }
    }
    // One place for the sign or two for the brackets, plus one for the dollar sign, on top of the
    // format without its prefix and sign element.
    const int width = int(format.size()) + (brackets ? 2 : 1) + (dollar ? 1 : 0);
    // A number too large for its format is shown as # signs, not cut: 1234 under 999 gives ####.
    if (remaining > 0) return QString(width, u'#');
    QString fracText = fracDigits;
    // FM drops a trailing zero only where the format has a 9: 1.5 is 1.5 under FM0.99 but 1.50
    // under FM0.90.
    if (!fill)
        while (fracText.endsWith(u'0') && fracFormat.size() >= fracText.size() &&
               fracFormat[fracText.size() - 1] == u'9')
            fracText.chop(1);
    // The blanks are taken off so that the sign and '$' stand directly before the digits; the last
    // step pads again on the left.
    QString body = intText.trimmed();
    if (dollar) body.prepend(u'$');
    // The point stays even when FM has removed all decimals: 1 under FM0.99 gives '1.'.
    if (point >= 0) body += u'.' + fracText;
    // Zero under a format of 9s alone has produced no digit so far; it is still written as 0.
    if (body.isEmpty() || body == QLatin1String("$")) body += u'0';
    // A value that rounds to zero loses its minus: -0.001 under 0.99 is written without one.
    const bool negative = value < 0 && rounded != 0;
    QString sign =
        negative ? QStringLiteral("-") : (fill && !trailingMinus ? QStringLiteral(" ") : QString());
    const QString plusOrMinus = negative ? QStringLiteral("-") : QStringLiteral("+");
    QString out;
    if (trailingMinus)
        out = body + (negative ? QStringLiteral("-") : (fill ? QStringLiteral(" ") : QString()));
    else if (brackets)
        out = negative ? u'<' + body + u'>' : (fill ? u' ' + body + u' ' : body);
    else if (leadingSign)
        out = plusOrMinus + body;
    else if (trailingSign)
        out = body + plusOrMinus;
    else
        out = sign + body;
    // Right-aligns the result: 42 under 9999 has width 5, so ' 42' gains two more blanks.
    if (fill && out.size() < width) out = QString(width - out.size(), u' ') + out;
    return out;
}

// ---------------------------------------------------------------------------------------
// Dates (day counts)

// A number format model: digits, separators, a currency sign and a sign element only.
bool isNumberFormat(const QString& format) {
    static const QRegularExpression shape(QStringLiteral("^(FM)?[S$]?[90,G$]*([.D][90]*)?(MI|PR|S)?$"),
                                          QRegularExpression::CaseInsensitiveOption);
    return shape.match(format).hasMatch();
}

bool isDateFormat(const QString& format) {
    static const char* elements[] = {"DD", "MM", "YY", "RR", "HH", "MI", "SS", "MON",
                                     "DAY", "DY", "AM", "PM", "Q",  "WW", "J"};
    // Number formats are ruled out first because 9990MI also contains MI, the date element for
    // minutes.
    if (isNumberFormat(format)) return false;
    const QString upper = format.toUpper();
    for (const char* e : elements)
        if (upper.contains(QLatin1String(e))) return true;
    return false;
}

// Runs use with the format model of argument arg, read once per statement: SQLite keeps it
// beside the argument for as long as the argument stays the same.
template <typename F> auto withDateFormat(const Call& c, int arg, F use) {
    // SQLite returns null on the first row, or whenever the argument is not constant across the
    // statement; the format is then read afresh.
    if (const auto* kept = static_cast<const DateFormat*>(sqlite3_get_auxdata(c.ctx, arg))) return use(*kept);
    auto fresh = std::make_unique<DateFormat>(c.text(arg));
    // The format is used before it is handed over, because sqlite3_set_auxdata may discard the
    // data at once. If use throws, fresh still owns the object and frees it.
    auto result = use(*fresh);
    sqlite3_set_auxdata(c.ctx, arg, fresh.release(), [](void* p) { delete static_cast<DateFormat*>(p); });
    return result;
}

void fnToChar(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    const bool hasFormat = c.argc > 1 && !c.isNull(1);
    // A text is returned unchanged unless the format is a date format; in that case the text is
    // first read as a date below.
    if (!c.isNumeric(0) && !(hasFormat && isDateFormat(c.text(1)))) {
        c.text(c.text(0));
        return;
    }
    if (!hasFormat) {
        c.text(c.text(0));
        return;
    }
    const QString format = c.text(1);
    if (isDateFormat(format)) {
        // Under a date format a number is a day count.
        const double days = c.date(0);
        c.text(withDateFormat(c, 1, [days](const DateFormat& f) { return f.format(days); }));
    } else {
        c.text(formatNumber(c.number(0), format));
    }
}

void fnToDate(const Call& c) {
    if (c.isNull(0)) {
        c.null();
        return;
    }
    // A number without a format is already a day count.
    if (c.isNumeric(0) && (c.argc < 2 || c.isNull(1))) {
        c.value(0);
        return;
    }
    // With a format, a number is written as text first, so TO_DATE(20240131, 'YYYYMMDD') parses
    // '20240131'.
    const QString s = c.text(0);
    if (c.argc > 1 && !c.isNull(1))
        c.real(withDateFormat(c, 1, [&s](const DateFormat& f) { return f.parse(s); }));
    else
        c.real(parseDate(s, defaultDateFormat(s)));
}

// The session's date format (NLS_DATE_FORMAT): how Oracle turns a date into text and back
// where a statement mixes the two. Read once; the conversions below run for every row.
const DateFormat& sessionDateFormat() {
    static const DateFormat format(QStringLiteral("DD/MM/YYYY"));
    return format;
}

void fnDateToText(const Call& c) {
    if (c.argc > 1) { // TO_CHAR of a date, by its format model
        if (c.isNull(0) || c.isNull(1)) {
            c.null();
            return;
        }
        const double days = c.date(0);
        c.text(withDateFormat(c, 1, [days](const DateFormat& f) { return f.format(days); }));
        return;
    }
    if (c.isNull(0))
        c.null();
    else if (c.isNumeric(0))
        c.text(sessionDateFormat().format(c.number(0)));
    else
        c.value(0); // already text
}

void fnTextToDate(const Call& c) {
    if (c.isNull(0))
        c.null();
    else if (c.isNumeric(0))
        c.value(0); // already a date (a bound date arrives as its day count)
    else
        c.real(sessionDateFormat().parse(c.text(0)));
}

void roundOrTrunc(const Call& c, bool roundIt) {
    if (c.isNull(0) || (c.argc > 1 && c.isNull(1))) {
        c.null();
        return;
    }
    // TRUNC and ROUND serve both dates and numbers, told apart by the second argument: text that
    // is no number, such as 'MM', is a date unit, while '2' still means two decimals.
    if (c.argc > 1 && c.type(1) == SQLITE_TEXT && !parseNumber(c.rawText(1))) {
        const std::optional<double> d = truncateDate(c.date(0), c.rawText(1), roundIt);
        if (!d) throw OracleError("ORA-01898: too many precision specifiers");
        c.real(*d);
        return;
    }
    // An integer has no decimals to remove, so it passes unchanged. Negative digits still matter:
    // ROUND(1250, -2) goes on to scaleApply and gives 1300.
    if (c.type(0) == SQLITE_INTEGER && (c.argc < 2 || c.integer(1) >= 0)) {
        c.value(0);
        return;
    }
    // A date without a unit also ends here: its day count loses the fraction, which is the time of
    // day, so TRUNC gives midnight and ROUND the nearer midnight.
    const double result = scaleApply(c.number(0), c.argc > 1 ? c.integer(1) : 0, roundIt);
    c.real(result);
}
void fnTrunc(const Call& c) {
    roundOrTrunc(c, false);
}
void fnRound(const Call& c) {
    roundOrTrunc(c, true);
}

void fnAddMonths(const Call& c) {
    // integer() cuts a fractional month count, so 1.9 adds one month.
    if (c.anyNull())
        c.null();
    else
        c.real(addMonths(c.date(0), c.integer(1)));
}

void fnLastDay(const Call& c) {
    c.isNull(0) ? c.null() : c.real(lastDay(c.date(0)));
}

void fnMonthsBetween(const Call& c) {
    c.anyNull() ? c.null() : c.real(monthsBetween(c.date(0), c.date(1)));
}

void fnNextDay(const Call& c) {
    if (c.anyNull()) {
        c.null();
        return;
    }
    const std::optional<double> d = nextDay(c.date(0), c.text(1));
    if (!d) throw OracleError("ORA-01846: not a valid day of the week");
    c.real(*d);
}

// ---------------------------------------------------------------------------------------
// Session

void fnSysdate(const Call& c) {
    // The state can supply its own current time; without it the machine's local clock is read.
    if (c.state && c.state->sysdate)
        c.real(c.state->sysdate());
    else
        c.real(dayCount(QDateTime::currentDateTime()));
}

void fnUser(const Call& c) {
    if (c.state)
        c.text(c.state->user.toUpper());
    else
        c.null();
}

void fnRaiseApplicationError(const Call& c) {
    // The sign is dropped because Oracle codes are passed as negative numbers: -20001 is reported
    // as ORA-20001. Shorter codes are padded to five digits.
    const int code = c.isNull(0) ? 20000 : std::abs(c.integer(0));
    const QString message = QStringLiteral("ORA-%1: %2").arg(code, 5, 10, QLatin1Char('0')).arg(c.text(1));
    throw OracleError(message.toStdString());
}

// ---------------------------------------------------------------------------------------
// Registration

struct Definition {
    const char* name;
    int minArgs;
    int maxArgs; // -1: any number
    Function function;
    // Tells SQLite that equal arguments give equal results, so it may evaluate a call with
    // constant arguments once. It must be false for a function that depends on the clock or the
    // session.
    bool deterministic = true;
};

// A name that SQLite has built in, such as UPPER or REPLACE, is replaced for this connection at
// the argument counts given. Bindings point at these rows, so the table must live as long as any
// connection.
const Definition definitions[] = {
    {"NVL", 2, 2, fnNvl},
    {"NVL2", 3, 3, fnNvl2},
    {"DECODE", 3, -1, fnDecode},
    {"ORA_DECODE_MATCH", 2, 2, fnDecodeMatch},
    {"ORA_DECODE_TEXT", 2, 2, fnDecodeText},
    {"ORA_DECODE_NUMBER", 2, 2, fnDecodeNumber},
    {"POWER", 2, 2, fnPower},
    {"SQRT", 1, 1, fnSqrt},
    {"ORA_ADD", 2, 2, fnAdd},
    {"ORA_SUB", 2, 2, fnSubtract},
    {"GREATEST", 1, -1, fnGreatest},
    {"LEAST", 1, -1, fnLeast},
    {"ORA_CONCAT", 0, -1, fnConcat},
    {"CONCAT", 2, 2, fnConcatTwo},
    {"TRANSLATE", 3, 3, fnTranslate},
    {"ORA_NUM", 1, 1, fnDecimal},
    {"LPAD", 2, 3, fnLpad},
    {"RPAD", 2, 3, fnRpad},
    {"SUBSTR", 2, 3, fnSubstr},
    {"INSTR", 2, 4, fnInstr},
    {"LENGTH", 1, 1, fnLength},
    {"UPPER", 1, 1, fnUpper},
    {"LOWER", 1, 1, fnLower},
    {"INITCAP", 1, 1, fnInitcap},
    {"TRIM", 1, 2, fnTrim},
    {"LTRIM", 1, 2, fnLtrim},
    {"RTRIM", 1, 2, fnRtrim},
    {"REPLACE", 2, 3, fnReplace},
    {"CHR", 1, 1, fnChr},
    {"ASCII", 1, 1, fnAscii},
    {"STANDARD_HASH", 1, 2, fnStandardHash},
    {"MOD", 2, 2, fnMod},
    {"SIGN", 1, 1, fnSign},
    {"FLOOR", 1, 1, fnFloor},
    {"CEIL", 1, 1, fnCeil},
    {"TO_NUMBER", 1, 2, fnToNumber},
    {"TO_CHAR", 1, 2, fnToChar},
    {"TO_DATE", 1, 2, fnToDate},
    {"ORA_DATE_TO_TEXT", 1, 2, fnDateToText},
    {"ORA_TEXT_TO_DATE", 1, 1, fnTextToDate},
    {"TRUNC", 1, 2, fnTrunc},
    {"ROUND", 1, 2, fnRound},
    {"ADD_MONTHS", 2, 2, fnAddMonths},
    {"LAST_DAY", 1, 1, fnLastDay},
    {"MONTHS_BETWEEN", 2, 2, fnMonthsBetween},
    {"NEXT_DAY", 2, 2, fnNextDay},
    {"ORA_SYSDATE", 0, 0, fnSysdate, false},
    {"ORA_USER", 0, 0, fnUser, false},
    {"RAISE_APPLICATION_ERROR", 2, 3, fnRaiseApplicationError, false},
};

// What SQLite hands back to dispatch for each call. Both pointers are borrowed; deleting a Binding
// frees neither target.
struct Binding {
    const Definition* definition;
    ConnectionState* state;
};

void dispatch(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const auto* binding = static_cast<const Binding*>(sqlite3_user_data(ctx));
    try {
        // Matters for the functions registered with any number of arguments; for the others SQLite
        // has already rejected a wrong count.
        if (argc < binding->definition->minArgs)
            throw OracleError("ORA-00938: not enough arguments for function " +
                              std::string(binding->definition->name));
        binding->definition->function(Call{ctx, argc, argv, binding->state});
    } catch (const std::exception& e) {
        // No exception may leave this callback, because the caller is SQLite's C code. SQLite
        // copies the message, so e may end here.
        sqlite3_result_error(ctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(ctx, "Unexpected failure in an Oracle function", -1);
    }
}

} // namespace

void registerOracleFunctions(sqlite3* db, ConnectionState* state) {
    for (const Definition& d : definitions) {
        const int flags = SQLITE_UTF8 | (d.deterministic ? SQLITE_DETERMINISTIC : 0);
        auto registerWith = [&](int argCount) {
            // SQLite owns the binding from here and frees it with the function.
            auto* binding = new Binding{&d, state};
            // SQLite runs the destructor even when the registration fails, so deleting the binding
            // before the throw below would free it twice.
            const int rc =
                sqlite3_create_function_v2(db, d.name, argCount, flags, binding, dispatch, nullptr, nullptr,
                                           [](void* p) { delete static_cast<Binding*>(p); });
            if (rc != SQLITE_OK)
                throw DatabaseError(QStringLiteral("Cannot register function %1: %2")
                                        .arg(QLatin1String(d.name), QString::fromUtf8(sqlite3_errmsg(db))),
                                    rc);
        };
        // A range of counts becomes one registration per count, each with its own Binding: INSTR
        // is entered for 2, 3 and 4 arguments, and a call with 5 fails when the statement is
        // prepared.
        if (d.maxArgs < 0)
            registerWith(-1);
        else
            for (int n = d.minArgs; n <= d.maxArgs; ++n)
                registerWith(n);
    }
}

} // namespace dbaccess::sqlite
