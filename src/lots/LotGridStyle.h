#pragma once
// The style sheet "Default" of the lot screens' grids: Verdana 8 points, white rows with
// every second row light grey, dark blue selection with white text, khaki column titles
// and a grey footer.
#include "platform/grid/GridTableView.h"

namespace lots {

platform::GridStyle defaultGridStyle();

} // namespace lots
