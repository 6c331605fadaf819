/*
 * Cuts SQL text into consecutive tokens in one scan from left to right and answers simple
 * questions from the resulting list. tokenize picks a kind from the current character and the
 * next, a helper or a short loop measures the run, and push stores it and moves on, so the token
 * texts joined together give back the input. Each branch takes at least one character, so the scan
 * ends on any input. parameterNames and isOnlyComments both tokenize afresh, so a colon or dashes
 * inside a literal do not mislead them.
 */
#include "OracleTokenizer.h"

#include <QSet>

namespace dbaccess::oracle {

namespace {

bool isWordStart(QChar c) {
    // Letters are judged by Unicode, so an accented name is one word. Digits, $ and # are accepted
    // only after the first character.
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#';
}

// Length of a quoted run starting at i (quote q, doubled quote inside); an unterminated
// run reaches the end of the text.
qsizetype quotedLength(const QString& s, qsizetype i, QChar q) {
    qsizetype j = i + 1;
    while (j < s.size()) {
        if (s[j] == q) {
            // A doubled quote is content, not the end, and both characters are skipped together.
            // The run 'it''s' is therefore one token of 7 characters.
            if (j + 1 < s.size() && s[j + 1] == q) {
                j += 2;
                continue;
            }
            return j + 1 - i;
        }
        ++j;
    }
    return s.size() - i;
}

qsizetype numberLength(const QString& s, qsizetype i) {
    qsizetype j = i;
    while (j < s.size() && s[j].isDigit())
        ++j;
    // A point followed by another point is not part of the number: 1..5 gives 1, a point symbol
    // and then .5. A point with no digits after it, as in "5.", is taken.
    if (j < s.size() && s[j] == u'.' && !(j + 1 < s.size() && s[j + 1] == u'.')) {
        ++j;
        while (j < s.size() && s[j].isDigit())
            ++j;
    }
    if (j < s.size() && (s[j] == u'e' || s[j] == u'E')) {
        // The exponent is tried with a second index and accepted only when a digit follows: 1.5e-3
        // is one number of 6 characters, while 1e gives the number 1 and then the word e.
        qsizetype k = j + 1;
        if (k < s.size() && (s[k] == u'+' || s[k] == u'-')) ++k;
        if (k < s.size() && s[k].isDigit()) {
            while (k < s.size() && s[k].isDigit())
                ++k;
            j = k;
        }
    }
    return j - i;
}

} // namespace

QString Token::stringValue() const {
    // Tokens of the other kinds have no quotes to remove and return their text as it is.
    if (kind != Kind::String) return text;
    QString inner = text.mid(1);
    // The closing quote is removed only if it is there, since an unclosed literal runs to the end
    // of the input: 'abc without its end still gives abc.
    if (inner.endsWith(u'\'') && text.size() >= 2) inner.chop(1);
    return inner.replace(QStringLiteral("''"), QStringLiteral("'"));
}

bool Token::isWord(const char* upperWord) const {
    // A quoted name does not match, so "DATE" in double quotes is not taken for the keyword.
    return kind == Kind::Word && text.compare(QLatin1String(upperWord), Qt::CaseInsensitive) == 0;
}

std::vector<Token> tokenize(const QString& sql) {
    std::vector<Token> tokens;
    const qsizetype n = sql.size();
    qsizetype i = 0;
    // The only place where i moves in the scan. The kind and length have to be settled before the
    // call, because position is taken from i before it advances.
    auto push = [&](Token::Kind kind, qsizetype len) {
        tokens.push_back(Token{kind, sql.mid(i, len), int(i)});
        i += len;
    };
    while (i < n) {
        const QChar c = sql[i];
        // At the last character next is a null QChar, so the two-character tests below fail
        // without reading past the end.
        const QChar next = i + 1 < n ? sql[i + 1] : QChar();
        if (c.isSpace()) {
            qsizetype j = i;
            while (j < n && sql[j].isSpace())
                ++j;
            push(Token::Kind::Whitespace, j - i);
        } else if (c == u'-' && next == u'-') {
            qsizetype j = i;
            // The line break is left out of the comment and becomes whitespace, so dropping a
            // comment token does not join two lines.
            while (j < n && sql[j] != u'\n' && sql[j] != u'\r')
                ++j;
            push(Token::Kind::Comment, j - i);
        } else if (c == u'/' && next == u'*') {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            push(Token::Kind::Comment, end < 0 ? n - i : end + 2 - i);
        } else if (c == u'\'') {
            push(Token::Kind::String, quotedLength(sql, i, c));
        } else if (c == u'"') {
            push(Token::Kind::QuotedName, quotedLength(sql, i, c));
        } else if (c == u':' && (next == u':' || next == u'=')) {
            // This has to come before the parameter branch: in x::text the second colon would
            // otherwise begin a parameter named text.
            push(Token::Kind::Symbol, 2);
        } else if (c == u':' && !next.isNull() && (isWordChar(next))) {
            // A parameter name may begin with a digit, unlike a word, so :1 is accepted. A colon
            // before anything else falls through to the symbols.
            qsizetype j = i + 1;
            while (j < n && isWordChar(sql[j]))
                ++j;
            push(Token::Kind::Parameter, j - i);
        } else if (c.isDigit() || (c == u'.' && next.isDigit())) {
            push(Token::Kind::Number, numberLength(sql, i));
        } else if (isWordStart(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(sql[j]))
                ++j;
            push(Token::Kind::Word, j - i);
        } else {
            // These operators have to stay whole because rewriteLiterals compares a symbol's full
            // text: <= cut into < and = would be seen as two comparisons.
            static const QSet<QString> pairs = {"||", "<>", "!=", "<=", ">=", "=>", "^=", "~="};
            // Otherwise one character is taken, except that a surrogate pair stays together, so a
            // character outside the basic plane is not split between two tokens.
            if (pairs.contains(sql.mid(i, 2)))
                push(Token::Kind::Symbol, 2);
            else if (c.isHighSurrogate() && next.isLowSurrogate())
                push(Token::Kind::Symbol, 2);
            else
                push(Token::Kind::Symbol, 1);
        }
    }
    return tokens;
}

QStringList parameterNames(const QString& sql) {
    QStringList names;
    QSet<QString> seen; // a statement may name thousands of parameters
    for (const Token& t : tokenize(sql)) {
        if (t.kind != Token::Kind::Parameter) continue;
        const QString name = t.parameterName().toUpper();
        // The set answers whether a name was met and the list keeps the order: :b, :a, :B gives B,
        // A.
        if (!seen.contains(name)) {
            seen.insert(name);
            names.append(name);
        }
    }
    return names;
}

bool isOnlyComments(const QString& sql) {
    // An empty text has no tokens and so counts as only comments. A lone semicolon is a symbol and
    // makes the answer false.
    for (const Token& t : tokenize(sql))
        if (t.kind != Token::Kind::Whitespace && t.kind != Token::Kind::Comment) return false;
    return true;
}

} // namespace dbaccess::oracle
