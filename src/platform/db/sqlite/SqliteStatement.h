#pragma once
// The prepared statement of the SQLite engine.
#include "../Engine.h"
