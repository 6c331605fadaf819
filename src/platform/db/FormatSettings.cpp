#include "FormatSettings.h"

namespace dbaccess {

FormatSettings& formatSettings() {
    static FormatSettings settings;
    return settings;
}

} // namespace dbaccess
