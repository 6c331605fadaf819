/*
 * Rewrites a token list of Oracle SQL so that its literals and TRIM keep Oracle's meaning on
 * another engine. It runs in two passes: trimSyntax turns the FROM form of TRIM into a plain call,
 * then rewriteLiterals walks that result and judges each text literal by its nearest significant
 * neighbours. Each pass reads one list and writes another, so a rewritten literal does not change
 * how the next one is judged. Copied tokens keep their position, while words, symbols and strings
 * made here get 0.
 */
#include "OracleLiterals.h"

#include <QRegularExpression>
#include <optional>

namespace dbaccess::oracle {

namespace {

using Kind = Token::Kind;
using Tokens = std::vector<Token>;

bool isSig(const Token& t) {
    return t.kind != Kind::Whitespace && t.kind != Kind::Comment;
}
bool isSym(const Token& t, const char* s) {
    return t.kind == Kind::Symbol && t.text == QLatin1String(s);
}
Token word(const char* text) {
    return Token{Kind::Word, QString::fromLatin1(text), 0};
}
Token sym(const char* text) {
    return Token{Kind::Symbol, QString::fromLatin1(text), 0};
}
// Quotes inside the value are doubled, the reverse of Token::stringValue: it's becomes 'it''s'.
// The copy is needed because replace changes the string it is called on.
Token stringToken(const QString& value) {
    return Token{Kind::String, u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'', 0};
}

// The search includes the index from itself, so a caller that wants to look past token i passes i
// + 1.
std::optional<size_t> nextSig(const Tokens& t, size_t from) {
    for (size_t i = from; i < t.size(); ++i)
        if (isSig(t[i])) return i;
    return std::nullopt;
}
std::optional<size_t> prevSig(const Tokens& t, size_t before) {
    // The index is unsigned, so it is tested before it is decremented: the loop ends at 0 without
    // wrapping, and a before of 0 gives no result.
    for (size_t i = before; i-- > 0;)
        if (isSig(t[i])) return i;
    return std::nullopt;
}

// TRIM([LEADING|TRAILING|BOTH] [c] FROM s) as a call of LTRIM, RTRIM or TRIM.
Tokens trimSyntax(const Tokens& in) {
    Tokens out;
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        const std::optional<size_t> before = prevSig(in, i);
        const std::optional<size_t> open = nextSig(in, i + 1);
        // A name after a point, as in pkg.TRIM, is not the built-in, and a TRIM without a
        // parenthesis is not a call. Both are copied as they stand.
        if (!t.isWord("TRIM") || (before && isSym(in[*before], ".")) || !open || !isSym(in[*open], "(")) {
            out.push_back(t);
            continue;
        }
        std::optional<size_t> from, close;
        int depth = 0;
        // Only a FROM at depth 1 belongs to this TRIM: in TRIM((SELECT a FROM t)) the FROM sits at
        // depth 2 and is passed over. The scan ends at the parenthesis that brings the depth back
        // to 0.
        for (size_t k = *open; k < in.size() && !close; ++k) {
            if (isSym(in[k], "("))
                ++depth;
            else if (isSym(in[k], ")") && --depth == 0)
                close = k;
            else if (depth == 1 && !from && in[k].isWord("FROM"))
                from = k;
        }
        // Just the word is copied here, so the loop goes on into the arguments and still finds a
        // TRIM nested in them. Plain TRIM(s) takes this path, and so does a call that is never
        // closed.
        if (!from || !close) {
            out.push_back(t);
            continue;
        }
        // What stands between the parenthesis and FROM: a side keyword, the characters to trim,
        // both, or neither.
        Tokens chars(in.begin() + qsizetype(*open) + 1, in.begin() + qsizetype(*from));
        const char* name = "TRIM";
        if (const std::optional<size_t> side = nextSig(chars, 0)) {
            if (chars[*side].isWord("LEADING"))
                name = "LTRIM";
            else if (chars[*side].isWord("TRAILING"))
                name = "RTRIM";
            // The keyword has to go, since whatever is left in chars becomes the second argument.
            // BOTH, like no keyword at all, keeps the name TRIM.
            if (chars[*side].isWord("LEADING") || chars[*side].isWord("TRAILING") || chars[*side].isWord("BOTH"))
                chars.erase(chars.begin() + qsizetype(*side));
        }
        out.push_back(word(name));
        out.push_back(sym("("));
        // The source goes through the same rewrite because the jump to the closing parenthesis
        // skips its tokens. Blanks aside, TRIM(LEADING '0' FROM TRIM(BOTH FROM a)) becomes
        // LTRIM(TRIM(a),'0').
        const Tokens source = trimSyntax(Tokens(in.begin() + qsizetype(*from) + 1, in.begin() + qsizetype(*close)));
        out.insert(out.end(), source.begin(), source.end());
        // TRIM(BOTH FROM s) leaves no significant token here, so the call gets neither a comma nor
        // a second argument.
        if (nextSig(chars, 0)) {
            out.push_back(sym(","));
            const Tokens c = trimSyntax(chars);
            out.insert(out.end(), c.begin(), c.end());
        }
        out.push_back(sym(")"));
        // The closing parenthesis is already written, and the loop's own increment steps past it.
        i = *close;
    }
    return out;
}

bool isArithmetic(const Token& t) {
    return isSym(t, "+") || isSym(t, "-") || isSym(t, "*") || isSym(t, "/");
}
bool isComparison(const Token& t) {
    static const char* ops[] = {"=", "<>", "!=", "^=", "<", ">", "<=", ">="};
    for (const char* op : ops)
        if (isSym(t, op)) return true;
    return false;
}
// A text literal read as Oracle reads a number: blanks around it, a sign, digits with one
// point, an exponent.
std::optional<QString> numberOf(const Token& literal) {
    // Takes 5, 5., .5 and 1e3, but not a lone sign or point. The group leaves the surrounding
    // blanks out of the number.
    static const QRegularExpression shape(QStringLiteral(R"(^\s*([+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?)\s*$)"));
    const QRegularExpressionMatch m = shape.match(literal.stringValue());
    if (!m.hasMatch()) return std::nullopt;
    QString n = m.captured(1);
    // A leading plus is dropped, so ' +1.50 ' gives 1.50; a minus stays and is dealt with in
    // asNumber.
    if (n.startsWith(u'+')) n.remove(0, 1);
    return n;
}

// The literal as a number: the number itself, or a TO_NUMBER call that raises the error.
Tokens asNumber(const Token& literal) {
    if (const std::optional<QString> n = numberOf(literal)) {
        // Parentheses keep the sign apart from an operator before it: 5-'-3' becomes 5-(-3), where
        // 5--3 would start a comment.
        if (n->startsWith(u'-')) return {sym("("), Token{Kind::Number, *n, literal.position}, sym(")")};
        return {Token{Kind::Number, *n, literal.position}};
    }
    return {word("TO_NUMBER"), sym("("), literal, sym(")")};
}

// Blank-padded comparison of two text literals: the shorter is padded with blanks to the
// longer's length, so 'abc' = 'abc ' and a character below the blank sorts below the pad
// ('a' > 'a' || CHR(9)).
Token blankPadded(const Token& literal, const Token& other) {
    QString value = literal.stringValue();
    // Lengths are taken from the unquoted values, so a doubled quote counts as one character.
    const qsizetype length = other.stringValue().size();
    // The longer literal, or either of two equally long ones, is returned with its token
    // unchanged.
    if (value.size() >= length) return literal;
    value += QString(length - value.size(), u' ');
    return stringToken(value);
}

// Oracle reads '' as null, so it does not count as text here: it is neither padded with blanks nor
// turned into a TO_NUMBER call.
bool isText(const Token& t) {
    return t.kind == Kind::String && t.text != QLatin1String("''");
}

} // namespace

Tokens rewriteLiterals(const Tokens& tokens) {
    // TRIM goes first, so that a literal inside it is judged by its neighbours in the finished
    // call.
    Tokens in = trimSyntax(tokens);
    Tokens out;
    out.reserve(in.size());
    for (size_t i = 0; i < in.size(); ++i) {
        const Token& t = in[i];
        const std::optional<size_t> p = prevSig(in, i), n = nextSig(in, i + 1);
        // This has to come before the arithmetic test: in DATE '2024-01-31' + 1 the literal stands
        // beside a plus and would otherwise be taken for a number. Blanks between the word and the
        // literal are dropped, as i jumps to the literal.
        if (t.isWord("DATE") && n && isText(in[*n]) && !(p && isSym(in[*p], "."))) {
            out.insert(out.end(), {word("TO_DATE"), sym("("), in[*n], sym(","), stringToken(QStringLiteral("YYYY-MM-DD")),
                                   sym(")")});
            i = *n;
            continue;
        }
        // A literal after TIMESTAMP or INTERVAL belongs to that keyword, so it stays text even
        // beside an arithmetic operator.
        if (!isText(t) || (p && in[*p].kind == Kind::Word &&
                           (in[*p].isWord("TIMESTAMP") || in[*p].isWord("INTERVAL")))) {
            out.push_back(t);
            continue;
        }
        const bool inArithmetic = (p && isArithmetic(in[*p])) || (n && isArithmetic(in[*n]));
        // The operand across a comparison, when both it and this literal stand alone there.
        const auto bound = [&](std::optional<size_t> k) { return k && (isArithmetic(in[*k]) || isSym(in[*k], "||")); };
        std::optional<size_t> other;
        // Literal on the left. For '5' = 5 the other operand is the number 5. For 'a' = 'b' || c
        // it would be 'b', but the || after it resets the choice and 'a' stays as written.
        if (n && isComparison(in[*n]) && !bound(p)) {
            other = nextSig(in, *n + 1);
            if (other && bound(nextSig(in, *other + 1))) other.reset();
        } else if (p && isComparison(in[*p]) && !bound(n)) {
            // Literal on the right, the mirror case: in 2 * 5 = '5' the operand 5 has a * before
            // it, so it is dropped and the literal stays text.
            other = prevSig(in, *p);
            if (other && bound(prevSig(in, *other))) other.reset();
        }
        // Each literal of a pair is visited in its own turn and sees the other as it stood in the
        // input: in 'abc' = 'abc ' the first is padded to four characters and the second is left
        // alone.
        const bool byNumber = other && in[*other].kind == Kind::Number;
        const bool byText = other && isText(in[*other]);
        if (inArithmetic || byNumber) {
            // One literal may turn into several tokens: 'x' * 2 becomes TO_NUMBER('x') * 2, while
            // '5' * 2 becomes 5 * 2.
            const Tokens number = asNumber(t);
            out.insert(out.end(), number.begin(), number.end());
        } else if (byText) {
            out.push_back(blankPadded(t, in[*other]));
        } else {
            out.push_back(t);
        }
    }
    return out;
}

} // namespace dbaccess::oracle
