#pragma once
// Oracle's rules for literals and for TRIM's own syntax, written as calls and literals that
// every engine reads the same way:
//  - DATE 'yyyy-mm-dd' -> TO_DATE('yyyy-mm-dd', 'YYYY-MM-DD'), a date of the engine;
//  - TRIM([LEADING|TRAILING|BOTH] [c] FROM s) -> LTRIM(s[, c]), RTRIM(s[, c]), TRIM(s[, c]);
//  - a text literal in arithmetic or compared with a number literal is a number: '5' -> 5,
//    and one that is no number -> TO_NUMBER('x'), which raises Oracle's invalid number;
//  - two text literals compared with each other compare blank-padded: the shorter is
//    padded with blanks to the longer's length.
#include "OracleTokenizer.h"

namespace dbaccess::oracle {

std::vector<Token> rewriteLiterals(const std::vector<Token>& tokens);

} // namespace dbaccess::oracle
