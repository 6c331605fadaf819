#include "SqliteConnection.h"
