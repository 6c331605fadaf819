#pragma once
// Runs the shared table of hostile values through a lookup's search box. run(typed) pastes
// one text into the box, searches, and returns the statement texts that ran. Every text a
// hostile search runs must be one a plain search runs too; on the server a text with a NUL
// is refused in the server's words, through the error list. Returns the values tried.
#include "support/HostileValues.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <functional>

namespace lookuptest {

inline int expectOnlyTheIntendedStatements(const std::function<QStringList(const QString&)>& run,
                                           const QString& plain, QStringList& errors) {
    const QStringList intended = run(plain);
    EXPECT_FALSE(intended.isEmpty());
    int tried = 0;
    for (const hostile::Value& v : hostile::values()) {
        SCOPED_TRACE(v.what);
        ++tried;
        for (const QString& t : run(v.text()))
            EXPECT_TRUE(intended.contains(t)) << "not a statement of the search:\n" << t.toStdString();
        if (hostile::engineRefuses(v)) {
            EXPECT_EQ(errors.size(), 1);
            if (!errors.isEmpty()) {
                EXPECT_TRUE(errors[0].contains(hostile::engineRefusal())) << errors[0].toStdString();
            }
            errors.clear();
        }
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    return tried;
}

} // namespace lookuptest
