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

// The rights as a browse or record screen keeps them from one opening to the next.
struct ScreenRights {
    // The user may not insert, update, delete.
    bool NO_Insert = false;
    bool NO_Update = false;
    bool NO_Delete = false;
    // Reads them anew (readUserRights).
    void readScreenRights();
};

} // namespace framework
