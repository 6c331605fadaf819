#include "HostDatabase.h"
