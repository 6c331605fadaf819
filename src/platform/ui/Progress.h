#pragma once
// The progress of long work lives in the access layer, so the fetch of rows counts and
// cancels through the same watcher as the screens' own work.
#include "platform/db/Progress.h"
