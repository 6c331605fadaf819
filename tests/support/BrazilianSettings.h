#pragma once
// Brazilian regional settings (decimal comma, thousands dot) for the layer's formatting
// while the object lives; the settings before it come back after.
#include "platform/db/FormatSettings.h"

#include <QLocale>

namespace testsupport {

inline QLocale brazilianLocale() { return QLocale(QLocale::Portuguese, QLocale::Brazil); }

class BrazilianSettings {
public:
    BrazilianSettings() : saved_(dbaccess::formatSettings().locale) {
        dbaccess::formatSettings().locale = brazilianLocale();
    }
    ~BrazilianSettings() { dbaccess::formatSettings().locale = saved_; }
    BrazilianSettings(const BrazilianSettings&) = delete;
    BrazilianSettings& operator=(const BrazilianSettings&) = delete;

private:
    QLocale saved_;
};

} // namespace testsupport
