#pragma once
// A progress monitor that counts what it hears and never cancels: long work measured with
// progress on.
#include "platform/ui/Progress.h"

namespace bench {

class CountingMonitor : public platform::ProgressMonitor {
public:
    bool update(const QString&, qint64, qint64) override {
        ++reports;
        return true;
    }
    long reports = 0;
};

} // namespace bench
