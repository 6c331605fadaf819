/*
 * Changes one environment variable on construction and puts its former state back on destruction,
 * so objects nested on the same name must end in reverse order.
 */
#include "HostEnvironment.h"

#include <QtGlobal>

namespace hosttest {

// had_ is needed besides previous_ because qgetenv returns an empty array for an unset variable as
// well as for an empty one.
HostEnvironmentVariable::HostEnvironmentVariable(const char* name, const QByteArray& value)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
    qputenv(name_, value);
}

HostEnvironmentVariable::~HostEnvironmentVariable() {
    had_ ? qputenv(name_, previous_) : qunsetenv(name_);
}

HostEnvironmentUnset::HostEnvironmentUnset(const char* name)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
    qunsetenv(name_);
}

HostEnvironmentUnset::~HostEnvironmentUnset() {
    if (had_) qputenv(name_, previous_);
}

} // namespace hosttest
