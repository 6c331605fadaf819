#pragma once
// Lexical reading of the module's Oracle-dialect SQL: literals, quoted names, comments,
// parameters, numbers, words and symbols. Never fails: any input gives a token list.
#include <QString>
#include <QStringList>
#include <vector>

namespace dbaccess::oracle {

struct Token {
    enum class Kind {
        Word,       // unquoted name or keyword
        QuotedName, // "Name" (text holds the whole token with its quotes)
        String,     // 'text' with '' inside (whole token with quotes)
        Number,
        Parameter, // :name or :1 (text holds the whole token; name() the part after ':')
        Comment,   // -- line or /* block */
        Whitespace,
        Symbol, // operators and punctuation, "||" as one symbol
    };
    Kind kind;
    QString text;
    int position = 0; // offset in the source text

    QString parameterName() const { return text.mid(1); }
    // The text of a String token without its quotes, '' turned into '.
    QString stringValue() const;
    bool isWord(const char* upperWord) const;
};

std::vector<Token> tokenize(const QString& sql);

// Distinct parameter names in order of first occurrence, upper-cased
// (":Chave" and ":CHAVE" are one parameter). Never parsed inside literals,
// quoted names or comments. "::" and ":=" are not parameters.
QStringList parameterNames(const QString& sql);

// True when the text holds nothing but whitespace and comments.
bool isOnlyComments(const QString& sql);

} // namespace dbaccess::oracle
