#pragma once
// The user's rights on a screen's records, read from the host's package each time a browse
// or record screen opens: a right is denied exactly when its function returns 1; 0, null or
// any other number grants it.

namespace framework {

struct UserRights {
    bool noInsert = false;
    bool noUpdate = false;
    bool noDelete = false;
};

// Runs the rights query on "Data_Base". Raises the database's error when it fails.
UserRights readUserRights();

} // namespace framework
