#pragma once
// The statements that write a cached row back: modify, insert, delete. In them :NAME
// is the row's new value of field NAME and :OLD_NAME its value as read. A statement
// made only of comments does nothing (the row lives only in the cache). A modify or
// delete that changes no row fails with "Update failed".
#include <QStringList>

namespace dbaccess {

class UpdateSql {
public:
    QStringList modifySql;
    QStringList insertSql;
    QStringList deleteSql;
};

} // namespace dbaccess
