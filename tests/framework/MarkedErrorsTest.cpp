// The error dialog hands an error whose text carries a registered marker to that marker's
// handler and shows nothing itself; other errors, and every error once the module is
// released and started again without the handler, reach the dialog as before.
#include "ErroFixture.h"

#include "framework/MarkedErrors.h"
#include "reports/AccountingErrors.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace errotest;

namespace {

using MarkedErrorsTest = ErroFixture;

TEST_F(MarkedErrorsTest, AMarkedErrorGoesToItsHandlerAndAnUnmarkedOneToTheDialog) {
    QStringList handled;
    framework::setMarkedErrorHandler(QStringLiteral("LOTE_BLOQ"), [&](const std::exception& error) {
        handled << QString::fromUtf8(error.what());
    });
    struct Case {
        const char* text;
        bool toHandler;
    };
    const Case cases[] = {
        {"ORA-20200: LOTE_BLOQ: lote em uso", true},
        {"LOTE_BLOQ", true},
        {"ORA-20200: lote_bloq em minúsculas", false}, // the marker is case-sensitive
        {"ORA-20200: LOTE em uso", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        handled.clear();
        shown.clear();
        raise(dbaccess::DatabaseError(QString::fromUtf8(c.text)));
        if (c.toHandler) {
            EXPECT_EQ(handled, QStringList{QString::fromUtf8(c.text)});
            EXPECT_TRUE(shown.empty());
        } else {
            EXPECT_TRUE(handled.isEmpty());
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].form, F_Erro->objectName());
        }
    }
    framework::setMarkedErrorHandler(QStringLiteral("LOTE_BLOQ"), {});
    shown.clear();
    raise(dbaccess::DatabaseError(QStringLiteral("LOTE_BLOQ")));
    EXPECT_TRUE(handled.isEmpty());
    EXPECT_EQ(shown.size(), 1u);
}

TEST_F(MarkedErrorsTest, AFailingHandlerReachesTheUserThroughThePlainBox) {
    framework::setMarkedErrorHandler(QStringLiteral("LOTE_BLOQ"), [](const std::exception&) {
        throw std::runtime_error("Lote bloqueado por outro usuário");
    });
    raise(dbaccess::DatabaseError(QStringLiteral("LOTE_BLOQ")));
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(app().shownMessages().size(), 1u);
    EXPECT_EQ(app().shownMessages()[0].text, "Lote bloqueado por outro usuário");
}

// Start-up registers the accounting handler; the release takes every handler away, so a
// marker nobody registered again is an ordinary error.
TEST_F(MarkedErrorsTest, StartUpRegistersTheAccountingHandlerAndTheReleaseRemovesIt) {
    EXPECT_TRUE(framework::markedErrorHandler(QStringLiteral("ORA-20100: ") + accountingErrorMarker()));
    framework::setMarkedErrorHandler(QStringLiteral("LOTE_BLOQ"), [](const std::exception&) {});
    lotes::libExit();
    EXPECT_FALSE(framework::markedErrorHandler(accountingErrorMarker()));
    EXPECT_FALSE(framework::markedErrorHandler(QStringLiteral("LOTE_BLOQ")));
    lotes::startUp();
    lotes::dbSync(&handle);
    EXPECT_TRUE(framework::markedErrorHandler(accountingErrorMarker()));
    EXPECT_FALSE(framework::markedErrorHandler(QStringLiteral("LOTE_BLOQ")));
}

} // namespace
