// A lookup's search that reads very many rows, or whose statement runs long before its
// first row, with a real event loop on each engine: Qt's progress dialog opens after half
// a second counting the rows read, its "Cancela" stops the fetch promptly (also before the
// first row), the data set is left closed, the user is told nothing was read, and the next
// statement on the same connection runs.
#include "lookup/LookupParts.h"

#include "platform/ui/Application.h"
#include "platform/ui/WaitCursor.h"
#include "support/MemoryDatabase.h"
#include "support/ModuleGuiEnvironment.h"
#include "support/ProgressDialogs.h"

#include <QProgressDialog>
#include <QWidget>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// The numbers 0 .. 10^k - 1 from a table of ten digits crossed with itself, those above
// :MINIMO; sorted, no row comes before all were read.
QStringList numbers(int k, bool sorted) {
    QString select = QStringLiteral("select ");
    QString from;
    for (int i = 0; i < k; ++i) {
        const QString alias = QStringLiteral("D%1").arg(i);
        if (i > 0) {
            select += QStringLiteral(" + ");
            from += QStringLiteral(", ");
        }
        select += QStringLiteral("%1.N * %2").arg(alias).arg(qint64(std::pow(10, i)));
        from += QStringLiteral("DIGITO ") + alias;
    }
    QStringList lines{select + QStringLiteral(" as K"), QStringLiteral("from ") + from,
                      QStringLiteral("where D0.N >= :MINIMO")};
    if (sorted) lines << QStringLiteral("order by 1 desc");
    return lines;
}

struct LanguageCase {
    int language;
    const char* label;
    const char* told;
};

struct FetchCase {
    const char* name;
    int digits;
    bool sorted;
    bool cancel;
    bool rowsBeforeCancel; // the count had moved when the button was pressed (it shows, and advances)
};

TEST(LookupFetchProgressTest, ALongFetchShowsItsCountAndCancelStopsItLeavingTheConnectionReady) {
    dbtest::MemoryDatabase m;
    m.exec(QStringLiteral("create table DIGITO (N number)"));
    for (int n = 0; n < 10; ++n)
        m.exec(QStringLiteral("insert into DIGITO values (%1)").arg(n));

    const LanguageCase languages[] = {
        {1, "Linhas lidas: ", "Cancelado: nada foi lido."},
        {2, "Filas leídas: ", "Cancelado: no se ha leído nada."},
        {3, "Rows read: ", "Cancelled: nothing was read."},
    };
    const FetchCase fetches[] = {
        {"a sort of very many rows, read to the end", 6, true, false, true},
        {"very many rows, cancelled half-way", 7, false, true, true},
        {"a long sort, cancelled before its first row", 7, true, true, false},
    };
    auto& app = platform::Application::instance();
    QWidget screen;
    screen.resize(200, 100);
    screen.show();
    for (const LanguageCase& language : languages) {
        for (const FetchCase& c : fetches) {
            // Each fetch in every language would take long: the first language runs all,
            // the others the cancel before the first row.
            if (language.language != 1 && c.rowsBeforeCancel) continue;
            SCOPED_TRACE(std::string(c.name) + " / " + language.label);
            app.languages().setActiveLanguage(language.language);
            app.scriptMessageAnswers({});
            app.clearShownMessages();
            screen.activateWindow();
            auto q = m.query(QStringLiteral("select N from DIGITO"));
            const int pressAfterMs = c.cancel ? 200 : 1000000;
            testsupport::CancelWhenShown user(pressAfterMs);
            lookup::reopenWithSearchValue(*q, numbers(c.digits, c.sorted), QStringLiteral("MINIMO"),
                                          QStringLiteral("0"));
            const qint64 openFor = user.shown.isValid() ? user.shown.elapsed() : -1;
            app.stopScriptingMessages();

            // A fetch read to the end may be over before half a second on a quiet machine;
            // a cancelled one runs until the button is pressed, so its dialog always opened.
            if (c.cancel || user.shown.isValid()) {
                ASSERT_TRUE(user.shown.isValid()) << "the dialog opened";
                ASSERT_FALSE(user.labels.isEmpty());
                EXPECT_TRUE(user.labels.front().startsWith(QString::fromUtf8(language.label)))
                    << user.labels.front().toStdString();
            }
            if (c.cancel) {
                const QString last = user.labels.back();
                const bool counted = last != QString::fromUtf8(language.label) + QLatin1Char('0');
                EXPECT_EQ(counted, c.rowsBeforeCancel) << last.toStdString();
            }
            EXPECT_EQ(testsupport::visibleProgressDialog(), nullptr) << "the dialog is gone";
            if (c.cancel) {
                ASSERT_TRUE(user.pressed);
                // Uncancelled, the fetch would run for many seconds more.
                EXPECT_LT(openFor - pressAfterMs, 1500) << "stopped promptly";
                EXPECT_FALSE(q->isActive()) << "nothing half-read is shown";
                ASSERT_EQ(app.shownMessages().size(), 1u);
                EXPECT_EQ(app.shownMessages().front().text, QString::fromUtf8(language.told));
            } else {
                EXPECT_FALSE(user.pressed);
                EXPECT_TRUE(q->isActive());
                EXPECT_EQ(q->recordCount(), 1000000);
                EXPECT_TRUE(app.shownMessages().empty());
            }
            EXPECT_EQ(m.scalar(QStringLiteral("select count(*) from DIGITO")).toInt(), 10)
                << "the connection runs the next statement";
        }
    }
    app.languages().setActiveLanguage(1);
}

} // namespace
