#pragma once
// The process's resident memory as /proc/self/status gives it, and its peak started again.
#include <QByteArray>
#include <QFile>

namespace bench {

// A figure of /proc/self/status ("VmRSS", "VmHWM") in kB.
inline long statusKb(const QByteArray& name) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine())
        if (line.startsWith(name + ':'))
            return line.mid(name.size() + 1).trimmed().split(' ').first().toLong();
    return -1;
}

// Starts the peak resident memory (VmHWM) again from the present one.
inline void resetPeak() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

} // namespace bench
