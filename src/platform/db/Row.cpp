#include "Row.h"
