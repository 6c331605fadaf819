#pragma once
// Sets an environment variable for the lifetime of the object and restores it after.
#include <QByteArray>

namespace hosttest {

class HostEnvironmentVariable {
public:
    HostEnvironmentVariable(const char* name, const QByteArray& value);
    ~HostEnvironmentVariable();
    HostEnvironmentVariable(const HostEnvironmentVariable&) = delete;
    HostEnvironmentVariable& operator=(const HostEnvironmentVariable&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
};

// Removes the variable for the object's lifetime.
class HostEnvironmentUnset {
public:
    explicit HostEnvironmentUnset(const char* name);
    ~HostEnvironmentUnset();
    HostEnvironmentUnset(const HostEnvironmentUnset&) = delete;
    HostEnvironmentUnset& operator=(const HostEnvironmentUnset&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray previous_;
};

} // namespace hosttest
