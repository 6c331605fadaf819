#pragma once
// The message of the error a call raises, for comparing with the expected wording.
#include "platform/db/DatabaseError.h"

#include <QString>

namespace dbtest {

template <typename F> QString errorOf(F&& f) {
    try {
        f();
    } catch (const dbaccess::DatabaseError& e) {
        return e.message();
    } catch (const dbaccess::ConversionError& e) {
        return QString::fromUtf8(e.what());
    }
    return QStringLiteral("<no error>");
}

} // namespace dbtest
