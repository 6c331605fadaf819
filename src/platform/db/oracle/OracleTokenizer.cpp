#include "OracleTokenizer.h"
