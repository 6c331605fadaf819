/*
 * Checks how SQL text is cut into tokens and what is read from it: string values, word matches,
 * parameter names and whether a text holds anything but comments. Tokens must cover the text
 * without gap or overlap, even when a quote or comment is left open. The kinds helper turns a
 * token list into one letter per token, so that a whole split compares as a short string.
 */
#include "platform/db/oracle/OracleTokenizer.h"

#include <gtest/gtest.h>

using namespace dbaccess::oracle;

namespace {

QString kinds(const QString& sql) {
    QString out;
    for (const Token& t : tokenize(sql)) {
        // Indexed by the numeric value of the kind, so the letters must stay in the order of its
        // enumerators.
        static const char* names[] = {"W", "Q", "S", "N", "P", "C", "_", "Y"};
        out += QLatin1String(names[int(t.kind)]);
    }
    return out;
}

} // namespace

TEST(OracleTokenizer, TokensCoverTheTextExactly) {
    const QStringList texts = {
        "select a.b, 'it''s' x, \"Quoted \"\" name\" from t -- tail",
        "/* unterminated",
        "'unterminated",
        "\"unterminated",
        ":",
        "a:=1",
        "x::text",
        "1.5e3 .5 3.",
        "é ção || <> != <= >=",
        QString(),
        "\xF0\x9F\x98\x80 :p",
    };
    for (const QString& text : texts) {
        QString joined;
        int position = 0;
        for (const Token& t : tokenize(text)) {
            // Positions count QString's UTF-16 units, so the emoji in the last text moves the next
            // token on by two.
            EXPECT_EQ(t.position, position) << text.toStdString();
            joined += t.text;
            position += int(t.text.size());
        }
        EXPECT_EQ(joined, text);
    }
}

TEST(OracleTokenizer, Kinds) {
    struct Case {
        const char* sql;
        const char* kinds;
    } cases[] = {
        {"select 1", "W_N"}, {"a.b", "WYW"},  {"'a''b'", "S"},    {"\"Na\"\"me\"", "Q"},
        {":name :1", "P_P"}, {"a||b", "WYW"}, {"-- c\nx", "C_W"}, {"/* c */x", "CW"},
        {"a:=b", "WYW"},     {"a::b", "WYW"}, {"1.5e-3", "N"},    {"x<>y", "WYW"},
        {"$x", "YW"},        {"a$#1", "W"},
    };
    // A $ cannot begin a word but may continue one, so "$x" gives two tokens and "a$#1" one. The
    // pairs ":=" and "::" are single symbols, which keeps the name after them from being taken for
    // a parameter.
    for (const Case& c : cases)
        EXPECT_EQ(kinds(QString::fromUtf8(c.sql)), QLatin1String(c.kinds)) << c.sql;
}

TEST(OracleTokenizer, StringValueAndIsWord) {
    const std::vector<Token> t = tokenize("'it''s' Select");
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].stringValue(), "it's");
    EXPECT_TRUE(t[2].isWord("SELECT"));
    EXPECT_FALSE(t[0].isWord("SELECT"));
}

TEST(OracleTokenizer, ParameterNames) {
    struct Case {
        const char* sql;
        QStringList names;
    } cases[] = {
        {"select * from t where a = :Chave and b = :CHAVE", {"CHAVE"}},
        {"select :b, :a, :b, :1 from dual", {"B", "A", "1"}},
        {"select ':x', \":y\" from t -- :z\n /* :w */ where c = :v", {"V"}},
        {"select x::int, a := 1 from t", {}},
        {"update t set a = :new_a where id = :OLD_ID", {"NEW_A", "OLD_ID"}},
        {"select ':unterminated", {}},
        {"begin p(:a);\n q(:A, :b); end;", {"A", "B"}},
    };
    // Names come back in upper case, once each, in order of first appearance: :b, :a, :b, :1 gives
    // B, A, 1.
    for (const Case& c : cases)
        EXPECT_EQ(parameterNames(QString::fromUtf8(c.sql)), c.names) << c.sql;
}

TEST(OracleTokenizer, IsOnlyComments) {
    EXPECT_TRUE(isOnlyComments(""));
    EXPECT_TRUE(isOnlyComments("  /* nothing */ \n -- at all\n"));
    EXPECT_FALSE(isOnlyComments("/* x */ select 1"));
    EXPECT_FALSE(isOnlyComments("'-- not a comment'"));
}
