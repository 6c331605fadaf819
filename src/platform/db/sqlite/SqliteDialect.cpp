/*
 * Builds the shared default dialect target on first call, for translate().
 */
#include "SqliteDialect.h"

namespace dbaccess::sqlite {

const oracle::DialectTarget& sqliteTarget() {
    static const oracle::DialectTarget target{};
    return target;
}

} // namespace dbaccess::sqlite
