#pragma once
// The on-line accounting's errors: the database marks them "CTB_ONLINE". For one, the error
// dialog records the inconsistencies, lists them on their own screen (when there are any),
// and clears them, whatever happens while the list is up; no dialog is shown.
#include <QString>

// The marker in the error's text.
QString accountingErrorMarker();

// Registers the handling above with the error dialog (at the module's start-up).
void registerAccountingErrorHandler();
