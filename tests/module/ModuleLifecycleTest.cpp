// The module's start-up, DBSync, Ex_F_SeparacaoLotes and LibExit, run in process against
// a host database; the session rows are written as a host writes them.
#include "data/DataModuleLibrary.h"
#include "framework/Erro.h"
#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal2.h"
#include "lookup/PesquisaGlobal5.h"
#include "lookup/PesquisaGlobal5Report.h"
#include "module/Module.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Session.h"
#include "platform/grid/GridSuite.h"
#include "platform/ui/Application.h"
#include "support/HostTestDatabase.h"

#include "support/ModuleGuiEnvironment.h"
#include <QApplication>

#include "support/HostileValues.h"

#include <gtest/gtest.h>
#include <iostream>
#include <optional>

using dbaccess::Variant;

namespace {

// One row as a host would insert it: a value of nullopt is stored as SQL null, and order goes into
// n_value, the column that decides the import sequence.
struct SessionRow {
    QString name;
    std::optional<QString> value;
    int order;
};

// The module lives from SetUp to TearDown, inside the lifetime of host and handle: libExit runs
// while the connection it was given still exists.
class ModuleTest : public ::testing::Test {
protected:
    void SetUp() override { lotes::startUp(); }
    void TearDown() override {
        // The factory is set through a free function and outlives the fixture object, so it is
        // cleared here, or the next test would start with this one's screen.
        lotes::setLotScreenFactory(nullptr);
        lotes::libExit();
    }

    // Adds to what the table already holds and deletes nothing; a test that repeats its rows
    // relies on dbSync having consumed the earlier ones.
    void writeRows(const std::vector<SessionRow>& rows) {
        for (const SessionRow& r : rows)
            host.exec(QStringLiteral(
                          "insert into tarvo.tarvo_session (name, c_value, n_value) values (:n, :v, :o)"),
                      {{"n", r.name}, {"v", r.value ? Variant(*r.value) : Variant()}, {"o", r.order}});
    }
    // Sorted by name, not by n_value, so the expected lists do not depend on the order in which
    // the rows were written.
    QStringList remainingRows() {
        QStringList names;
        for (const auto& row :
             host.select(QStringLiteral("select name from tarvo.tarvo_session order by name")).rows)
            names << row[0].toText();
        return names;
    }
    // Goes through the global on each call, so it is valid only between startUp and libExit, which
    // sets DataModule_Library to null.
    dbaccess::Database& database1() { return DataModule_Library->Database1; }
    platform::Application& app() { return platform::Application::instance(); }

    // Declared before handle on purpose: members are built in declaration order, and handle takes
    // host.connection in its initialiser.
    hosttest::HostTestDatabase host{{.demo = hosttest::hostTestDemo(6)}};
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), host.connection};
};

// The rows are inserted out of order to show that n_value sorts them: LANGUAGE (1) comes before
// SERVER NAME (2). The marker is removed wherever it occurs in a name, so "*BDE*X*BDE*Y" becomes
// "XY", and a null value becomes "EMPTY=". Matching is case-sensitive: "*bde*lower" is neither
// imported nor deleted.
TEST_F(ModuleTest, DBSyncImportsTheModulesRowsInOrderAndConsumesThem) {
    writeRows({{"*BDE*SERVER NAME", "plant", 2},
               {"*BDE*LANGUAGE", "3", 1},
               {"*BDE*X*BDE*Y", "both prefixes go", 3},
               {"*BDE*EMPTY", std::nullopt, 4},
               {"OTHER", "not the module's", 5},
               {"*bde*lower", "not the module's either", 6}});
    lotes::dbSync(&handle);

    EXPECT_EQ(database1().params(),
              (QStringList{"LANGUAGE=3", "SERVER NAME=plant", "XY=both prefixes go", "EMPTY="}));
    EXPECT_TRUE(database1().isOpen());
    EXPECT_EQ(remainingRows(), (QStringList{"*bde*lower", "OTHER"}));
    // The module's queries now run on the host's connection.
    EXPECT_EQ(database1().handle().connection(), host.connection);
}

// The cases share one module, so each sync must replace the language left by the one before: "abc"
// follows "3" and still gives the default 1, not 3. Blanks around a number are ignored, as " 3 "
// shows.
TEST_F(ModuleTest, LanguageComesFromTheImportedParameters) {
    struct Case {
        std::optional<QString> language;
        int expected;
        const char* errorTitle;
    };
    const Case cases[] = {
        {std::nullopt, 1, "Erro"}, {"1", 1, "Erro"},   {"2", 2, "Error"},
        {"3", 3, "Error"},         {"abc", 1, "Erro"}, {" 3 ", 3, "Error"},
    };
    for (const Case& c : cases) {
        // With no language there is no row at all, which is a different case from a row whose
        // value is null.
        if (c.language) writeRows({{"*BDE*LANGUAGE", *c.language, 1}});
        lotes::dbSync(&handle);
        SCOPED_TRACE(c.language.value_or("(none)").toStdString());
        EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), c.expected);
        EXPECT_EQ(app().languages().activeLanguage(), c.expected);
        EXPECT_EQ(app().messageTitle(platform::MessageKind::Error), c.errorTitle);
    }
}

// The shared table of hostile values as session rows the host writes, in the value and in
// the name of the parameters the module reads: DBSync takes each as one parameter, as
// written (a line break, which the parameter list cannot hold, as a blank), never a second
// one, and opens the module; the language step takes a number or falls back to its default.
TEST_F(ModuleTest, TheHostileTableInSessionRowsStaysOneLiteralParameterEach) {
    // Counts attempts, so the values the server refuses to store are included in the printed
    // total.
    int tried = 0;
    for (const hostile::Value& v : hostile::values()) {
        for (const char* name : {"LANGUAGE", "DEFAULT COMPANY", "SERVER NAME"}) {
            SCOPED_TRACE(testing::Message() << name << ": " << v.what);
            ++tried;
            const QString value = v.text();
            // Only the inserts are inside the try: an error thrown by dbSync itself must fail the
            // test, not pass for a refused value.
            try {
                writeRows({{QStringLiteral("*BDE*") + QString::fromLatin1(name), value, 1},
                           {QStringLiteral("*BDE*") + value, QStringLiteral("x"), 2}});
            } catch (const dbaccess::DatabaseError&) {
                // The server refuses to store it (a NUL, more than the column holds): no
                // host can hand it over.
                EXPECT_TRUE(dbtest::onPostgres());
                // The first of the two rows may have been stored before the second was refused;
                // left there, it would be imported in the next round and upset the count of two.
                host.exec(QStringLiteral("delete from tarvo.tarvo_session"));
                continue;
            }
            lotes::dbSync(&handle);
            EXPECT_FALSE(dbaccess::Session::defaultSession().takePendingError().has_value());
            QString oneLine = value;
            // A carriage return and a line feed are replaced separately, so a CR LF pair is
            // expected as two blanks.
            oneLine.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
            EXPECT_EQ(database1().param(QString::fromLatin1(name)).value_or("(none)"), oneLine);
            // Two rows give two lines: the named parameter and the one whose name is the hostile
            // value. A break that got through would split a line and raise the count.
            EXPECT_EQ(database1().params().size(), 2) << database1().params().join('|').toStdString();
            const int language = DataModule_Library->siLangDispatcher_Main.activeLanguage();
            EXPECT_TRUE(language >= 1 && language <= 3) << language;
            EXPECT_TRUE(remainingRows().isEmpty());
        }
    }
    std::cout << "[hostile] session rows: " << tried << " values tried\n";
}

// The import replaces the parameter list and does not merge into it, so a host has to write its
// rows again before each sync; without them the language falls back to 1.
TEST_F(ModuleTest, ASecondDBSyncWithoutNewRowsEmptiesTheParameters) {
    writeRows({{"*BDE*LANGUAGE", "2", 1}, {"*BDE*DEFAULT COMPANY", "7", 2}});
    lotes::dbSync(&handle);
    ASSERT_EQ(database1().params().size(), 2);
    lotes::dbSync(&handle);
    EXPECT_TRUE(database1().params().isEmpty());
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 1);
}

// The row with n_value 10 is imported ahead of the one with 20, though written after it, so "3" is
// the first line. A lookup by name ignores case and stops at the first match, and the language
// step follows the same rule.
TEST_F(ModuleTest, DuplicateNamesKeepBothLinesAndTheFirstWins) {
    writeRows({{"*BDE*LANGUAGE", "2", 20}, {"*BDE*LANGUAGE", "3", 10}});
    lotes::dbSync(&handle);
    EXPECT_EQ(database1().params(), (QStringList{"LANGUAGE=3", "LANGUAGE=2"}));
    EXPECT_EQ(database1().param("language"), QString("3"));
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
}

// The first sync leaves an open database in language 2, so the checks after the refusal can tell
// what the second call undid from what it never reached.
TEST_F(ModuleTest, AHandleOfAnotherSessionIsRefusedWithTheStepsBeforeItDone) {
    writeRows({{"*BDE*LANGUAGE", "2", 1}});
    lotes::dbSync(&handle);
    dbaccess::Session other(QStringLiteral("other"));
    // Same connection, different session: the refusal depends on the session that owns the handle,
    // not on the database behind it.
    const dbaccess::DatabaseHandle foreign(other, host.connection);
    writeRows({{"*BDE*LANGUAGE", "3", 1}});
    try {
        lotes::dbSync(const_cast<dbaccess::DatabaseHandle*>(&foreign));
        FAIL() << "the foreign handle was adopted";
    } catch (const dbaccess::DatabaseError& e) {
        EXPECT_EQ(e.message(), "Database handle owned by a different session");
    }
    EXPECT_TRUE(bool(app().exceptionHandler()));
    // The database was open after the first sync, so the old connection is already dropped when
    // the foreign handle is refused.
    EXPECT_FALSE(database1().isOpen());
    // Nothing was imported: the host's row is still there and the language unchanged.
    EXPECT_EQ(remainingRows(), QStringList{"*BDE*LANGUAGE"});
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 2);
}

// Unlike a refused handle, a failure in the import comes after the handle is attached: the
// database stays open, and neither the parameters nor the language change until new rows have been
// read.
TEST_F(ModuleTest, AFailingImportLeavesTheConnectionAttachedWithItsFormerParameters) {
    writeRows({{"*BDE*LANGUAGE", "3", 1}});
    lotes::dbSync(&handle);
    // Takes the session table away, so that the second sync fails when it reads the rows.
    host.native(QStringLiteral("DROP TABLE temp.TARVO__TARVO_SESSION"));
    EXPECT_THROW(lotes::dbSync(&handle), dbaccess::DatabaseError);
    EXPECT_TRUE(database1().isOpen());
    EXPECT_EQ(database1().params(), QStringList{"LANGUAGE=3"});
    EXPECT_EQ(DataModule_Library->siLangDispatcher_Main.activeLanguage(), 3);
}

TEST_F(ModuleTest, DBSyncWithoutAHandleFailsClearly) {
    try {
        lotes::dbSync(nullptr);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "DBSync needs the host's database handle");
    }
}

// The lot screen is plugged in through a factory; a plain form stands in for it here.
class ScreenTest : public ModuleTest {
protected:
    // The base SetUp must come first, since dbSync works on the data module that startUp creates.
    void SetUp() override {
        ModuleTest::SetUp();
        lotes::dbSync(&handle);
        lotes::setLotScreenFactory([] {
            auto* form = platform::Application::instance().createForm<QWidget>();
            form->setObjectName(QStringLiteral("F_SeparacaoLotes"));
            return form;
        });
        host.setServerClock(server);
        // Takes the place of the modal loop: it notes which form would have been shown and returns
        // at once, so openLotScreen(true) does not wait for a user.
        app().setModalScript([this](QWidget& w) {
            shown = w.objectName();
            return 1;
        });
        app().scriptMessageAnswers({});
    }
    // The modal script and the clock both capture this, and the Application instance outlives the
    // fixture, so they are removed before the members they use are gone.
    void TearDown() override {
        app().setModalScript(nullptr);
        app().setClock(nullptr);
        ModuleTest::TearDown();
    }
    // Dates count in days, so minutes are divided by 1440: 180 gives 0.125, a local clock of
    // 46000.625 against the server's 46000.5. Positive values put the local clock ahead.
    void localClockOff(int minutes) {
        app().setClock([this, minutes] { return dbaccess::DateTime(server + minutes / 1440.0); });
    }

    double server = 46000.5;
    QString shown;
};

TEST_F(ScreenTest, ModalOpeningChecksTheLocalClockAgainstTheServer) {
    struct Case {
        int minutesOff;
        bool screenShown;
    };
    // The limit is three hours in either direction, inclusive: 180 minutes still opens the screen
    // and 181 does not. The day fraction 0.125 is exact in binary, so the boundary cases do not
    // hang on rounding.
    const Case cases[] = {{0, true},    {179, true},  {-179, true}, {180, true},
                          {-180, true}, {181, false}, {-181, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutesOff);
        // The modal script writes shown only when a form opens; without this reset a refused case
        // would still hold the name from the case before.
        shown.clear();
        app().clearShownMessages();
        localClockOff(c.minutesOff);
        lotes::openLotScreen(true);
        EXPECT_EQ(shown == "F_SeparacaoLotes", c.screenShown);
        if (c.screenShown) {
            EXPECT_TRUE(app().shownMessages().empty());
        } else {
            ASSERT_EQ(app().shownMessages().size(), 1u);
            EXPECT_EQ(app().shownMessages()[0].text,
                      "Data/hora do servidor é muito diferente do computador local.");
            EXPECT_EQ(app().shownMessages()[0].buttons, platform::MessageButton::Ok);
        }
        // In both cases the screen is freed before the call returns.
        EXPECT_TRUE(lotes::F_SeparacaoLotes().isNull());
    }
}

TEST_F(ScreenTest, ModelessOpeningShowsTheScreenWithoutAClockCheck) {
    // A whole day off, far past the 180 minutes that the modal opening tolerates.
    localClockOff(24 * 60);
    lotes::openLotScreen(false);
    QPointer<QWidget> first = lotes::F_SeparacaoLotes();
    ASSERT_FALSE(first.isNull());
    const QWidget& screen = *first.data();
    EXPECT_TRUE(screen.isVisible());
    EXPECT_TRUE(app().shownMessages().empty());
    // With this attribute off, closing the screen does not count towards Qt ending the application
    // when its last window closes, which matters inside a host's process.
    EXPECT_FALSE(screen.testAttribute(Qt::WA_QuitOnClose));
    // Closing frees it and nothing more; a second call makes another screen.
    first.data()->close();
    // A deferred delete waits for an event loop, and none runs here, so it is delivered by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    lotes::openLotScreen(false);
    EXPECT_FALSE(lotes::F_SeparacaoLotes().isNull());
}

// The server's time is read before the screen is shown, so the error leaves openLotScreen with the
// modal script never called. How the clock is broken depends on the database the tests run on.
TEST_F(ScreenTest, AServerClockThatFailsReachesTheCallerWithTheScreenNotShown) {
    if (dbtest::onPostgres()) {
        host.native(QStringLiteral("REVOKE EXECUTE ON FUNCTION ora.ora_sysdate() FROM PUBLIC"));
    } else {
        // Both tables have to go: an unqualified DUAL would otherwise be found in the remaining
        // schema and the clock would still answer.
        host.native(QStringLiteral("DROP TABLE temp.DUAL"));
        host.native(QStringLiteral("DROP TABLE main.DUAL"));
    }
    EXPECT_THROW(lotes::openLotScreen(true), dbaccess::DatabaseError);
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(ModuleTest, WithoutALotScreenTheCallSaysSo) {
    lotes::dbSync(&handle);
    lotes::setLotScreenFactory(nullptr);
    try {
        lotes::openLotScreen(true);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "A tela \"Lotes de Produção\" não está disponível nesta versão do módulo.");
    }
}

// startUp creates F_Erro hidden, and once dbSync has run, an exception that escapes into guard
// opens it with the original text in sMensagemTecnica.
TEST_F(ModuleTest, AfterDBSyncEscapingErrorsReachTheErrorDialog) {
    ASSERT_NE(F_Erro, nullptr);
    EXPECT_TRUE(app().ownsForm(F_Erro));
    EXPECT_FALSE(F_Erro->isVisible());
    lotes::dbSync(&handle);
    QString shown;
    app().setModalScript([&shown](QWidget& w) {
        shown = w.objectName();
        return 1;
    });
    app().scriptMessageAnswers({});
    app().guard(
        [] { throw dbaccess::DatabaseError(QStringLiteral("ORA-00001: unique constraint violated")); });
    // The script holds a reference to the local variable shown, and this fixture's TearDown does
    // not reset it, so it must be removed before the test returns.
    app().setModalScript(nullptr);
    app().stopScriptingMessages();
    EXPECT_EQ(shown, "F_Erro");
    EXPECT_EQ(F_Erro->sMensagemTecnica, "ORA-00001: unique constraint violated");
}

// Runs without the fixture and without a database: the shared dialogs depend on startUp alone, not
// on a sync.
TEST(ModuleRelease, StartUpCreatesTheSharedDialogsHiddenAndLibExitFreesThemAll) {
    lotes::startUp();
    auto& app = platform::Application::instance();
    // QPointer copies become null when the dialogs are destroyed, whatever happens to the globals,
    // so deletion and the resetting of the globals are checked separately.
    const std::vector<QPointer<QWidget>> shared{F_PesquisaGlobal, F_PesquisaGlobal2, F_PesquisaGlobal5,
                                                F_PesquisaGlobal5Report, F_Erro};
    for (const auto& dialog : shared) {
        ASSERT_FALSE(dialog.isNull());
        EXPECT_TRUE(app.ownsForm(dialog)) << dialog->objectName().toStdString();
        EXPECT_FALSE(dialog->isVisible()) << dialog->objectName().toStdString();
    }
    lotes::libExit();
    for (const auto& dialog : shared)
        EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal2, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
}

// The second libExit finds nothing left to free and must not run the finalisation again: the count
// is 1 after the first call and still 1 after the second.
TEST(ModuleRelease, LibExitFreesOnceAndFinalisesTheGridLayerOnce) {
    int finalisations = 0;
    lotes::startUp();
    ASSERT_NE(DataModule_Library, nullptr);
    platform::GridSuite::registerFinalization([&] { ++finalisations; });
    QPointer<TF_Erro> dialog = F_Erro;
    lotes::libExit();
    EXPECT_EQ(DataModule_Library, nullptr);
    EXPECT_EQ(F_Erro, nullptr);
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(finalisations, 1);
    EXPECT_FALSE(platform::GridSuite::initialized());
    lotes::libExit();
    EXPECT_EQ(finalisations, 1);
}

} // namespace
