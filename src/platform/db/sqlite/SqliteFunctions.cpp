#include "SqliteFunctions.h"
