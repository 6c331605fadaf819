/*
 * Asks the database which record operations are denied and copies the answers into a screen's
 * flags. The flags are assigned only after the query has succeeded, so an error leaves the earlier
 * ones in place.
 */
#include "framework/UserRights.h"

#include "platform/db/Field.h"
#include "platform/db/Query.h"

namespace framework {

UserRights readUserRights() {
    dbaccess::Query rights(QStringLiteral("Data_Base"));
    rights.setSqlText(QStringLiteral("SELECT NVL(tarvo.pkg_tarvo.get_NO_INSERT,0) NO_INSERT, "
                                     "NVL(tarvo.pkg_tarvo.get_NO_UPDATE,0) NO_UPDATE, "
                                     "NVL(tarvo.pkg_tarvo.get_NO_DELETE,0) NO_DELETE from DUAL"));
    rights.open();
    const auto denied = [&rights](const char* column) {
        const dbaccess::Variant value = rights.fieldByName(QString::fromLatin1(column)).value();
        // The value 1 gives true; 0 and 2 both give false.
        return !value.isNull() && value.toInt() == 1;
    };
    // The order must follow the members of UserRights: insert, update, delete.
    return {denied("NO_INSERT"), denied("NO_UPDATE"), denied("NO_DELETE")};
}

void ScreenRights::readScreenRights() {
    const UserRights rights = readUserRights();
    NO_Insert = rights.noInsert;
    NO_Update = rights.noUpdate;
    NO_Delete = rights.noDelete;
}

} // namespace framework
