#include "OracleDialect.h"

#include "OracleLiterals.h"

#include "../DatabaseError.h"
#include "OracleTokenizer.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <algorithm>
#include <iterator>

namespace dbaccess::oracle {

using Kind = Token::Kind;
using Tokens = std::vector<Token>;

namespace {

bool significant(const Token& t) {
    return t.kind != Kind::Whitespace && t.kind != Kind::Comment;
}
bool isSymbol(const Token& t, const char* s) {
    return t.kind == Kind::Symbol && t.text == QLatin1String(s);
}
Token word(const QString& text) {
    return Token{Kind::Word, text, 0};
}
Token symbol(const char* text) {
    return Token{Kind::Symbol, QString::fromLatin1(text), 0};
}
Token space() {
    return Token{Kind::Whitespace, QStringLiteral(" "), 0};
}

// Words that end or join expressions; never taken as a column or function name.
bool isKeyword(const QString& upper) {
    static const QSet<QString> keywords = {
        "SELECT",    "FROM",   "WHERE",    "AND",   "OR",     "NOT",   "IN",    "IS",   "LIKE",   "BETWEEN",
        "CASE",      "WHEN",   "THEN",     "ELSE",  "END",    "AS",    "ON",    "JOIN", "UNION",  "EXCEPT",
        "INTERSECT", "MINUS",  "DISTINCT", "ALL",   "EXISTS", "ORDER", "GROUP", "BY",   "HAVING", "SET",
        "VALUES",    "INTO",   "ESCAPE",   "LEFT",  "RIGHT",  "INNER", "OUTER", "FULL", "CROSS",  "UPDATE",
        "DELETE",    "INSERT", "WITH",     "PRIOR", "ASC",    "DESC"};
    return keywords.contains(upper);
}

// ---------------------------------------------------------------------------------------
// Statement splitting

// Deeper nesting than the engines' own expression limits would fail there anyway; refusing it
// here keeps the recursive passes below within a small stack.
constexpr int maxNesting = 1000;

void checkNesting(const Tokens& sig) {
    int depth = 0;
    for (const Token& t : sig) {
        if (isSymbol(t, "(") && ++depth > maxNesting)
            throw DatabaseError(
                QStringLiteral("Statement nested too deeply: more than %1 levels of parentheses")
                    .arg(maxNesting));
        if (isSymbol(t, ")") && depth > 0) --depth;
    }
}

// Splits at ';' outside parentheses.
std::vector<Tokens> splitStatements(const Tokens& tokens, size_t from) {
    std::vector<Tokens> parts(1);
    int depth = 0;
    for (size_t i = from; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        if (isSymbol(t, "("))
            ++depth;
        else if (isSymbol(t, ")") && depth > 0)
            --depth;
        if (depth == 0 && isSymbol(t, ";"))
            parts.emplace_back();
        else
            parts.back().push_back(t);
    }
    return parts;
}

Tokens significantOf(const Tokens& tokens) {
    Tokens out;
    for (const Token& t : tokens)
        if (significant(t)) out.push_back(t);
    return out;
}

// A SELECT or WITH, possibly in parentheses.
bool startsQuery(const Tokens& sig) {
    size_t first = 0;
    while (first < sig.size() && isSymbol(sig[first], "("))
        ++first;
    return first < sig.size() && (sig[first].isWord("SELECT") || sig[first].isWord("WITH"));
}

// BEGIN opening an anonymous block (not BEGIN [TRANSACTION]).
bool opensBlock(const Tokens& sig) {
    if (sig.empty() || !sig[0].isWord("BEGIN")) return false;
    if (sig.size() == 1) return false;
    const Token& next = sig[1];
    return !(isSymbol(next, ";") || next.isWord("TRANSACTION") || next.isWord("DEFERRED") ||
             next.isWord("IMMEDIATE") || next.isWord("EXCLUSIVE"));
}

// SET ROLE r [IDENTIFIED BY p]: the role and the password are bound values of a call, so
// neither is ever part of a statement's text (which a server logs with its errors).
struct RoleCall {
    QString sql;
    QStringList values;
};

std::optional<RoleCall> setRole(const Tokens& sig, const DialectTarget& target) {
    if (sig.size() < 2 || !sig[0].isWord("SET") || !sig[1].isWord("ROLE")) return std::nullopt;
    const size_t n = sig.size();
    auto nameOf = [](const Token& t) -> std::optional<QString> {
        if (t.kind == Kind::Word) return t.text;
        if (t.kind == Kind::QuotedName && t.text.size() >= 2 && t.text.endsWith(u'"'))
            return t.text.mid(1, t.text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        if (t.kind == Kind::String) return t.stringValue();
        return std::nullopt;
    };
    if (n == 3 || n == 6) {
        const std::optional<QString> role = nameOf(sig[2]);
        if (role && sig[2].kind != Kind::String) {
            const QString roleText = sig[2].kind == Kind::Word ? role->toUpper() : *role;
            const QString call =
                QStringLiteral("SELECT SYS") + target.schemaSeparator + QStringLiteral("SET_ROLE(%1, %2)");
            const QString first = target.parameterMark + QStringLiteral("1");
            if (n == 3) return RoleCall{call.arg(first, QStringLiteral("NULL")), {roleText}};
            const std::optional<QString> password = nameOf(sig[5]);
            if (sig[3].isWord("IDENTIFIED") && sig[4].isWord("BY") && password)
                return RoleCall{call.arg(first, target.parameterMark + QStringLiteral("2")),
                                {roleText, *password}};
        }
    }
    throw DatabaseError(
        QStringLiteral("Invalid SET ROLE statement: expected SET ROLE name IDENTIFIED BY password"));
}

// ---------------------------------------------------------------------------------------
// Token-level rewriting: parameters, schema names, SYSDATE, USER, MINUS, '' and case.

struct Rewriter {
    const Catalog& catalog;
    const QStringList& names;
    const DialectTarget& target;

    Tokens rewrite(const Tokens& in) const {
        // The number of each parameter, found by name: a statement may name thousands.
        QHash<QString, int> numbers;
        numbers.reserve(names.size());
        for (int k = 0; k < names.size(); ++k)
            numbers.insert(names[k], k + 1);
        Tokens out;
        auto nextSig = [&](size_t i) -> const Token* {
            for (size_t j = i; j < in.size(); ++j)
                if (significant(in[j])) return &in[j];
            return nullptr;
        };
        const Token* prev = nullptr; // previous significant token of the input
        for (size_t i = 0; i < in.size(); ++i) {
            const Token& t = in[i];
            const bool afterDot = prev && isSymbol(*prev, ".");
            if (significant(t)) prev = &t;
            switch (t.kind) {
            case Kind::Parameter:
                out.push_back(
                    Token{Kind::Parameter,
                          target.parameterMark + QString::number(numbers.value(t.parameterName().toUpper())),
                          t.position});
                continue;
            case Kind::String:
                out.push_back(t.text == QLatin1String("''") ? word(QStringLiteral("NULL")) : t);
                continue;
            case Kind::Comment:
                out.push_back(space());
                continue;
            case Kind::Symbol:
                // Oracle divides as decimals: 1/24 is an hour, never 0.
                if (t.text == QLatin1String("/")) {
                    if (out.empty() || out.back().kind != Kind::Whitespace) out.push_back(space());
                    out.push_back(symbol("*"));
                    out.push_back(space());
                    out.push_back(Token{Kind::Number, QStringLiteral("1.0"), t.position});
                    out.push_back(space());
                }
                out.push_back(t);
                continue;
            case Kind::Word:
                break;
            default:
                out.push_back(t);
                continue;
            }
            const QString upper = t.text.toUpper();
            const Token* after = nextSig(i + 1);
            if (!afterDot && catalog.schemas.contains(upper) && i + 2 < in.size() &&
                isSymbol(in[i + 1], ".") && in[i + 2].kind == Kind::Word) {
                const QString object = in[i + 2].text.toUpper();
                QString merged = upper + target.schemaSeparator + object;
                if (!target.sessionSchema.isEmpty() && catalog.sessionObjects.contains(upper + u'.' + object))
                    merged = target.sessionSchema + u'.' + upper + QStringLiteral("__") + object;
                i += 2;
                bool routine = false;
                if (i + 2 < in.size() && isSymbol(in[i + 1], ".") && in[i + 2].kind == Kind::Word) {
                    merged += QStringLiteral("__") + in[i + 2].text.toUpper();
                    i += 2;
                    routine = true;
                }
                prev = &in[i];
                out.push_back(word(merged));
                const Token* following = nextSig(i + 1);
                if (routine && !(following && isSymbol(*following, "("))) {
                    out.push_back(symbol("("));
                    out.push_back(symbol(")"));
                }
                continue;
            }
            if (!afterDot && upper == QLatin1String("SYSDATE")) {
                out.push_back(word(QStringLiteral("ORA_SYSDATE")));
                out.push_back(symbol("("));
                out.push_back(symbol(")"));
            } else if (!afterDot && upper == QLatin1String("USER") &&
                       !(after && (isSymbol(*after, ".") || isSymbol(*after, "(")))) {
                out.push_back(word(QStringLiteral("ORA_USER")));
                out.push_back(symbol("("));
                out.push_back(symbol(")"));
            } else if (!target.rowId.isEmpty() && upper == QLatin1String("ROWID")) {
                out.push_back(word(target.rowId));
                if (after && (isSymbol(*after, ",") || after->isWord("FROM"))) {
                    out.push_back(space());
                    out.push_back(word(QStringLiteral("ROWID")));
                }
            } else if (!afterDot && upper == QLatin1String("MINUS")) {
                out.push_back(word(QStringLiteral("EXCEPT")));
            } else {
                out.push_back(Token{Kind::Word, upper, t.position});
            }
        }
        return out;
    }
};

// ---------------------------------------------------------------------------------------
// Expression tree: leaves and parenthesised groups.

struct Node {
    Token token;                // the leaf, or "(" for a group
    std::vector<Node> children; // a group's content
    bool group = false;
    bool closed = true;
    bool bare = false; // a group written without its parentheses (a call put in place of an operand)

    bool isWordNode() const { return !group && token.kind == Kind::Word; }
    bool isSym(const char* s) const { return !group && isSymbol(token, s); }
    bool isSig() const { return group || significant(token); }
};
using Nodes = std::vector<Node>;

Nodes buildTree(const Tokens& tokens) {
    std::vector<Nodes> stack(1);
    for (const Token& t : tokens) {
        if (isSymbol(t, "(")) {
            stack.emplace_back();
        } else if (isSymbol(t, ")") && stack.size() > 1) {
            Node g{symbol("("), std::move(stack.back()), true, true};
            stack.pop_back();
            stack.back().push_back(std::move(g));
        } else {
            stack.back().push_back(Node{t, {}, false, true});
        }
    }
    while (stack.size() > 1) {
        Node g{symbol("("), std::move(stack.back()), true, false};
        stack.pop_back();
        stack.back().push_back(std::move(g));
    }
    return std::move(stack.front());
}

void serialize(const Nodes& nodes, QString& out) {
    for (const Node& n : nodes) {
        if (n.group) {
            if (!n.bare) out += u'(';
            serialize(n.children, out);
            if (n.closed && !n.bare) out += u')';
        } else {
            out += n.token.text;
        }
    }
}

std::vector<size_t> sigIndexes(const Nodes& nodes) {
    std::vector<size_t> sig;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i].isSig()) sig.push_back(i);
    return sig;
}

bool operandWord(const Node& n) {
    return n.isWordNode() && !isKeyword(n.token.text);
}
bool valueLeaf(const Node& n) {
    return !n.group && (n.token.kind == Kind::String || n.token.kind == Kind::Number ||
                        n.token.kind == Kind::Parameter || n.token.kind == Kind::QuotedName);
}
bool isWordText(const Node& n, const char* upper) {
    return n.isWordNode() && n.token.text == QLatin1String(upper);
}

// The identifier a name stands for: an unquoted name (upper case by now) or a quoted one's text.
std::optional<QString> identifierOf(const Node& n) {
    if (n.group) return std::nullopt;
    const QString& text = n.token.text;
    if (n.token.kind == Kind::Word && !isKeyword(text)) return text.toUpper();
    if (n.token.kind == Kind::QuotedName && text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return std::nullopt;
}

// ---------------------------------------------------------------------------------------
// Dates against text, as Oracle converts them with the session's date format (DD/MM/YYYY):
//  - a 'dd/mm/yyyy[ hh:mi[:ss]]' literal compared with a date becomes its day count;
//  - a parameter compared with a date is read as a date: ORA_TEXT_TO_DATE(?n);
//  - a date under LIKE, UPPER or LOWER is written as text: ORA_DATE_TO_TEXT(date).
// A date is a column declared DATE anywhere, or a name the statement's select lists give one.

std::optional<double> dayCountOf(const QString& literal) {
    static const QRegularExpression shape(
        QStringLiteral(R"(^\s*(\d{1,2})/(\d{1,2})/(\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?)?\s*$)"));
    const QRegularExpressionMatch m = shape.match(literal);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    const int hour = m.captured(4).isEmpty() ? 0 : m.captured(4).toInt();
    const int minute = m.captured(5).isEmpty() ? 0 : m.captured(5).toInt();
    const int second = m.captured(6).isEmpty() ? 0 : m.captured(6).toInt();
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return double(date.toJulianDay() - QDate(1899, 12, 30).toJulianDay()) +
           (hour * 3600 + minute * 60 + second) / 86400.0;
}

QString realLiteral(double value) {
    QString text = QString::number(value, 'g', 17);
    if (!text.contains(u'.') && !text.contains(u'e')) text += QStringLiteral(".0");
    return text;
}

// One [qualifier.]column [AS] alias item of a select list.
struct ColumnAlias {
    QString column;
    QString alias;
};

std::optional<ColumnAlias> columnAliasOf(const std::vector<const Node*>& item) {
    const size_t n = item.size();
    if (n < 2) return std::nullopt;
    const std::optional<QString> alias = identifierOf(*item[n - 1]);
    size_t end = n - 1; // the reference is item[0, end)
    if (end >= 2 && isWordText(*item[end - 1], "AS")) --end;
    if (!alias || end % 2 == 0) return std::nullopt;
    for (size_t i = 0; i < end; ++i)
        if (i % 2 == 0 ? !identifierOf(*item[i]) : !item[i]->isSym(".")) return std::nullopt;
    return ColumnAlias{*identifierOf(*item[end - 1]), *alias};
}

void collectColumnAliases(const Nodes& nodes, std::vector<ColumnAlias>& out) {
    for (const Node& n : nodes)
        if (n.group) collectColumnAliases(n.children, out);
    const std::vector<size_t> sig = sigIndexes(nodes);
    for (size_t k = 0; k < sig.size(); ++k) {
        if (!isWordText(nodes[sig[k]], "SELECT")) continue;
        ++k;
        if (k < sig.size() && (isWordText(nodes[sig[k]], "DISTINCT") || isWordText(nodes[sig[k]], "ALL") ||
                               isWordText(nodes[sig[k]], "UNIQUE")))
            ++k;
        std::vector<const Node*> item;
        auto flush = [&] {
            if (const std::optional<ColumnAlias> a = columnAliasOf(item)) out.push_back(*a);
            item.clear();
        };
        for (; k < sig.size(); ++k) {
            const Node& n = nodes[sig[k]];
            if (isWordText(n, "FROM") || isWordText(n, "INTO") || isWordText(n, "UNION") ||
                isWordText(n, "EXCEPT") || isWordText(n, "INTERSECT"))
                break;
            if (n.isSym(","))
                flush();
            else
                item.push_back(&n);
        }
        flush();
    }
}

// The date columns and every alias the statement gives one (or an alias of one), at any depth.
QSet<QString> dateNamesOf(const Nodes& tree, const Catalog& catalog) {
    std::vector<ColumnAlias> aliases;
    collectColumnAliases(tree, aliases);
    QSet<QString> names = catalog.dateColumns;
    for (bool grew = true; grew;) {
        grew = false;
        for (const ColumnAlias& a : aliases) {
            if (names.contains(a.column) && !names.contains(a.alias)) {
                names.insert(a.alias);
                grew = true;
            }
        }
    }
    return names;
}

// NAME(arguments) as one node that takes the place of an operand.
Node callOf(const char* name, Nodes arguments) {
    Node call{symbol("("), {}, true, true, true};
    call.children.push_back(Node{word(QString::fromLatin1(name)), {}, false, true});
    call.children.push_back(Node{symbol("("), std::move(arguments), true, true});
    return call;
}

// Operators that take an operand before a comparison can.
bool bindsTighter(const Node& n) {
    static const QSet<QString> operators = {"+", "-", "*", "/", "||", "."};
    return !n.group && n.token.kind == Kind::Symbol && operators.contains(n.token.text);
}

// What an expression yields, as far as its text tells: Oracle's date arithmetic makes
// date - date a number of days and date ± number a date.
enum class ExprKind { Unknown, Date, Number, Text };

bool isComparison(const Node& n) {
    static const QSet<QString> comparisons = {"=", "<>", "!=", "<", ">", "<=", ">=", "^=", "~="};
    return !n.group && n.token.kind == Kind::Symbol && comparisons.contains(n.token.text);
}

// Where an operand of a comparison, BETWEEN or IN ends: a comma, a comparison or a keyword.
bool endsOperand(const Node& n) {
    return n.isSym(",") || isComparison(n) || (n.isWordNode() && isKeyword(n.token.text));
}

std::vector<const Node*> significantNodes(const Nodes& nodes) {
    std::vector<const Node*> out;
    for (const Node& n : nodes)
        if (n.isSig()) out.push_back(&n);
    return out;
}

ExprKind kindOfExpression(const std::vector<const Node*>& e, const QSet<QString>& dateNames);
std::optional<ExprKind> kindOfCase(const std::vector<const Node*>& e, const QSet<QString>& dateNames);

// CAST(x AS type): the type's kind.
ExprKind kindOfCast(const Node& arguments) {
    static const QSet<QString> texts = {"VARCHAR", "VARCHAR2", "CHAR", "NVARCHAR2", "NCHAR", "CLOB", "TEXT"};
    static const QSet<QString> numbers = {"NUMBER", "NUMERIC", "INTEGER", "INT", "DECIMAL", "FLOAT"};
    const std::vector<const Node*> e = significantNodes(arguments.children);
    for (std::size_t i = 0; i + 1 < e.size(); ++i) {
        if (!isWordText(*e[i], "AS") || !e[i + 1]->isWordNode()) continue;
        const QString& type = e[i + 1]->token.text;
        if (texts.contains(type)) return ExprKind::Text;
        if (numbers.contains(type)) return ExprKind::Number;
        if (type == QLatin1String("DATE") || type == QLatin1String("TIMESTAMP")) return ExprKind::Date;
    }
    return ExprKind::Unknown;
}

ExprKind kindOfCall(const QString& name, const Node& arguments, const QSet<QString>& dateNames) {
    static const QSet<QString> dates = {"TO_DATE",  "ORA_SYSDATE", "ADD_MONTHS",
                                        "LAST_DAY", "NEXT_DAY",    "ORA_TEXT_TO_DATE"};
    static const QSet<QString> texts = {
        "TO_CHAR", "ORA_CONCAT", "SUBSTR",  "LPAD", "RPAD",    "UPPER",     "LOWER",  "TRIM",
        "LTRIM",   "RTRIM",      "INITCAP", "CHR",  "REPLACE", "TRANSLATE", "CONCAT", "ORA_DATE_TO_TEXT"};
    static const QSet<QString> numbers = {
        "TO_NUMBER", "COUNT",          "SUM", "LENGTH", "MOD",   "ABS", "FLOOR", "CEIL", "SIGN",
        "INSTR",     "MONTHS_BETWEEN", "AVG", "ASCII",  "POWER", "SQRT"};
    static const QSet<QString> asFirst = {"TRUNC", "ROUND",    "MAX",      "MIN",
                                          "NVL",   "COALESCE", "GREATEST", "LEAST"};
    if (name == QLatin1String("CAST")) return kindOfCast(arguments);
    if (dates.contains(name)) return ExprKind::Date;
    if (texts.contains(name)) return ExprKind::Text;
    if (numbers.contains(name)) return ExprKind::Number;
    if (!asFirst.contains(name)) return ExprKind::Unknown;
    std::vector<const Node*> first;
    for (const Node& n : arguments.children) {
        if (n.isSym(",")) break;
        if (n.isSig()) first.push_back(&n);
    }
    return kindOfExpression(first, dateNames);
}

ExprKind kindOfTerm(const std::vector<const Node*>& t, const QSet<QString>& dateNames) {
    if (t.empty()) return ExprKind::Unknown;
    for (const Node* n : t) {
        if (n->isSym("||")) return ExprKind::Text;
        if (n->isSym("*") || n->isSym("/")) return ExprKind::Number;
    }
    if (t.front()->isSym("-") || t.front()->isSym("+")) {
        const ExprKind rest = kindOfTerm({t.begin() + 1, t.end()}, dateNames);
        return rest == ExprKind::Number ? rest : ExprKind::Unknown;
    }
    const Node& first = *t.front();
    if (t.size() == 1) {
        if (first.group && !first.bare) return kindOfExpression(significantNodes(first.children), dateNames);
        if (first.group) {
            const std::vector<const Node*> inner = significantNodes(first.children);
            if (const std::optional<ExprKind> k = kindOfCase(inner, dateNames)) return *k;
            return kindOfTerm(inner, dateNames);
        }
        if (first.token.kind == Kind::String) return ExprKind::Text;
        if (first.token.kind == Kind::Number) return ExprKind::Number;
        const std::optional<QString> id = identifierOf(first);
        return id && dateNames.contains(*id) && !isKeyword(*id) ? ExprKind::Date : ExprKind::Unknown;
    }
    if (t.size() == 2 && first.isWordNode() && t[1]->group)
        return kindOfCall(first.token.text, *t[1], dateNames);
    // A dotted name: its last part.
    for (std::size_t i = 1; i < t.size(); i += 2)
        if (!t[i]->isSym(".") || !identifierOf(*t[i - 1])) return ExprKind::Unknown;
    if (t.size() % 2 == 0) return ExprKind::Unknown;
    const std::optional<QString> id = identifierOf(*t.back());
    return id && dateNames.contains(*id) ? ExprKind::Date : ExprKind::Unknown;
}

// CASE ... THEN r ... END alone: the kind of its first result (Oracle's CASE, and DECODE
// written as one, give all their results one kind).
std::optional<ExprKind> kindOfCase(const std::vector<const Node*>& e, const QSet<QString>& dateNames) {
    if (e.empty() || !isWordText(*e.front(), "CASE") || !isWordText(*e.back(), "END")) return std::nullopt;
    int depth = 0;
    bool inResult = false;
    std::vector<const Node*> result;
    for (std::size_t i = 1; i + 1 < e.size(); ++i) {
        const Node& n = *e[i];
        if (depth == 0 && inResult && (isWordText(n, "WHEN") || isWordText(n, "ELSE"))) break;
        if (isWordText(n, "CASE")) ++depth;
        if (isWordText(n, "END")) --depth;
        if (inResult) result.push_back(&n);
        if (depth == 0 && isWordText(n, "THEN")) inResult = true;
    }
    return result.empty() ? ExprKind::Unknown : kindOfExpression(result, dateNames);
}

ExprKind kindOfExpression(const std::vector<const Node*>& e, const QSet<QString>& dateNames) {
    if (const std::optional<ExprKind> k = kindOfCase(e, dateNames)) return *k;
    ExprKind kind = ExprKind::Unknown;
    bool minus = false;
    bool first = true;
    std::vector<const Node*> term;
    const auto fold = [&] {
        const ExprKind next = kindOfTerm(term, dateNames);
        term.clear();
        if (first) {
            kind = next;
            first = false;
        } else if (kind == ExprKind::Date && next == ExprKind::Date) {
            kind = minus ? ExprKind::Number : ExprKind::Unknown;
        } else if ((kind == ExprKind::Date && next == ExprKind::Number) ||
                   (kind == ExprKind::Number && next == ExprKind::Date && !minus)) {
            kind = ExprKind::Date;
        } else if (kind != next || kind == ExprKind::Date) {
            kind = ExprKind::Unknown;
        }
    };
    for (const Node* n : e) {
        if (endsOperand(*n)) return ExprKind::Unknown; // not one expression
        const bool sign = n->isSym("+") || n->isSym("-");
        const bool binary =
            sign && !term.empty() && !(term.back()->token.kind == Kind::Symbol && !term.back()->group);
        if (binary) {
            fold();
            minus = n->isSym("-");
            continue;
        }
        term.push_back(n);
    }
    if (term.empty()) return ExprKind::Unknown;
    fold();
    return kind;
}

// A CASE expression built node by node, kept as one operand.
struct CaseBuilder {
    Nodes out;
    void add(const char* keyword) {
        out.push_back(Node{space(), {}, false, true});
        out.push_back(Node{word(QString::fromLatin1(keyword)), {}, false, true});
        out.push_back(Node{space(), {}, false, true});
    }
    // In parentheses, so its own operators bind as written.
    void add(Nodes expression) { out.push_back(Node{symbol("("), std::move(expression), true, true}); }
    void call(const char* name, std::vector<Nodes> args) {
        Node group{symbol("("), {}, true, true};
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (i > 0) group.children.push_back(Node{symbol(","), {}, false, true});
            group.children.insert(group.children.end(), std::make_move_iterator(args[i].begin()),
                                  std::make_move_iterator(args[i].end()));
        }
        out.push_back(Node{word(QString::fromLatin1(name)), {}, false, true});
        out.push_back(std::move(group));
    }
    Node done() {
        out.push_back(Node{space(), {}, false, true});
        out.push_back(Node{word(QStringLiteral("END")), {}, false, true});
        Node bare{symbol("("), std::move(out), true, true, true};
        return bare;
    }
};

struct DatePass {
    const QSet<QString>& dateNames;
    const DialectTarget& target;

    bool isDateName(const Node& n) const {
        const std::optional<QString> id = identifierOf(n);
        return id && dateNames.contains(*id);
    }
    // First sig position of the dotted name that ends at sig position e.
    static size_t referenceStart(const Nodes& nodes, const std::vector<size_t>& sig, size_t e) {
        size_t s = e;
        while (s >= 2 && nodes[sig[s - 1]].isSym(".") && identifierOf(nodes[sig[s - 2]]))
            s -= 2;
        return s;
    }
    // Last sig position of the dotted name that starts at sig position s, unless it is a call.
    static std::optional<size_t> referenceEnd(const Nodes& nodes, const std::vector<size_t>& sig, size_t s) {
        if (!identifierOf(nodes[sig[s]])) return std::nullopt;
        size_t e = s;
        while (e + 2 < sig.size() && nodes[sig[e + 1]].isSym(".") && identifierOf(nodes[sig[e + 2]]))
            e += 2;
        if (e + 1 < sig.size() && nodes[sig[e + 1]].group) return std::nullopt;
        return e;
    }
    // Sig positions s..e make a whole operand of a comparison: no tighter operator takes them.
    static bool standsAlone(const Nodes& nodes, const std::vector<size_t>& sig, size_t s, size_t e) {
        return (s == 0 || !bindsTighter(nodes[sig[s - 1]])) &&
               (e + 1 >= sig.size() || !bindsTighter(nodes[sig[e + 1]]));
    }

    // The date column that ends at sig position k (a possibly dotted name not called as a function).
    bool isDateColumnEnd(const Nodes& nodes, const std::vector<size_t>& sig, size_t k) const {
        return isDateName(nodes[sig[k]]);
    }
    bool isDateColumnStart(const Nodes& nodes, const std::vector<size_t>& sig, size_t k) const {
        const std::optional<size_t> e = referenceEnd(nodes, sig, k);
        return e && isDateName(nodes[sig[*e]]);
    }
    // Where the date operand that ends at sig position e starts, when it is a whole operand.
    std::optional<size_t> wholeDateEndingAt(const Nodes& nodes, const std::vector<size_t>& sig,
                                            size_t e) const {
        if (!isDateName(nodes[sig[e]]) || (e + 1 < sig.size() && nodes[sig[e + 1]].group))
            return std::nullopt;
        const size_t s = referenceStart(nodes, sig, e);
        return standsAlone(nodes, sig, s, e) ? std::optional<size_t>(s) : std::nullopt;
    }
    // Where the date operand that starts at sig position s ends, when it is a whole operand.
    std::optional<size_t> wholeDateStartingAt(const Nodes& nodes, const std::vector<size_t>& sig,
                                              size_t s) const {
        const std::optional<size_t> e = referenceEnd(nodes, sig, s);
        if (!e || !isDateName(nodes[sig[*e]]) || !standsAlone(nodes, sig, s, *e)) return std::nullopt;
        return e;
    }
    static bool isWholeParameter(const Nodes& nodes, const std::vector<size_t>& sig, size_t k) {
        const Node& n = nodes[sig[k]];
        return !n.group && n.token.kind == Kind::Parameter && standsAlone(nodes, sig, k, k);
    }

    // An engine that stores dates as dates converts the text itself, with the session's
    // date style; only day counts need the literal rewritten.
    void convertLiteral(Node& n) const {
        if (!target.datesAsDayCounts || n.group || n.token.kind != Kind::String) return;
        if (const std::optional<double> days = dayCountOf(n.token.stringValue()))
            n.token = Token{Kind::Number, realLiteral(*days), n.token.position};
    }
    // The operand at sig position k of a comparison with a date: a literal becomes its day
    // count; a parameter is read as a date when both it and the date are whole operands.
    void convert(Nodes& nodes, const std::vector<size_t>& sig, size_t k, bool wholeDate) const {
        Node& n = nodes[sig[k]];
        if ((wholeDate && isWholeParameter(nodes, sig, k)) || startsDateArithmetic(nodes, sig, k))
            n = callOf("ORA_TEXT_TO_DATE", Nodes{n});
        else
            convertLiteral(n);
    }
    // :p + n or :p - n compared with a date, on an engine with a date type: the parameter is
    // a date even while it is null (the server would take a null for a number there).
    bool startsDateArithmetic(const Nodes& nodes, const std::vector<size_t>& sig, size_t k) const {
        const Node& n = nodes[sig[k]];
        return !target.datesAsDayCounts && !n.group && n.token.kind == Kind::Parameter &&
               k + 1 < sig.size() && (nodes[sig[k + 1]].isSym("+") || nodes[sig[k + 1]].isSym("-")) &&
               (k == 0 || !bindsTighter(nodes[sig[k - 1]]));
    }

    // The operand of a comparison that ends (starts) at sig position e (s): up to the
    // nearest comma, comparison or keyword.
    static size_t operandStart(const Nodes& nodes, const std::vector<size_t>& sig, size_t e) {
        size_t s = e;
        while (s > 0 && !endsOperand(nodes[sig[s - 1]]))
            --s;
        return s;
    }
    static size_t operandEnd(const Nodes& nodes, const std::vector<size_t>& sig, size_t s) {
        size_t e = s;
        while (e + 1 < sig.size() && !endsOperand(nodes[sig[e + 1]]))
            ++e;
        return e;
    }
    bool isDateExpression(const Nodes& nodes, const std::vector<size_t>& sig, size_t s, size_t e) const {
        std::vector<const Node*> range;
        for (size_t i = s; i <= e; ++i)
            range.push_back(&nodes[sig[i]]);
        return kindOfExpression(range, dateNames) == ExprKind::Date;
    }

    // A date-shaped literal compared with a parameter: a date when the parameter is bound
    // as one (a day count), else the text as written.
    void literalAsKindOf(Node& literal, const Node& parameter) const {
        if (!target.datesAsDayCounts || literal.group || literal.token.kind != Kind::String) return;
        const std::optional<double> days = dayCountOf(literal.token.stringValue());
        if (!days) return;
        CaseBuilder b;
        b.add("CASE");
        b.add("WHEN");
        b.call("typeof", {Nodes{parameter}});
        b.add("IN ('real', 'integer') THEN");
        b.add(Nodes{Node{Token{Kind::Number, realLiteral(*days), 0}, {}, false, true}});
        b.add("ELSE");
        b.add(Nodes{literal});
        literal = b.done();
    }

    // UPPER(date) / LOWER(date): the argument as text.
    void dateArgumentAsText(Node& arguments) const {
        const std::vector<size_t> inner = sigIndexes(arguments.children);
        if (inner.empty() || !isDateName(arguments.children[inner.back()]) ||
            referenceStart(arguments.children, inner, inner.size() - 1) != 0)
            return;
        arguments.children = Nodes{callOf("ORA_DATE_TO_TEXT", std::move(arguments.children))};
    }

    void run(Nodes& nodes) const {
        for (Node& n : nodes)
            if (n.group) run(n.children);
        const std::vector<size_t> sig = sigIndexes(nodes);
        std::vector<std::pair<size_t, size_t>> asText; // sig ranges of dates under LIKE, in order
        auto writeAsText = [&asText](size_t s, size_t e) {
            if (asText.empty() || s > asText.back().second) asText.emplace_back(s, e);
        };
        bool assignments = false; // in the SET list of an UPDATE
        for (size_t k = 0; k < sig.size(); ++k) {
            Node& n = nodes[sig[k]];
            if (n.group) continue;
            if (isWordText(n, "SET"))
                assignments = true;
            else if (isWordText(n, "WHERE"))
                assignments = false;
            if (isComparison(n)) {
                if (k == 0 || k + 1 >= sig.size()) continue;
                if (isDateColumnEnd(nodes, sig, k - 1)) {
                    const std::optional<size_t> s = wholeDateEndingAt(nodes, sig, k - 1);
                    // SET date = :value stores the value as it is bound.
                    const bool assignment =
                        s && assignments && n.token.text == QLatin1String("=") &&
                        (*s == 0 || nodes[sig[*s - 1]].isSym(",") || isWordText(nodes[sig[*s - 1]], "SET"));
                    convert(nodes, sig, k + 1, s && !assignment);
                } else if (isDateColumnStart(nodes, sig, k + 1)) {
                    convert(nodes, sig, k - 1, wholeDateStartingAt(nodes, sig, k + 1).has_value());
                } else if (operandEnd(nodes, sig, k + 1) == k + 1 &&
                           isDateExpression(nodes, sig, operandStart(nodes, sig, k - 1), k - 1)) {
                    // Any other date-valued expression: TRUNC(date), TO_DATE(...), SYSDATE, date + n.
                    convert(nodes, sig, k + 1, true);
                } else if (operandStart(nodes, sig, k - 1) == k - 1 &&
                           isDateExpression(nodes, sig, k + 1, operandEnd(nodes, sig, k + 1))) {
                    convert(nodes, sig, k - 1, true);
                } else if (isWholeParameter(nodes, sig, k - 1) && operandEnd(nodes, sig, k + 1) == k + 1) {
                    literalAsKindOf(nodes[sig[k + 1]], nodes[sig[k - 1]]);
                } else if (isWholeParameter(nodes, sig, k + 1) && operandStart(nodes, sig, k - 1) == k - 1) {
                    literalAsKindOf(nodes[sig[k - 1]], nodes[sig[k + 1]]);
                }
                continue;
            }
            if (isWordText(n, "LIKE")) {
                const size_t left = k > 0 && isWordText(nodes[sig[k - 1]], "NOT") ? k - 1 : k;
                if (left > 0)
                    if (const std::optional<size_t> s = wholeDateEndingAt(nodes, sig, left - 1))
                        writeAsText(*s, left - 1);
                if (k + 1 < sig.size())
                    if (const std::optional<size_t> e = wholeDateStartingAt(nodes, sig, k + 1))
                        writeAsText(k + 1, *e);
                continue;
            }
            if ((isWordText(n, "UPPER") || isWordText(n, "LOWER")) && k + 1 < sig.size() &&
                nodes[sig[k + 1]].group && !(k > 0 && nodes[sig[k - 1]].isSym("."))) {
                dateArgumentAsText(nodes[sig[k + 1]]);
                continue;
            }
            size_t c = k; // the column before BETWEEN / IN, skipping NOT
            if (c > 0 && isWordText(nodes[sig[c - 1]], "NOT")) --c;
            if (c == 0 || !(isWordText(n, "BETWEEN") || isWordText(n, "IN"))) continue;
            bool wholeDate = false;
            if (isDateColumnEnd(nodes, sig, c - 1))
                wholeDate = wholeDateEndingAt(nodes, sig, c - 1).has_value();
            else if (isDateExpression(nodes, sig, operandStart(nodes, sig, c - 1), c - 1))
                wholeDate = true;
            else
                continue;
            if (isWordText(n, "BETWEEN") && k + 3 < sig.size() && isWordText(nodes[sig[k + 2]], "AND")) {
                convert(nodes, sig, k + 1, wholeDate);
                convert(nodes, sig, k + 3, wholeDate);
            } else if (isWordText(n, "IN") && k + 1 < sig.size() && nodes[sig[k + 1]].group) {
                Nodes& items = nodes[sig[k + 1]].children;
                const std::vector<size_t> inner = sigIndexes(items);
                for (size_t j = 0; j < inner.size(); ++j) {
                    const bool alone = (j == 0 || items[inner[j - 1]].isSym(",")) &&
                                       (j + 1 == inner.size() || items[inner[j + 1]].isSym(","));
                    if (alone) convert(items, inner, j, wholeDate);
                }
            }
        }
        for (auto it = asText.rbegin(); it != asText.rend(); ++it) {
            const auto first = qsizetype(sig[it->first]), last = qsizetype(sig[it->second]);
            // Moved, not copied: a copy would cost the whole subtree at every level.
            Nodes date(std::make_move_iterator(nodes.begin() + first),
                       std::make_move_iterator(nodes.begin() + last + 1));
            nodes.erase(nodes.begin() + first, nodes.begin() + last + 1);
            nodes.insert(nodes.begin() + first, callOf("ORA_DATE_TO_TEXT", std::move(date)));
        }
    }
};

// ---------------------------------------------------------------------------------------
// DECODE and NVL2 -> CASE, so that only the branch taken is evaluated, as on Oracle

// The argument list of a call named by nodes[i]: the index of its parenthesised group, or
// none when no such group follows the name (a bare group is a list, not a call's arguments).
std::optional<size_t> argumentGroupOf(const Nodes& nodes, size_t i) {
    size_t g = i + 1;
    while (g < nodes.size() && !nodes[g].isSig())
        ++g;
    if (g >= nodes.size() || !nodes[g].group || nodes[g].bare) return std::nullopt;
    return g;
}

// The arguments of a call, split at its top-level commas, spaces and comments kept.
std::vector<Nodes> argumentsOf(Nodes children) {
    std::vector<Nodes> parts(1);
    for (Node& n : children) {
        if (n.isSym(","))
            parts.emplace_back();
        else
            parts.back().push_back(std::move(n));
    }
    return parts;
}

// One significant node of the given kind, alone in its argument.
const Node* soleLeaf(const Nodes& arg) {
    const Node* only = nullptr;
    for (const Node& n : arg) {
        if (!n.isSig()) continue;
        if (only) return nullptr;
        only = &n;
    }
    return only && !only->group ? only : nullptr;
}

bool isNullArgument(const Nodes& arg) {
    const Node* n = soleLeaf(arg);
    return n && isWordText(*n, "NULL");
}

ExprKind kindOfArgument(const Nodes& arg, const QSet<QString>& dateNames) {
    return kindOfExpression(significantNodes(arg), dateNames);
}

const char* oracleTypeName(ExprKind kind) {
    return kind == ExprKind::Text ? "CHAR" : kind == ExprKind::Number ? "NUMBER" : "DATE";
}

// The argument as Oracle converts it implicitly to a kind: to text (a date in the session's
// format), to a number (a text that is no number raises ORA-01722), to a date (a text in the
// session's format). What is of that kind already, a NULL, or of a kind not known here stays.
Nodes asKind(Nodes arg, ExprKind kind, const QSet<QString>& dateNames) {
    if (kind == ExprKind::Unknown || isNullArgument(arg)) return arg;
    const ExprKind has = kindOfArgument(arg, dateNames);
    if (has == kind) return arg;
    if (kind == ExprKind::Text)
        return Nodes{callOf(has == ExprKind::Date ? "ORA_DATE_TO_TEXT" : "TO_CHAR", std::move(arg))};
    if (kind == ExprKind::Number)
        return has == ExprKind::Date ? arg : Nodes{callOf("TO_NUMBER", std::move(arg))};
    return has == ExprKind::Text ? Nodes{callOf("ORA_TEXT_TO_DATE", std::move(arg))} : arg;
}

// DECODE(e, s1, r1, ..., d): a search matches e with null matching null. Oracle converts e
// and every search to the kind of the first search before comparing (ORA_DECODE_TEXT,
// ORA_DECODE_NUMBER; ORA_DECODE_MATCH, as e's kind, when the first search's kind is not known
// here), and every result to the kind of the first result (text when that one is NULL).
Node decodeAsCase(std::vector<Nodes> args, const QSet<QString>& dateNames) {
    const ExprKind searchKind = kindOfArgument(args[1], dateNames);
    const ExprKind resultKind = isNullArgument(args[2]) ? ExprKind::Text : kindOfArgument(args[2], dateNames);
    const char* match = searchKind == ExprKind::Text     ? "ORA_DECODE_TEXT"
                        : searchKind == ExprKind::Number ? "ORA_DECODE_NUMBER"
                                                         : "ORA_DECODE_MATCH";
    // The functions compare numbers and texts as their kind; a date is written as text first.
    const auto compared = [&](Nodes x) {
        return searchKind == ExprKind::Text && kindOfArgument(x, dateNames) == ExprKind::Date
                   ? Nodes{callOf("ORA_DATE_TO_TEXT", std::move(x))}
                   : x;
    };
    const Nodes expr = compared(args[0]);
    const auto result = [&](Nodes r, CaseBuilder& b) { b.add(asKind(std::move(r), resultKind, dateNames)); };
    CaseBuilder b;
    b.add("CASE");
    std::size_t i = 1;
    for (; i + 1 < args.size(); i += 2) {
        b.add("WHEN");
        Nodes& search = args[i];
        if (isNullArgument(search)) {
            b.add(expr);
            b.add("IS NULL");
        } else {
            b.call(match, {expr, compared(std::move(search))});
        }
        b.add("THEN");
        result(std::move(args[i + 1]), b);
    }
    if (i < args.size()) {
        b.add("ELSE");
        result(std::move(args[i]), b);
    }
    return b.done();
}

// NVL2(e, a, b): a when e is not null, else b, converted to a's kind.
Node nvl2AsCase(std::vector<Nodes> args, const QSet<QString>& dateNames) {
    const ExprKind kind = kindOfArgument(args[1], dateNames);
    CaseBuilder b;
    b.add("CASE");
    b.add("WHEN");
    b.add(std::move(args[0]));
    b.add("IS NOT NULL THEN");
    b.add(std::move(args[1]));
    b.add("ELSE");
    b.add(asKind(std::move(args[2]), kind, dateNames));
    return b.done();
}

// A bare NULL argument: the built-ins that give null for a null argument give null without
// being called (an engine may not know which of its overloads an untyped null is for), and
// NVL with a NULL is its other argument.
bool strictBuiltIn(const QString& name) {
    static const QSet<QString> names = {
        "ROUND", "TRUNC",  "TO_CHAR", "TO_NUMBER", "TO_DATE",    "SUBSTR",         "INSTR",    "LENGTH",
        "UPPER", "LOWER",  "INITCAP", "LPAD",      "RPAD",       "LTRIM",          "RTRIM",    "TRIM",
        "ABS",   "MOD",    "SIGN",    "FLOOR",     "CEIL",       "POWER",          "SQRT",     "ADD_MONTHS",
        "CHR",   "ASCII",  "LAST_DAY", "NEXT_DAY", "TRANSLATE",  "MONTHS_BETWEEN", "GREATEST", "LEAST"};
    return names.contains(name);
}

void nullArgumentPass(Nodes& nodes) {
    for (Node& n : nodes)
        if (n.group) nullArgumentPass(n.children);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isWordNode() || (i > 0 && nodes[i - 1].isSym("."))) continue;
        const QString& name = nodes[i].token.text;
        const bool nvl = name == QLatin1String("NVL");
        if (!nvl && !strictBuiltIn(name)) continue;
        const std::optional<size_t> call = argumentGroupOf(nodes, i);
        if (!call) continue;
        const size_t g = *call;
        std::vector<Nodes> args = argumentsOf(nodes[g].children);
        const auto isNull = [](const Nodes& a) { return isNullArgument(a); };
        if (std::none_of(args.begin(), args.end(), isNull) || (nvl && args.size() != 2)) continue;
        Node replacement{word(QStringLiteral("NULL")), {}, false, true};
        if (nvl) {
            replacement = Node{symbol("("), std::move(args[isNull(args[0]) ? 1 : 0]), true, true};
        } else {
            // A null of the function's kind, so a function around it converts as on Oracle
            // (NVL(TO_CHAR(NULL), 5) is the text '5').
            const ExprKind kind = kindOfCall(name, nodes[g], {});
            const auto leaf = [](Token t) { return Node{std::move(t), {}, false, true}; };
            const QString type = kind == ExprKind::Text     ? QStringLiteral("VARCHAR")
                                 : kind == ExprKind::Number ? QStringLiteral("NUMERIC")
                                                            : QStringLiteral("TIMESTAMP");
            if (kind != ExprKind::Unknown)
                replacement =
                    callOf("CAST", Nodes{leaf(word(QStringLiteral("NULL"))), leaf(space()),
                                         leaf(word(QStringLiteral("AS"))), leaf(space()), leaf(word(type))});
        }
        nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(g) + 1);
        nodes.insert(nodes.begin() + qsizetype(i), std::move(replacement));
    }
}

[[noreturn]] void inconsistentKinds(ExprKind expected, ExprKind got, const char* where) {
    throw DatabaseError(QStringLiteral("ORA-00932: inconsistent datatypes: expected %1 got %2 in %3")
                            .arg(QLatin1String(oracleTypeName(expected)), QLatin1String(oracleTypeName(got)),
                                 QLatin1String(where)));
}

// Expressions whose kinds Oracle requires to agree: a text and a number among them (as far as
// the text tells) are Oracle's error.
void requireOneKind(const std::vector<ExprKind>& kinds, const char* where) {
    std::optional<ExprKind> first;
    for (const ExprKind k : kinds) {
        if (k != ExprKind::Text && k != ExprKind::Number) continue;
        if (!first)
            first = k;
        else if (k != *first)
            inconsistentKinds(*first, k, where);
    }
}

// The results of each CASE written at this level (THEN and ELSE expressions).
void checkCaseResults(const Nodes& nodes, const QSet<QString>& dateNames) {
    const std::vector<const Node*> e = significantNodes(nodes);
    for (std::size_t start = 0; start < e.size(); ++start) {
        if (!isWordText(*e[start], "CASE")) continue;
        std::vector<ExprKind> kinds;
        std::vector<const Node*> result;
        bool inResult = false;
        int depth = 0;
        for (std::size_t i = start; i < e.size(); ++i) {
            const Node& n = *e[i];
            const bool boundary =
                depth == 1 && (isWordText(n, "WHEN") || isWordText(n, "ELSE") || isWordText(n, "END"));
            if (boundary && inResult) {
                kinds.push_back(kindOfExpression(result, dateNames));
                result.clear();
                inResult = false;
            }
            if (isWordText(n, "CASE")) ++depth;
            if (isWordText(n, "END") && --depth == 0) break;
            if (inResult) result.push_back(&n);
            if (depth == 1 && (isWordText(n, "THEN") || isWordText(n, "ELSE"))) inResult = true;
        }
        requireOneKind(kinds, "CASE");
    }
}

// NVL, GREATEST and LEAST take the kind of their first argument: Oracle converts the others
// to it. COALESCE's and NULLIF's arguments and CASE's results must be of one kind.
void resultKindPass(Nodes& nodes, const QSet<QString>& dateNames) {
    for (Node& n : nodes)
        if (n.group) resultKindPass(n.children, dateNames);
    checkCaseResults(nodes, dateNames);
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].isWordNode() || (i > 0 && nodes[i - 1].isSym("."))) continue;
        const QString& name = nodes[i].token.text;
        const bool coalesce = name == QLatin1String("COALESCE") || name == QLatin1String("NULLIF");
        if (!coalesce && name != QLatin1String("NVL") && name != QLatin1String("GREATEST") &&
            name != QLatin1String("LEAST"))
            continue;
        const std::optional<size_t> call = argumentGroupOf(nodes, i);
        if (!call) continue;
        const size_t g = *call;
        std::vector<Nodes> args = argumentsOf(nodes[g].children);
        if (coalesce) {
            std::vector<ExprKind> kinds;
            for (const Nodes& a : args)
                kinds.push_back(kindOfArgument(a, dateNames));
            requireOneKind(kinds, name == QLatin1String("NULLIF") ? "NULLIF" : "COALESCE");
            continue;
        }
        const ExprKind kind = kindOfArgument(args[0], dateNames);
        if (kind == ExprKind::Unknown || args.size() < 2) continue;
        Nodes children = std::move(args[0]);
        for (size_t a = 1; a < args.size(); ++a) {
            children.push_back(Node{symbol(","), {}, false, true});
            Nodes converted = asKind(std::move(args[a]), kind, dateNames);
            children.insert(children.end(), std::make_move_iterator(converted.begin()),
                            std::make_move_iterator(converted.end()));
        }
        nodes[g].children = std::move(children);
    }
}

// Format models of TO_CHAR that an engine would write otherwise than Oracle, refused: YEAR
// (the year spelled out) and L (the session's currency symbol).
void refuseUnwrittenFormats(const Nodes& nodes) {
    for (const Node& n : nodes)
        if (n.group) refuseUnwrittenFormats(n.children);
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!isWordText(nodes[i], "TO_CHAR") || (i > 0 && nodes[i - 1].isSym("."))) continue;
        const std::optional<size_t> call = argumentGroupOf(nodes, i);
        if (!call) continue;
        const size_t g = *call;
        const std::vector<Nodes> args = argumentsOf(nodes[g].children);
        const Node* format = args.size() == 2 ? soleLeaf(args[1]) : nullptr;
        if (!format || format->token.kind != Kind::String) continue;
        // The model's elements: without its quoted texts and blanks.
        QString model;
        bool quoted = false;
        for (const QChar ch : format->token.stringValue().toUpper()) {
            if (ch == u'"')
                quoted = !quoted;
            else if (!quoted && ch != u' ')
                model += ch;
        }
        if (model.contains(QLatin1String("YEAR")))
            throw DatabaseError(QStringLiteral("ORA-01821: date format not recognized: TO_CHAR cannot spell YEAR"));
        const auto ofNumbers = [](QChar ch) { return QStringLiteral("90,.GDL$SFMIPR").contains(ch); };
        if (model.contains(u'L') && std::all_of(model.begin(), model.end(), ofNumbers))
            throw DatabaseError(
                QStringLiteral("ORA-01481: invalid number format model: TO_CHAR cannot write the currency L"));
    }
}

// TO_CHAR(date, format) -> ORA_DATE_TO_TEXT(date, format) where dates are day counts: the
// format is read as a date's even where a number's would fit it too (D, the day of the week).
void dateToCharPass(Nodes& nodes, const QSet<QString>& dateNames) {
    for (Node& n : nodes)
        if (n.group) dateToCharPass(n.children, dateNames);
    for (size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (!isWordText(nodes[i], "TO_CHAR") || (i > 0 && nodes[i - 1].isSym("."))) continue;
        const std::optional<size_t> call = argumentGroupOf(nodes, i);
        if (!call) continue;
        const size_t g = *call;
        const std::vector<Nodes> args = argumentsOf(nodes[g].children);
        if (args.size() == 2 && kindOfArgument(args[0], dateNames) == ExprKind::Date)
            nodes[i].token.text = QStringLiteral("ORA_DATE_TO_TEXT");
    }
}

// Calls of functions the engine spells otherwise (a keyword of its own, such as GREATEST).
void renameFunctions(Nodes& nodes, const QHash<QString, QString>& names) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        Node& n = nodes[i];
        if (n.group) {
            renameFunctions(n.children, names);
            continue;
        }
        if (!n.isWordNode() || (i > 0 && nodes[i - 1].isSym("."))) continue;
        const auto renamed = names.constFind(n.token.text);
        if (renamed == names.constEnd()) continue;
        size_t g = i + 1;
        while (g < nodes.size() && !nodes[g].isSig())
            ++g;
        if (g < nodes.size() && nodes[g].group) n.token.text = *renamed;
    }
}

void lazyCallPass(Nodes& nodes, const QSet<QString>& dateNames) {
    for (Node& n : nodes)
        if (n.group) lazyCallPass(n.children, dateNames);
    for (size_t i = 0; i < nodes.size(); ++i) {
        const bool decode = isWordText(nodes[i], "DECODE");
        if (!decode && !isWordText(nodes[i], "NVL2")) continue;
        const std::optional<size_t> call = argumentGroupOf(nodes, i);
        if (!call) continue;
        const size_t g = *call;
        // A qualified name (SCHEMA.DECODE) is somebody else's routine.
        if (i > 0 && nodes[i - 1].isSym(".")) continue;
        // A call with the wrong number of arguments stays a call, which raises Oracle's error.
        const Nodes& children = nodes[g].children;
        const auto count =
            1 + std::count_if(children.begin(), children.end(), [](const Node& n) { return n.isSym(","); });
        if (decode ? count < 3 : count != 3) continue;
        std::vector<Nodes> args = argumentsOf(std::move(nodes[g].children));
        Node replacement =
            decode ? decodeAsCase(std::move(args), dateNames) : nvl2AsCase(std::move(args), dateNames);
        nodes.erase(nodes.begin() + qsizetype(i), nodes.begin() + qsizetype(g) + 1);
        nodes.insert(nodes.begin() + qsizetype(i), std::move(replacement));
    }
}

// ---------------------------------------------------------------------------------------
// a || b || c -> ORA_CONCAT(a, b, c)

// First sig position of the primary that ends at sig position e, or nullopt.
std::optional<size_t> primaryStart(const Nodes& nodes, const std::vector<size_t>& sig, size_t e) {
    const Node& last = nodes[sig[e]];
    size_t s = e;
    if (isWordText(last, "END")) {
        int depth = 0;
        for (size_t k = e + 1; k-- > 0;) {
            if (isWordText(nodes[sig[k]], "END"))
                ++depth;
            else if (isWordText(nodes[sig[k]], "CASE") && --depth == 0)
                return k;
        }
        return std::nullopt;
    }
    if (last.group) {
        if (s > 0 && operandWord(nodes[sig[s - 1]]))
            --s;
        else
            return s;
    } else if (!(operandWord(last) || valueLeaf(last) || last.isSym("*"))) {
        return std::nullopt;
    }
    if (last.isSym("*") && !(s > 0 && nodes[sig[s - 1]].isSym("."))) return std::nullopt;
    while (s >= 2 && nodes[sig[s - 1]].isSym(".") &&
           (operandWord(nodes[sig[s - 2]]) || nodes[sig[s - 2]].token.kind == Kind::QuotedName))
        s -= 2;
    return s;
}

// Last sig position of the primary that starts at sig position s, or nullopt.
std::optional<size_t> primaryEnd(const Nodes& nodes, const std::vector<size_t>& sig, size_t s) {
    const Node& first = nodes[sig[s]];
    if (isWordText(first, "CASE")) {
        int depth = 0;
        for (size_t k = s; k < sig.size(); ++k) {
            if (isWordText(nodes[sig[k]], "CASE"))
                ++depth;
            else if (isWordText(nodes[sig[k]], "END") && --depth == 0)
                return k;
        }
        return std::nullopt;
    }
    if (first.group) return s;
    if (first.token.kind == Kind::String || first.token.kind == Kind::Number ||
        first.token.kind == Kind::Parameter || isWordText(first, "NULL"))
        return s;
    if (!(operandWord(first) || first.token.kind == Kind::QuotedName)) return std::nullopt;
    size_t e = s;
    while (e + 2 < sig.size() && nodes[sig[e + 1]].isSym(".") &&
           (operandWord(nodes[sig[e + 2]]) || nodes[sig[e + 2]].token.kind == Kind::QuotedName))
        e += 2;
    if (e + 1 < sig.size() && nodes[sig[e + 1]].group && nodes[sig[e]].isWordNode()) ++e;
    return e;
}

// A '-' at sig position m that is a sign rather than a subtraction.
bool isUnaryMinus(const Nodes& nodes, const std::vector<size_t>& sig, size_t m) {
    if (!nodes[sig[m]].isSym("-")) return false;
    if (m == 0) return true;
    const Node& before = nodes[sig[m - 1]];
    return (!before.group && before.token.kind == Kind::Symbol && !before.isSym("*")) ||
           (before.isWordNode() && isKeyword(before.token.text));
}

void concatPass(Nodes& nodes, const DialectTarget& target) {
    for (Node& n : nodes)
        if (n.group) concatPass(n.children, target);
    size_t from = 0; // sig positions before this hold no convertible chain
    for (;;) {
        const std::vector<size_t> sig = sigIndexes(nodes);
        size_t k = from;
        while (k < sig.size() && !nodes[sig[k]].isSym("||"))
            ++k;
        if (k >= sig.size()) return;
        // || binds as + and - do, from the left, and * and / bind tighter: the operand before
        // it reaches back over sums and products (5 - 2 || 1 is '31'), the one after it is one
        // product ('a' || 1 * 2 is 'a2').
        const auto isArithmetic = [](const Node& n) {
            return n.isSym("+") || n.isSym("-") || n.isSym("*") || n.isSym("/");
        };
        std::optional<size_t> start = k > 0 ? primaryStart(nodes, sig, k - 1) : std::nullopt;
        while (start) {
            if (*start > 0 && isUnaryMinus(nodes, sig, *start - 1)) --*start;
            if (*start < 2 || !isArithmetic(nodes[sig[*start - 1]])) break;
            const std::optional<size_t> before = primaryStart(nodes, sig, *start - 2);
            if (!before) break;
            start = before;
        }
        const auto productEnd = [&](size_t s) -> std::optional<size_t> {
            if (s < sig.size() && nodes[sig[s]].isSym("-")) ++s;
            std::optional<size_t> end = s < sig.size() ? primaryEnd(nodes, sig, s) : std::nullopt;
            while (end && *end + 2 < sig.size() &&
                   (nodes[sig[*end + 1]].isSym("*") || nodes[sig[*end + 1]].isSym("/"))) {
                size_t next = *end + 2;
                if (nodes[sig[next]].isSym("-") && next + 1 < sig.size()) ++next;
                const std::optional<size_t> further = primaryEnd(nodes, sig, next);
                if (!further) break;
                end = further;
            }
            return end;
        };
        std::vector<std::pair<size_t, size_t>> operands; // sig ranges
        if (start) operands.emplace_back(*start, k - 1);
        size_t op = k;
        while (start && op < sig.size() && nodes[sig[op]].isSym("||")) {
            const std::optional<size_t> end = productEnd(op + 1);
            if (!end) break;
            operands.emplace_back(op + 1, *end);
            op = *end + 1;
        }
        if (operands.size() < 2) {
            from = k + 1; // left for the engine to run or reject as written
            continue;
        }
        // A function takes at most 127 arguments on SQLite (100 on PostgreSQL): a longer chain
        // becomes a tree of calls, each of at most 100, shallow enough for either parser.
        constexpr size_t maxArguments = 100;
        std::vector<Nodes> items;
        for (const auto& [firstSig, lastSig] : operands) {
            Nodes item;
            for (size_t j = sig[firstSig]; j <= sig[lastSig]; ++j)
                item.push_back(std::move(nodes[j])); // erased below
            if (!target.concatArgument.isEmpty()) {
                Nodes call;
                call.push_back(Node{word(target.concatArgument), {}, false, true});
                call.push_back(Node{symbol("("), std::move(item), true, true});
                item = std::move(call);
            }
            items.push_back(std::move(item));
        }
        const auto concatCall = [](std::vector<Nodes>::iterator begin, std::vector<Nodes>::iterator end) {
            Node call{symbol("("), {}, true, true};
            for (auto it = begin; it != end; ++it) {
                if (it != begin) {
                    call.children.push_back(Node{symbol(","), {}, false, true});
                    call.children.push_back(Node{space(), {}, false, true});
                }
                call.children.insert(call.children.end(), std::make_move_iterator(it->begin()),
                                     std::make_move_iterator(it->end()));
            }
            Nodes out;
            out.push_back(Node{word(QStringLiteral("ORA_CONCAT")), {}, false, true});
            out.push_back(std::move(call));
            return out;
        };
        while (items.size() > maxArguments) {
            std::vector<Nodes> level;
            for (size_t i = 0; i < items.size(); i += maxArguments)
                level.push_back(
                    concatCall(items.begin() + qsizetype(i),
                               items.begin() + qsizetype(std::min(items.size(), i + maxArguments))));
            items = std::move(level);
        }
        Nodes tail = concatCall(items.begin(), items.end());
        // The joined text taken by arithmetic (1 || 2 + 3) is read as a number, as Oracle does.
        const size_t after = operands.back().second + 1;
        const bool inArithmetic = after < sig.size() && isArithmetic(nodes[sig[after]]);
        if (inArithmetic) tail = Nodes{callOf("TO_NUMBER", std::move(tail))};
        const size_t first = sig[operands.front().first];
        const size_t last = sig[operands.back().second];
        nodes.erase(nodes.begin() + qsizetype(first), nodes.begin() + qsizetype(last) + 1);
        nodes.insert(nodes.begin() + qsizetype(first), std::make_move_iterator(tail.begin()),
                     std::make_move_iterator(tail.end()));
        from = operands.front().first + (inArithmetic ? 1 : 2);
    }
}

// ---------------------------------------------------------------------------------------
// A text meeting a number is read as a number, as Oracle converts it implicitly: an operand
// of arithmetic, a side of a comparison (=, <>, <, >, <=, >=, IN, BETWEEN) whose other side
// is a number, an argument of a numeric function -> TO_NUMBER(text), which raises
// ORA-01722 for a text that is no number and is null for a null. Only what the kinds seen
// here tell is converted: a column or a parameter of unknown kind stays as written, a text
// compared with a text stays a text comparison, and a date meeting a text is the date rules'.

struct TextAsNumberPass {
    const QSet<QString>& dateNames;

    ExprKind kindOf(const Nodes& nodes, const std::vector<size_t>& sig, size_t s, size_t e) const {
        std::vector<const Node*> range;
        for (size_t k = s; k <= e; ++k)
            range.push_back(&nodes[sig[k]]);
        return kindOfExpression(range, dateNames);
    }

    // The primary ending (starting) at sig position e (s): a call, a name, a value, a group or
    // a whole CASE ... END.
    static std::optional<size_t> before(const Nodes& nodes, const std::vector<size_t>& sig, size_t e) {
        if (nodes[sig[e]].bare) return e;
        return primaryStart(nodes, sig, e);
    }
    static std::optional<size_t> after(const Nodes& nodes, const std::vector<size_t>& sig, size_t s) {
        return primaryEnd(nodes, sig, s);
    }

    // A '+' or '-' at sig position k that takes an operand before it.
    static bool binarySign(const Nodes& nodes, const std::vector<size_t>& sig, size_t k) {
        if (k == 0) return false;
        const Node& b = nodes[sig[k - 1]];
        if (b.group) return true;
        if (b.token.kind == Kind::Symbol) return false;
        return !(b.isWordNode() && isKeyword(b.token.text)) || isWordText(b, "END");
    }

    // The whole operand of a comparison, IN or BETWEEN that ends (starts) at sig position e (s).
    static size_t operandFrom(const Nodes& nodes, const std::vector<size_t>& sig, size_t e) {
        if (isWordText(nodes[sig[e]], "END"))
            if (const std::optional<size_t> s = primaryStart(nodes, sig, e)) return *s;
        return DatePass::operandStart(nodes, sig, e);
    }
    static size_t operandTo(const Nodes& nodes, const std::vector<size_t>& sig, size_t s) {
        if (isWordText(nodes[sig[s]], "CASE"))
            if (const std::optional<size_t> e = primaryEnd(nodes, sig, s)) return *e;
        return DatePass::operandEnd(nodes, sig, s);
    }

    // Wraps the sig ranges in TO_NUMBER, from the last back so the places before stay valid.
    static void wrap(Nodes& nodes, const std::vector<size_t>& sig, std::vector<std::pair<size_t, size_t>> ranges) {
        std::sort(ranges.begin(), ranges.end());
        ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
        size_t wrappedFrom = sig.size();
        for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
            if (it->first > it->second || it->second >= wrappedFrom) continue;
            const auto first = qsizetype(sig[it->first]), last = qsizetype(sig[it->second]);
            Nodes text(std::make_move_iterator(nodes.begin() + first),
                       std::make_move_iterator(nodes.begin() + last + 1));
            nodes.erase(nodes.begin() + first, nodes.begin() + last + 1);
            nodes.insert(nodes.begin() + first, callOf("TO_NUMBER", std::move(text)));
            wrappedFrom = it->first;
        }
    }

    // ABS(text), MOD(text, n), ROUND(text, n), SUM(text), ...; ROUND and TRUNC of a date, or
    // of what may be one, keep their arguments, and so does a literal second argument of
    // theirs: a format such as 'MM' (a number is a day count where dates are kept so).
    void numericArguments(Nodes& nodes) const {
        static const QSet<QString> numeric = {"ABS", "SIGN", "CEIL",  "FLOOR", "MOD", "POWER",
                                              "SQRT", "SUM", "AVG", "ROUND", "TRUNC"};
        for (size_t i = 0; i + 1 < nodes.size(); ++i) {
            if (!nodes[i].isWordNode() || !numeric.contains(nodes[i].token.text) ||
                (i > 0 && nodes[i - 1].isSym(".")))
                continue;
            const std::optional<size_t> call = argumentGroupOf(nodes, i);
            if (!call) continue;
            const size_t g = *call;
            std::vector<Nodes> args = argumentsOf(nodes[g].children);
            const bool either = nodes[i].token.text == QLatin1String("ROUND") ||
                                nodes[i].token.text == QLatin1String("TRUNC");
            const ExprKind first = kindOfArgument(args[0], dateNames);
            if (either && first != ExprKind::Number && first != ExprKind::Text) continue;
            const std::vector<const Node*> firstSig = significantNodes(args[0]);
            if (!firstSig.empty() && (isWordText(*firstSig[0], "DISTINCT") || isWordText(*firstSig[0], "ALL")))
                continue;
            bool changed = false;
            for (size_t a = 0; a < args.size(); ++a) {
                if (kindOfArgument(args[a], dateNames) != ExprKind::Text) continue;
                const Node* leaf = soleLeaf(args[a]);
                if (either && a > 0 && leaf && leaf->token.kind == Kind::String) continue;
                args[a] = Nodes{callOf("TO_NUMBER", std::move(args[a]))};
                changed = true;
            }
            if (!changed) continue;
            Nodes children;
            for (size_t a = 0; a < args.size(); ++a) {
                if (a > 0) children.push_back(Node{symbol(","), {}, false, true});
                children.insert(children.end(), std::make_move_iterator(args[a].begin()),
                                std::make_move_iterator(args[a].end()));
            }
            nodes[g].children = std::move(children);
        }
    }

    // Every text operand of + - * / (and of a sign). Beside a date a text is a number of days
    // (date + text, date - text, text + date); text - date is left to the date rules.
    void arithmetic(Nodes& nodes) const {
        const std::vector<size_t> sig = sigIndexes(nodes);
        std::vector<std::pair<size_t, size_t>> texts;
        const auto isText = [&](size_t s, size_t e) { return kindOf(nodes, sig, s, e) == ExprKind::Text; };
        for (size_t k = 0; k + 1 < sig.size(); ++k) {
            const Node& op = nodes[sig[k]];
            const bool sign = op.isSym("+") || op.isSym("-");
            if (!sign && !op.isSym("*") && !op.isSym("/")) continue;
            const bool binary = sign ? binarySign(nodes, sig, k) : (k > 0 && before(nodes, sig, k - 1));
            if (!sign && !binary) continue; // COUNT(*), SELECT *, t.*
            size_t r = k + 1;
            while (r + 1 < sig.size() && (nodes[sig[r]].isSym("+") || nodes[sig[r]].isSym("-")))
                ++r;
            const std::optional<size_t> rEnd = after(nodes, sig, r);
            const std::optional<size_t> lStart = binary ? before(nodes, sig, k - 1) : std::nullopt;
            if (binary && !lStart) continue;
            const auto isDate = [&](size_t s, size_t e) { return kindOf(nodes, sig, s, e) == ExprKind::Date; };
            const bool dateLeft = lStart && isDate(*lStart, k - 1), dateRight = rEnd && isDate(r, *rEnd);
            if (dateLeft || dateRight) {
                if (!sign || !binary) continue;
                if (dateLeft && rEnd && isText(r, *rEnd)) texts.emplace_back(r, *rEnd);
                else if (dateRight && op.isSym("+") && isText(*lStart, k - 1)) texts.emplace_back(*lStart, k - 1);
                continue;
            }
            if (lStart && isText(*lStart, k - 1)) texts.emplace_back(*lStart, k - 1);
            if (rEnd && isText(r, *rEnd)) texts.emplace_back(r, *rEnd);
        }
        wrap(nodes, sig, std::move(texts));
    }

    // The text side of a comparison, IN list or BETWEEN whose other side is a number.
    void comparisons(Nodes& nodes) const {
        const std::vector<size_t> sig = sigIndexes(nodes);
        std::vector<std::pair<size_t, size_t>> texts;
        const auto kind = [&](size_t s, size_t e) { return kindOf(nodes, sig, s, e); };
        for (size_t k = 1; k + 1 < sig.size(); ++k) {
            const Node& n = nodes[sig[k]];
            if (isComparison(n)) {
                const size_t s = operandFrom(nodes, sig, k - 1), e = operandTo(nodes, sig, k + 1);
                const ExprKind left = kind(s, k - 1), right = kind(k + 1, e);
                if (left == ExprKind::Text && right == ExprKind::Number) texts.emplace_back(s, k - 1);
                if (left == ExprKind::Number && right == ExprKind::Text) texts.emplace_back(k + 1, e);
                continue;
            }
            const bool in = isWordText(n, "IN"), between = isWordText(n, "BETWEEN");
            if (!in && !between) continue;
            const size_t c = isWordText(nodes[sig[k - 1]], "NOT") ? k - 1 : k;
            if (c == 0) continue;
            const size_t s = operandFrom(nodes, sig, c - 1);
            const ExprKind left = kind(s, c - 1);
            if (left != ExprKind::Text && left != ExprKind::Number) continue;
            if (between) {
                size_t a = k + 1; // the AND between the bounds
                while (a < sig.size() && !isWordText(nodes[sig[a]], "AND"))
                    ++a;
                if (a == k + 1 || a + 1 >= sig.size()) continue;
                const size_t highEnd = operandTo(nodes, sig, a + 1);
                const ExprKind low = kind(k + 1, a - 1), high = kind(a + 1, highEnd);
                if (left == ExprKind::Number) {
                    if (low == ExprKind::Text) texts.emplace_back(k + 1, a - 1);
                    if (high == ExprKind::Text) texts.emplace_back(a + 1, highEnd);
                } else if ((low == ExprKind::Number || high == ExprKind::Number) && low != ExprKind::Text &&
                           high != ExprKind::Text) {
                    texts.emplace_back(s, c - 1);
                }
                continue;
            }
            Node& list = nodes[sig[k + 1]];
            if (!list.group || list.bare) continue;
            const std::vector<size_t> inner = sigIndexes(list.children);
            if (inner.empty() || isWordText(list.children[inner[0]], "SELECT") ||
                isWordText(list.children[inner[0]], "WITH"))
                continue;
            std::vector<std::pair<size_t, size_t>> items; // inner sig ranges between commas
            for (size_t j = 0, from = 0; j <= inner.size(); ++j) {
                if (j < inner.size() && !list.children[inner[j]].isSym(",")) continue;
                if (j > from) items.emplace_back(from, j - 1);
                from = j + 1;
            }
            bool numbers = false, textItems = false;
            std::vector<std::pair<size_t, size_t>> textRanges;
            for (const auto& [a, b] : items) {
                const ExprKind k2 = kindOf(list.children, inner, a, b);
                numbers = numbers || k2 == ExprKind::Number;
                if (k2 == ExprKind::Text) {
                    textItems = true;
                    textRanges.emplace_back(a, b);
                }
            }
            if (left == ExprKind::Number)
                wrap(list.children, inner, std::move(textRanges));
            else if (numbers && !textItems)
                texts.emplace_back(s, c - 1);
        }
        wrap(nodes, sig, std::move(texts));
    }

    void run(Nodes& nodes) const {
        for (Node& n : nodes)
            if (n.group) run(n.children);
        numericArguments(nodes);
        arithmetic(nodes);
        comparisons(nodes);
    }
};

// ---------------------------------------------------------------------------------------
// Column hints of the outermost select list

std::vector<Nodes> splitArguments(const Nodes& nodes) {
    std::vector<Nodes> parts(1);
    for (const Node& n : nodes) {
        if (n.isSym(","))
            parts.emplace_back();
        else if (n.isSig())
            parts.back().push_back(n);
    }
    return parts;
}

std::optional<int> integerLiteral(const Nodes& arg) {
    if (arg.size() != 1 || arg[0].group || arg[0].token.kind != Kind::Number) return std::nullopt;
    bool ok = false;
    const int value = arg[0].token.text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

bool startsWithDateCall(const Nodes& arg) {
    return arg.size() >= 2 && arg[0].isWordNode() && arg[1].group &&
           (arg[0].token.text == QLatin1String("ORA_SYSDATE") ||
            arg[0].token.text == QLatin1String("TO_DATE"));
}

ColumnHint nameHintOf(const Nodes& item);

// True when a date column or a date function takes part in the expression.
bool mentionsDate(const std::vector<const Node*>& e, const QSet<QString>& dateNames) {
    for (std::size_t i = 0; i < e.size(); ++i) {
        const Node& n = *e[i];
        if (n.group) {
            if (mentionsDate(significantNodes(n.children), dateNames)) return true;
        } else if (n.isWordNode() && i + 1 < e.size() && e[i + 1]->group) {
            if (kindOfCall(n.token.text, *e[i + 1], dateNames) == ExprKind::Date) return true;
        } else if (const std::optional<QString> id = identifierOf(n); id && dateNames.contains(*id)) {
            return true;
        }
    }
    return false;
}

// The select item without its alias ([AS] name after the expression).
std::vector<const Node*> expressionOfItem(const Nodes& item) {
    std::vector<const Node*> e = significantNodes(item);
    const auto isName = [](const Node* n) {
        return !n->group && ((n->token.kind == Kind::Word && !isKeyword(n->token.text)) ||
                             n->token.kind == Kind::QuotedName);
    };
    if (e.size() >= 2 && isName(e.back())) {
        const Node* before = e[e.size() - 2];
        if (isWordText(*before, "AS"))
            e.resize(e.size() - 2);
        else if (before->group || (before->isWordNode() && !isKeyword(before->token.text)) ||
                 isWordText(*before, "END") || before->token.kind == Kind::String ||
                 before->token.kind == Kind::Number || before->token.kind == Kind::QuotedName)
            e.pop_back();
    }
    return e;
}

ColumnHint hintOf(const Nodes& item, const QSet<QString>& dateNames) {
    ColumnHint hint = nameHintOf(item);
    // Date arithmetic decides the kind: date ± n is a date, date - date and its ROUND a number.
    // A bare column keeps the kind its table declares.
    const std::vector<const Node*> expression = expressionOfItem(item);
    const bool bareName = std::all_of(expression.begin(), expression.end(),
                                      [](const Node* n) { return n->isSym(".") || identifierOf(*n); });
    if (bareName) return hint;
    const ExprKind kind = kindOfExpression(expression, dateNames);
    if (kind == ExprKind::Date)
        hint.kind = FieldKind::DateTime;
    else if (kind == ExprKind::Number && mentionsDate(expression, dateNames))
        hint.kind = FieldKind::Float; // a number of days
    else if (hint.kind == FieldKind::DateTime)
        hint.kind = std::nullopt;
    return hint;
}

ColumnHint nameHintOf(const Nodes& item) {
    ColumnHint hint;
    size_t exprEnd = 0; // sig count of the expression
    if (item.size() >= 2 && item[0].isWordNode() && item[1].group)
        exprEnd = 2;
    else if (!item.empty() && !item[0].group && item[0].token.kind == Kind::String)
        exprEnd = 1;
    else
        return hint;
    // What may follow: nothing, or an alias with or without AS.
    const size_t rest = item.size() - exprEnd;
    const bool aliasOk =
        rest == 0 ||
        (rest == 1 && (item[exprEnd].isWordNode() || item[exprEnd].token.kind == Kind::QuotedName)) ||
        (rest == 2 && isWordText(item[exprEnd], "AS"));
    if (!aliasOk) return hint;
    if (exprEnd == 1) {
        hint.kind = FieldKind::Text;
        hint.size = int(item[0].token.stringValue().size());
        return hint;
    }
    const QString name = item[0].token.text;
    const std::vector<Nodes> args = splitArguments(item[1].children);
    if (name == QLatin1String("TO_DATE") || name == QLatin1String("ORA_SYSDATE") ||
        name == QLatin1String("ADD_MONTHS") || name == QLatin1String("LAST_DAY")) {
        hint.kind = FieldKind::DateTime;
    } else if ((name == QLatin1String("TRUNC") || name == QLatin1String("ROUND")) &&
               startsWithDateCall(args[0])) {
        hint.kind = FieldKind::DateTime;
    } else if (name == QLatin1String("TO_CHAR") || name == QLatin1String("ORA_CONCAT")) {
        hint.kind = FieldKind::Text;
    } else if (name == QLatin1String("RPAD") || name == QLatin1String("LPAD")) {
        hint.kind = FieldKind::Text;
        if (args.size() >= 2) hint.size = integerLiteral(args[1]).value_or(0);
    } else if (name == QLatin1String("SUBSTR")) {
        hint.kind = FieldKind::Text;
        if (args.size() >= 3) hint.size = integerLiteral(args[2]).value_or(0);
    }
    if (hint.size < 0) hint.size = 0;
    return hint;
}

std::vector<ColumnHint> columnHints(const Nodes& nodes, const QSet<QString>& dateNames) {
    std::vector<ColumnHint> hints;
    const std::vector<size_t> sig = sigIndexes(nodes);
    size_t k = 0;
    while (k < sig.size() && !isWordText(nodes[sig[k]], "SELECT"))
        ++k;
    if (k == sig.size()) return hints;
    ++k;
    if (k < sig.size() && (isWordText(nodes[sig[k]], "DISTINCT") || isWordText(nodes[sig[k]], "ALL") ||
                           isWordText(nodes[sig[k]], "UNIQUE")))
        ++k;
    Nodes item;
    auto flush = [&]() -> bool {
        // A star expands to columns unknown here: the items after it cannot be placed.
        if (!item.empty() && item.back().isSym("*")) return false;
        hints.push_back(hintOf(item, dateNames));
        item.clear();
        return true;
    };
    for (; k < sig.size(); ++k) {
        const Node& n = nodes[sig[k]];
        if (isWordText(n, "FROM") || isWordText(n, "UNION") || isWordText(n, "EXCEPT") ||
            isWordText(n, "INTERSECT") || isWordText(n, "INTO"))
            break;
        if (n.isSym(",")) {
            if (!flush()) return hints;
        } else {
            item.push_back(n);
        }
    }
    if (!item.empty()) flush();
    return hints;
}

// ---------------------------------------------------------------------------------------
// An arithmetic operand of a comparison -> ORA_NUM(operand), on an engine whose arithmetic is
// binary: the operand compares as the decimal it stands for (0.1 + 0.2 = 0.3, a SUM of
// weights against a limit).

// Arithmetic, a SUM or AVG, or a subquery (whose value may be either).
bool hasArithmetic(const Nodes& nodes, const std::vector<size_t>& sig, size_t s, size_t e) {
    for (size_t k = s; k <= e; ++k) {
        const Node& n = nodes[sig[k]];
        if ((isWordText(n, "SUM") || isWordText(n, "AVG")) && k < e && nodes[sig[k + 1]].group) return true;
        if (n.group && !n.children.empty()) {
            const std::vector<size_t> inner = sigIndexes(n.children);
            if (!inner.empty() && isWordText(n.children[inner.front()], "SELECT")) return true;
        }
    }
    for (size_t k = s + 1; k <= e; ++k) {
        const Node& n = nodes[sig[k]];
        const Node& before = nodes[sig[k - 1]];
        const bool afterOperand = before.group || before.token.kind != Kind::Symbol;
        if (afterOperand && (n.isSym("+") || n.isSym("-") || n.isSym("*"))) return true;
    }
    return false;
}

// Dates are left as they are: a day count is no decimal of the statement's.
void decimalComparisonPass(Nodes& nodes, const QSet<QString>& dateNames) {
    for (Node& n : nodes)
        if (n.group) decimalComparisonPass(n.children, dateNames);
    const std::vector<size_t> sig = sigIndexes(nodes);
    const auto range = [&](size_t s, size_t e) {
        std::vector<const Node*> r;
        for (size_t k = s; k <= e; ++k)
            r.push_back(&nodes[sig[k]]);
        return r;
    };
    std::vector<std::pair<size_t, size_t>> operands; // first and last node of each, in order
    for (size_t k = 1; k + 1 < sig.size(); ++k) {
        if (!isComparison(nodes[sig[k]])) continue;
        size_t s = k - 1, e = k + 1;
        while (s > 0 && !endsOperand(nodes[sig[s - 1]]))
            --s;
        while (e + 1 < sig.size() && !endsOperand(nodes[sig[e + 1]]))
            ++e;
        if (mentionsDate(range(s, k - 1), dateNames) || mentionsDate(range(k + 1, e), dateNames)) continue;
        if (hasArithmetic(nodes, sig, s, k - 1)) operands.emplace_back(sig[s], sig[k - 1]);
        if (hasArithmetic(nodes, sig, k + 1, e)) operands.emplace_back(sig[k + 1], sig[e]);
    }
    // Wrapped from the last back, so the places before stay valid. A chain of comparisons
    // (a < b + c < d, or a text the user garbled into "< <") offers one operand twice or two
    // that overlap: only the later of two overlapping ones is wrapped.
    std::sort(operands.begin(), operands.end());
    operands.erase(std::unique(operands.begin(), operands.end()), operands.end());
    size_t wrappedFrom = nodes.size();
    for (auto it = operands.rbegin(); it != operands.rend(); ++it) {
        if (it->first > it->second || it->second >= wrappedFrom) continue;
        Nodes operand(nodes.begin() + qsizetype(it->first), nodes.begin() + qsizetype(it->second) + 1);
        nodes.erase(nodes.begin() + qsizetype(it->first), nodes.begin() + qsizetype(it->second) + 1);
        nodes.insert(nodes.begin() + qsizetype(it->first), callOf("ORA_NUM", std::move(operand)));
        wrappedFrom = it->first;
    }
}

// ---------------------------------------------------------------------------------------
// a + b -> ORA_ADD(a, b), a - b -> ORA_SUB(a, b), on an engine whose arithmetic is binary:
// a sum or difference that cancels to a binary residue is the decimal it stands for (0), in
// whatever takes it next (CEIL(1.1 * 3 - 3.3) is 0). Expressions with dates are left as they
// are, and so is any operand this parser does not read (it then changes nothing).

struct ArithmeticParser {
    const Nodes& nodes;
    const std::vector<size_t>& sig;
    size_t at;  // next sig position
    size_t end; // sig positions [.., end) of the operand
    bool rewrote = false;

    bool atSymbol(const char* s) const { return at < end && nodes[sig[at]].isSym(s); }
    static bool isZero(const Nodes& term) {
        return term.size() == 1 && !term[0].group && term[0].token.kind == Kind::Number &&
               term[0].token.text.toDouble() == 0;
    }
    const Node& take() { return nodes[sig[at++]]; }

    // A value, a (dotted) name, a call, a parenthesised group or a call put in place of one.
    std::optional<Nodes> primary() {
        if (at >= end) return std::nullopt;
        const Node& n = nodes[sig[at]];
        if (n.group) return Nodes{take()};
        if (!n.group &&
            (n.token.kind == Kind::Number || n.token.kind == Kind::Parameter || n.token.kind == Kind::String))
            return Nodes{take()};
        if (!(operandWord(n) || n.token.kind == Kind::QuotedName)) return std::nullopt;
        Nodes out{take()};
        while (atSymbol(".") && at + 1 < end) {
            const Node& next = nodes[sig[at + 1]];
            if (!(operandWord(next) || (!next.group && next.token.kind == Kind::QuotedName))) break;
            out.push_back(take());
            out.push_back(take());
        }
        if (at < end && nodes[sig[at]].group && !nodes[sig[at]].bare) out.push_back(take());
        return out;
    }
    std::optional<Nodes> unary() {
        Nodes out;
        while (atSymbol("-") || atSymbol("+")) {
            out.push_back(take());
            out.push_back(Node{space(), {}, false, true}); // never "--", which opens a comment
        }
        std::optional<Nodes> p = primary();
        if (!p) return std::nullopt;
        out.insert(out.end(), p->begin(), p->end());
        return out;
    }
    std::optional<Nodes> term() {
        std::optional<Nodes> out = unary();
        while (out && (atSymbol("*") || atSymbol("/"))) {
            out->push_back(Node{space(), {}, false, true});
            out->push_back(take());
            out->push_back(Node{space(), {}, false, true});
            std::optional<Nodes> next = unary();
            if (!next) return std::nullopt;
            out->insert(out->end(), next->begin(), next->end());
        }
        return out;
    }
    std::optional<Nodes> expression() {
        std::optional<Nodes> out = term();
        while (out && (atSymbol("+") || atSymbol("-"))) {
            const Node& op = take();
            const char* name = op.isSym("+") ? "ORA_ADD" : "ORA_SUB";
            std::optional<Nodes> right = term();
            if (!right) return std::nullopt;
            // x + 0 is x exactly, and stays as written: a statement writes it to steer the
            // engine's plan (an index not taken), which a call would only make slower.
            if (isZero(*right)) {
                out->push_back(Node{space(), {}, false, true});
                out->push_back(op);
                out->push_back(Node{space(), {}, false, true});
                out->insert(out->end(), right->begin(), right->end());
                continue;
            }
            Nodes arguments = std::move(*out);
            arguments.push_back(Node{symbol(","), {}, false, true});
            arguments.push_back(Node{space(), {}, false, true});
            arguments.insert(arguments.end(), right->begin(), right->end());
            out = Nodes{callOf(name, std::move(arguments))};
            rewrote = true;
        }
        return out;
    }
};

void decimalArithmeticPass(Nodes& nodes, const QSet<QString>& dateNames) {
    for (Node& n : nodes)
        if (n.group) decimalArithmeticPass(n.children, dateNames);
    bool any = false;
    for (const Node& n : nodes)
        any = any || n.isSym("+") || n.isSym("-");
    if (!any) return;
    const std::vector<size_t> sig = sigIndexes(nodes);
    // Operands between commas, comparisons and keywords, rewritten from the last back so the
    // places before stay valid.
    std::vector<std::pair<size_t, size_t>> operands; // sig ranges [s, e)
    for (size_t s = 0; s < sig.size();) {
        if (endsOperand(nodes[sig[s]])) {
            ++s;
            continue;
        }
        size_t e = s;
        while (e < sig.size() && !endsOperand(nodes[sig[e]]))
            ++e;
        // After END a leading sign is CASE's value's own arithmetic, which stays as written.
        const bool afterCase = s > 0 && isWordText(nodes[sig[s - 1]], "END") &&
                               (nodes[sig[s]].isSym("+") || nodes[sig[s]].isSym("-"));
        if (!afterCase) operands.emplace_back(s, e);
        s = e;
    }
    const auto datesIn = [&](size_t s, size_t e) {
        std::vector<const Node*> range;
        for (size_t k = s; k < e; ++k)
            range.push_back(&nodes[sig[k]]);
        return mentionsDate(range, dateNames);
    };
    std::vector<bool> withDates(operands.size());
    for (size_t i = 0; i < operands.size(); ++i)
        withDates[i] = datesIn(operands[i].first, operands[i].second);
    // An operand compared with a date is date arithmetic too (DATA_LOTE = :d + 1).
    const auto comparedWithDate = [&](size_t i) {
        const auto [s, e] = operands[i];
        return (i > 0 && withDates[i - 1] && operands[i - 1].second + 1 == s &&
                isComparison(nodes[sig[s - 1]])) ||
               (i + 1 < operands.size() && withDates[i + 1] && e + 1 == operands[i + 1].first &&
                isComparison(nodes[sig[e]]));
    };
    for (size_t i = operands.size(); i-- > 0;) {
        const auto [s, e] = operands[i];
        if (withDates[i] || comparedWithDate(i)) continue;
        ArithmeticParser parser{nodes, sig, s, e};
        std::optional<Nodes> rewritten = parser.expression();
        // What may follow the expression: nothing, or an alias.
        const bool whole = parser.at == e || (parser.at + 1 == e && identifierOf(nodes[sig[parser.at]]));
        if (!rewritten || !parser.rewrote || !whole) continue;
        const auto first = qsizetype(sig[s]), last = qsizetype(sig[parser.at - 1]);
        nodes.erase(nodes.begin() + first, nodes.begin() + last + 1);
        nodes.insert(nodes.begin() + first, std::make_move_iterator(rewritten->begin()),
                     std::make_move_iterator(rewritten->end()));
    }
}

// ---------------------------------------------------------------------------------------
// x LIKE p -> x LIKE p ESCAPE '' where the engine's LIKE would read a backslash as an escape

void likeWithoutEscape(Nodes& nodes) {
    for (Node& n : nodes)
        if (n.group) likeWithoutEscape(n.children);
    const std::vector<size_t> sig = sigIndexes(nodes);
    for (size_t k = sig.size(); k-- > 0;) {
        if (!nodes[sig[k]].isWordNode() || !nodes[sig[k]].token.isWord("LIKE") || k + 1 >= sig.size())
            continue;
        size_t e = k + 1;
        while (e + 1 < sig.size() && !endsOperand(nodes[sig[e + 1]]))
            ++e;
        if (e + 1 < sig.size() && nodes[sig[e + 1]].isWordNode() && nodes[sig[e + 1]].token.isWord("ESCAPE"))
            continue;
        const auto at = nodes.begin() + qsizetype(sig[e]) + 1;
        nodes.insert(at,
                     {Node{space(), {}, false, true}, Node{word(QStringLiteral("ESCAPE")), {}, false, true},
                      Node{space(), {}, false, true},
                      Node{Token{Kind::String, QStringLiteral("''"), 0}, {}, false, true}});
    }
}

// ---------------------------------------------------------------------------------------
// FROM (SELECT ...) without a name -> FROM (SELECT ...) ORA_FROM_n

void nameFromSubqueries(Nodes& nodes, int& counter) {
    for (Node& n : nodes)
        if (n.group) nameFromSubqueries(n.children, counter);
    const std::vector<size_t> sig = sigIndexes(nodes);
    for (size_t k = sig.size(); k-- > 1;) {
        const Node& n = nodes[sig[k]];
        const Node& before = nodes[sig[k - 1]];
        if (!n.group || n.bare ||
            !(before.isWordNode() && (before.token.isWord("FROM") || before.token.isWord("JOIN"))))
            continue;
        const std::vector<size_t> inner = sigIndexes(n.children);
        if (inner.empty() || !n.children[inner[0]].isWordNode() ||
            !(n.children[inner[0]].token.isWord("SELECT") || n.children[inner[0]].token.isWord("WITH")))
            continue;
        const Node* after = k + 1 < sig.size() ? &nodes[sig[k + 1]] : nullptr;
        const bool named = after && ((after->isWordNode() && !isKeyword(after->token.text.toUpper())) ||
                                     (!after->group && after->token.kind == Kind::QuotedName));
        if (named) continue;
        const auto at = nodes.begin() + qsizetype(sig[k]) + 1;
        nodes.insert(at,
                     {Node{space(), {}, false, true},
                      Node{word(QStringLiteral("ORA_FROM_") + QString::number(++counter)), {}, false, true}});
    }
}

// ---------------------------------------------------------------------------------------
// Quoted names in the engine's case

void swapQuotedNames(Nodes& nodes) {
    for (Node& n : nodes) {
        if (n.group) {
            swapQuotedNames(n.children);
        } else if (n.token.kind == Kind::QuotedName && n.token.text.size() >= 2 &&
                   n.token.text.endsWith(u'"')) {
            const QString inner = n.token.text.mid(1, n.token.text.size() - 2);
            n.token.text = u'"' + swapNameCase(inner) + u'"';
        }
    }
}

// ---------------------------------------------------------------------------------------
// One statement

struct StatementTranslator {
    const Catalog& catalog;
    const QStringList& names;
    const DialectTarget& target;

    static Tokens trimmed(const Tokens& tokens) {
        size_t b = 0, e = tokens.size();
        while (b < e && !significant(tokens[b]))
            ++b;
        while (e > b && !significant(tokens[e - 1]))
            --e;
        return Tokens(tokens.begin() + qsizetype(b), tokens.begin() + qsizetype(e));
    }

    // NAME[.NAME...][(args)] and nothing else: a procedure call.
    static bool isCall(const Tokens& sig, bool inBlock) {
        if (sig.empty() || sig[0].kind != Kind::Word || isKeyword(sig[0].text.toUpper())) return false;
        size_t i = 1;
        bool dotted = false;
        while (i + 1 < sig.size() && isSymbol(sig[i], ".") && sig[i + 1].kind == Kind::Word) {
            i += 2;
            dotted = true;
        }
        if (!inBlock && !dotted) return false;
        if (i == sig.size()) return true;
        if (!isSymbol(sig[i], "(")) return false;
        int depth = 0;
        for (; i < sig.size(); ++i) {
            if (isSymbol(sig[i], "("))
                ++depth;
            else if (isSymbol(sig[i], ")") && --depth == 0)
                return i + 1 == sig.size();
        }
        return false;
    }

    Tokens callAsSelect(const Tokens& tokens) const {
        Tokens out{word(QStringLiteral("SELECT")), space()};
        size_t i = 0;
        QString name = tokens[0].text.toUpper();
        ++i;
        while (i + 1 < tokens.size() && isSymbol(tokens[i], ".") && tokens[i + 1].kind == Kind::Word) {
            // The schema keeps the engine's separator; a package joins its routine's name.
            name +=
                (i == 1 && catalog.schemas.contains(name) ? target.schemaSeparator : QStringLiteral("__")) +
                tokens[i + 1].text.toUpper();
            i += 2;
        }
        out.push_back(word(name));
        bool hasArgs = false;
        for (size_t j = i; j < tokens.size(); ++j)
            hasArgs = hasArgs || (significant(tokens[j]) && isSymbol(tokens[j], "("));
        if (!hasArgs) {
            out.push_back(symbol("("));
            out.push_back(symbol(")"));
            return out;
        }
        out.insert(out.end(), tokens.begin() + qsizetype(i), tokens.end());
        return out;
    }

    static Tokens deleteWithFrom(const Tokens& tokens) {
        Tokens out;
        bool done = false;
        for (size_t i = 0; i < tokens.size(); ++i) {
            out.push_back(tokens[i]);
            if (!done && tokens[i].isWord("DELETE")) {
                done = true;
                size_t j = i + 1;
                while (j < tokens.size() && !significant(tokens[j]))
                    ++j;
                if (j < tokens.size() && !tokens[j].isWord("FROM")) {
                    out.push_back(space());
                    out.push_back(word(QStringLiteral("FROM")));
                }
            }
        }
        return out;
    }

    // The engine's text, or nothing for a statement with no effect.
    std::optional<QString> translate(const Tokens& raw, bool inBlock, std::vector<ColumnHint>* hints) const {
        Tokens tokens = trimmed(raw);
        const Tokens sig = significantOf(tokens);
        if (sig.empty() || (sig.size() == 1 && sig[0].isWord("NULL"))) return std::nullopt;
        if (sig[0].isWord("BEGIN") && inBlock)
            throw DatabaseError(QStringLiteral("Nested blocks are not supported"));
        if (sig[0].isWord("DECLARE"))
            throw DatabaseError(QStringLiteral("Blocks with declarations are not supported"));
        if (isCall(sig, inBlock))
            tokens = callAsSelect(tokens);
        else if (sig[0].isWord("DELETE"))
            tokens = deleteWithFrom(tokens);
        Tokens rewritten = Rewriter{catalog, names, target}.rewrite(rewriteLiterals(tokens));
        if (!target.typeNames.isEmpty() && (sig[0].isWord("CREATE") || sig[0].isWord("ALTER")))
            for (Token& t : rewritten)
                if (t.kind == Kind::Word) t.text = target.typeNames.value(t.text, t.text);
        Nodes tree = buildTree(rewritten);
        const QSet<QString> dateNames = dateNamesOf(tree, catalog);
        nullArgumentPass(tree);
        resultKindPass(tree, dateNames);
        refuseUnwrittenFormats(tree);
        lazyCallPass(tree, dateNames);
        if (target.datesAsDayCounts) dateToCharPass(tree, dateNames);
        if (!target.functionNames.isEmpty()) renameFunctions(tree, target.functionNames);
        DatePass{dateNames, target}.run(tree);
        concatPass(tree, target);
        TextAsNumberPass{dateNames}.run(tree);
        if (hints) *hints = columnHints(tree, dateNames);
        if (target.decimalComparisons) {
            decimalComparisonPass(tree, dateNames);
            decimalArithmeticPass(tree, dateNames);
        }
        if (target.likeWithoutEscape) likeWithoutEscape(tree);
        if (target.nameFromSubqueries) {
            int counter = 0;
            nameFromSubqueries(tree, counter);
        }
        if (target.swapQuotedNameCase) swapQuotedNames(tree);
        QString text;
        serialize(tree, text);
        return text;
    }
};

} // namespace

DatabaseError invalidCharacter() {
    return DatabaseError(QStringLiteral("ORA-00911: invalid character"));
}

bool isQuery(const QString& oracleSql) {
    return startsQuery(significantOf(oracle::tokenize(oracleSql)));
}

QString oracleHeading(const QString& engineHeading) {
    const QString name =
        engineHeading.endsWith(QLatin1String("()")) ? engineHeading.chopped(2) : engineHeading;
    if (name.compare(QLatin1String("ORA_SYSDATE"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("SYSDATE");
    if (name.compare(QLatin1String("ORA_USER"), Qt::CaseInsensitive) == 0) return QStringLiteral("USER");
    return engineHeading;
}

QString swapNameCase(const QString& name) {
    const QString upper = name.toUpper();
    const QString lower = name.toLower();
    if (name == upper) return lower;
    if (name == lower) return upper;
    return name;
}

Translation translate(const QString& oracleSql, const Catalog& catalog, const DialectTarget& target) {
    Translation result;
    // An engine's C interface would stop reading at a NUL and run only the text before it.
    if (oracleSql.contains(QChar(0))) throw invalidCharacter();
    const QStringList names = oracle::parameterNames(oracleSql);
    result.parameterCount = int(names.size());
    const Tokens tokens = oracle::tokenize(oracleSql);
    const Tokens sig = significantOf(tokens);
    if (sig.empty()) return result;
    checkNesting(sig);
    const bool block = opensBlock(sig);
    // One text is one statement, as on Oracle: only a block separates statements.
    if (!block && std::any_of(sig.begin(), sig.end(), [](const Token& t) { return isSymbol(t, ";"); }))
        throw invalidCharacter();
    if (std::optional<RoleCall> role = setRole(sig, target)) {
        result.statements.append(role->sql);
        result.parameterCount = 0;
        result.boundValues = std::move(role->values);
        result.holdsSecret = true;
        return result;
    }
    result.query = !block && startsQuery(sig);
    const StatementTranslator translator{catalog, names, target};
    result.runsAsUnit = block || StatementTranslator::isCall(sig, false);
    std::vector<Tokens> parts;
    if (block) {
        size_t begin = 0;
        while (!tokens[begin].isWord("BEGIN"))
            ++begin;
        parts = splitStatements(tokens, begin + 1);
        // The block ends at a statement made of END (optionally with a label).
        size_t end = 0;
        bool found = false;
        for (; end < parts.size(); ++end) {
            const Tokens s = significantOf(parts[end]);
            if (!s.empty() && s[0].isWord("BEGIN"))
                throw DatabaseError(QStringLiteral("Nested blocks are not supported"));
            if (!s.empty() && s[0].isWord("END") &&
                (s.size() == 1 || (s.size() == 2 && s[1].kind == Kind::Word))) {
                found = true;
                break;
            }
        }
        if (!found) throw DatabaseError(QStringLiteral("Unterminated block: missing END"));
        for (size_t i = end + 1; i < parts.size(); ++i)
            if (!significantOf(parts[i]).empty())
                throw DatabaseError(QStringLiteral("Unexpected text after the END of a block"));
        parts.resize(end);
        // A ';' inside parentheses would be a second statement for the engine.
        for (const Tokens& part : parts)
            for (const Token& t : part)
                if (isSymbol(t, ";")) throw invalidCharacter();
    } else {
        parts = splitStatements(tokens, 0);
    }
    for (const Tokens& part : parts) {
        const Tokens partSig = significantOf(part);
        if (!partSig.empty() &&
            (partSig[0].isWord("CREATE") || partSig[0].isWord("DROP") || partSig[0].isWord("ALTER")))
            result.changesSchema = true;
        std::vector<ColumnHint> hints;
        if (std::optional<QString> text = translator.translate(part, block, &hints)) {
            result.statements.append(*text);
            result.columns = std::move(hints);
        }
    }
    return result;
}

} // namespace dbaccess::oracle
