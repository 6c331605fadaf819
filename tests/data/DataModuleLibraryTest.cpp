// The shared data module: the session import, the steps that run when Database1 opens
// by itself, and the grid translation file read at creation.
#include "ModuleDatabase.h"

#include "data/DatabaseHelpers.h"
#include "host/db/HostDatabase.h"
#include "host/db/postgres/PostgresHostDatabase.h"
#include "platform/db/DatabaseError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using dbaccess::Variant;

namespace {

// ---- session import ----

class ParametrosSessaoTest : public datatest::ModuleDatabaseTest {
protected:
    // The order goes into n_value, the column by which the import is expected to sort its lines
    // and by which remainingNames sorts.
    void addRow(const QString& name, const Variant& value, double order) {
        host.exec(
            QStringLiteral("insert into tarvo.tarvo_session (name, c_value, n_value) values (:n, :c, :o)"),
            {{QStringLiteral("n"), Variant(name)},
             {QStringLiteral("c"), value},
             {QStringLiteral("o"), Variant(order)}});
    }
    // Shows what an import left behind; sorting by n_value gives the comparison a fixed order.
    QStringList remainingNames() {
        QStringList names;
        for (const auto& row :
             host.select(QStringLiteral("select name from tarvo.tarvo_session order by n_value")).rows)
            names << row[0].toText();
        return names;
    }
};

// The import takes the rows whose name starts with the upper-case marker, turns them into
// name=value lines in n_value order and removes them from the table. Rows that don't match must
// survive untouched.
TEST_F(ParametrosSessaoTest, ImportsAndConsumesTheModulesRows) {
    addRow(QStringLiteral("*BDE*LANGUAGE"), Variant("3"), 1);
    // The marker is removed inside the name as well, so this becomes XY. The lower-case one in
    // A*bde*B further down is kept as ordinary text.
    addRow(QStringLiteral("*BDE*X*BDE*Y"), Variant("xy"), 2);
    // The two rows of this name are inserted against their n_value order, 5 before 3. The expected
    // text has 4 before 2, which proves that n_value decides and not the order of insertion.
    addRow(QStringLiteral("*BDE*DEFAULT COMPANY"), Variant("2"), 5);
    addRow(QStringLiteral("*BDE*DEFAULT COMPANY"), Variant("4"), 3);
    // A null value still yields a line, "EMPTY=", with nothing after the sign.
    addRow(QStringLiteral("*BDE*EMPTY"), Variant(), 6);
    addRow(QStringLiteral("*BDE*A*bde*B"), Variant("ab"), 7);
    // Not the module's: kept as they are.
    addRow(QStringLiteral("HOST SETTING"), Variant("h"), 0);
    // The prefix is matched by case and only at the start of the name, so neither this row nor the
    // next one is imported.
    addRow(QStringLiteral("*bde*LOWER"), Variant("l"), 8);
    addRow(QStringLiteral("X*BDE*INSIDE"), Variant("i"), 9);

    const QString text = module.ParametrosSessao();
    EXPECT_EQ(text, QStringLiteral("LANGUAGE=3\n"
                                   "XY=xy\n"
                                   "DEFAULT COMPANY=4\n"
                                   "DEFAULT COMPANY=2\n"
                                   "EMPTY=\n"
                                   "A*bde*B=ab\n"));
    EXPECT_EQ(remainingNames(), (QStringList{QStringLiteral("HOST SETTING"), QStringLiteral("*bde*LOWER"),
                                             QStringLiteral("X*BDE*INSIDE")}));

    // The first of two lines with the same name (the lower n_value) wins the lookup.
    module.Database1.setParams(text.split(QLatin1Char('\n'), Qt::SkipEmptyParts));
    // The name was stored in upper case and is asked for in lower case: the lookup ignores case.
    EXPECT_EQ(module.Database1.param(QStringLiteral("default company")), QStringLiteral("4"));
    EXPECT_EQ(module.Database1.param(QStringLiteral("EMPTY")), QString());

    EXPECT_EQ(module.ParametrosSessao(), QString()); // nothing left to import
    EXPECT_EQ(remainingNames().size(), 3);
}

// ---- opening the connection from the parameter list ----

// A host database (a file, or a database on the test server) whose role password is the
// one given; the module finds it by its file name or connection string.
class OwnConnectionTest : public ::testing::Test {
protected:
    // The password variable is held only while the database is created. A test sets it again for
    // the module, perhaps to another value, and so can make the two sides disagree. The result is
    // a connection string on the server and a file path otherwise.
    QString createDatabase(const QByteArray& rolePassword) {
        hosttest::HostEnvironmentVariable password(hostdb::rolePasswordVariable, rolePassword);
        if (dbtest::onPostgres()) {
            // Only the connection string is returned, so the fixture keeps the object itself alive
            // until the test ends.
            servers.push_back(std::make_unique<dbtest::ServerDatabase>(dbtest::ServerDatabase::Content::HostSchema));
            hostdb::postgres::loadDemoRows(servers.back()->conninfo(), hosttest::hostTestDemo(4));
            return servers.back()->conninfo();
        }
        // The counter gives host1.db, host2.db and so on, so a test that creates several databases
        // never reuses a file.
        const QString path = dir.filePath(QStringLiteral("host%1.db").arg(++files));
        hostdb::createDemoDatabase(path, hosttest::hostTestDemo(4), false);
        return path;
    }
    // The data module as created at start-up, its connection to open on that file.
    std::unique_ptr<TDataModule_Library> moduleOn(const QString& path) {
        // The variable is needed only while the constructor runs, since the module copies the path
        // into its parameters there; it may be gone by the time the connection opens.
        hosttest::HostEnvironmentVariable server("LOTES_DB_SERVER", path.toUtf8());
        return std::make_unique<TDataModule_Library>();
    }
    // No value removes the line altogether, while an empty string leaves "DEFAULT COMPANY=" in the
    // list. The tests treat these as two separate cases.
    static void setDefaultCompany(TDataModule_Library& module, const std::optional<QString>& value) {
        QStringList params = module.Database1.params();
        // The old line has to go first: of two lines with the same name the first wins the lookup,
        // so an appended one would have no effect.
        params.removeIf(
            [](const QString& line) { return line.startsWith(QLatin1String("DEFAULT COMPANY=")); });
        if (value) params.append(QStringLiteral("DEFAULT COMPANY=") + *value);
        module.Database1.setParams(params);
    }

    QTemporaryDir dir;
    int files = 0;
    std::vector<std::unique_ptr<dbtest::ServerDatabase>> servers;
};

// The path need not exist, because reading the parameters doesn't open the connection. The fixed
// size and positions guard the order of the list, and an unset password must still leave its line,
// with an empty value.
TEST_F(OwnConnectionTest, DesignTimeParametersTakeDeploymentSettingsFromTheEnvironment) {
    hosttest::HostEnvironmentVariable user("LOTES_DB_USER", "SUPERVISOR");
    hosttest::HostEnvironmentUnset password("LOTES_DB_PASSWORD");
    // The module is a temporary that is destroyed at the end of this statement; the list is kept
    // as a copy.
    const QStringList params = moduleOn(QStringLiteral("/srv/lotes.db"))->Database1.params();
    ASSERT_EQ(params.size(), 21);
    EXPECT_EQ(params.first(), QStringLiteral("SERVER NAME=/srv/lotes.db"));
    EXPECT_EQ(params.at(18), QStringLiteral("USER NAME=SUPERVISOR"));
    EXPECT_EQ(params.at(19), QStringLiteral("PASSWORD="));
    EXPECT_EQ(params.last(), QStringLiteral("DEFAULT COMPANY=1"));
}

TEST_F(OwnConnectionTest, EnablesTheRoleAndSetsTheDefaultCompany) {
    const QString path = createDatabase("Segredo1");
    struct Case {
        const char* what;
        std::optional<QString> defaultCompany;
        bool brazilianNumbers;
        std::int64_t expected;
    };
    // A company that is missing, empty or not a number falls back to 1. The text "2,0" counts as 2
    // only under the Brazilian format, where the comma is the decimal sign.
    const Case cases[] = {
        {"design-time value", QStringLiteral("1"), false, 1},
        {"another company", QStringLiteral("3"), false, 3},
        {"in the module's number format", QStringLiteral("2,0"), true, 2},
        {"missing", std::nullopt, false, 1},
        {"empty", QString(), false, 1},
        {"not a number", QStringLiteral("matriz"), false, 1},
    };
    hosttest::HostEnvironmentVariable password(hostdb::rolePasswordVariable, "Segredo1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Being optional and local to the loop, the number format is in force for its own case
        // only, from before the module is created until the round ends.
        std::optional<datatest::NumberFormat> numbers;
        if (c.brazilianNumbers) numbers.emplace(datatest::brazilian());
        auto module = moduleOn(path);
        setDefaultCompany(*module, c.defaultCompany);
        EXPECT_FALSE(module->Database1.isOpen());
        EXPECT_EQ(EmpresaAtual().toInt(), c.expected); // the first query opens the connection
        EXPECT_TRUE(module->Database1.isOpen());
    }
}

// The samples hold characters that a bare SQL identifier can't have: @ and -, a space and a
// semicolon, and a double quote, which would end a quoted name early unless it is escaped.
// SetEmpresa is the first call, so it also opens the connection and enables the role.
TEST_F(OwnConnectionTest, PasswordsThatAreNotIdentifiersGoQuoted) {
    for (const QByteArray& secret :
         {QByteArray("p@ss-x"), QByteArray("com espaço;1"), QByteArray("aspas\"no meio")}) {
        SCOPED_TRACE(secret.toStdString());
        const QString path = createDatabase(secret);
        hosttest::HostEnvironmentVariable password(hostdb::rolePasswordVariable, secret);
        auto module = moduleOn(path);
        EXPECT_NO_THROW(module->SetEmpresa(2));
        EXPECT_EQ(EmpresaAtual().toInt(), 2);
    }
}

// A password that ends in a line break (as a value read from a file often does) is stored
// and checked without it, on the host database's side and on the module's alike.
TEST_F(OwnConnectionTest, ATrailingLineBreakIsNotPartOfTheRolePassword) {
    struct Case {
        QByteArray stored;
        QByteArray sent;
        bool accepted;
    };
    // Exactly one line break, \n or \r\n, is dropped from the end. Stored as "Segredo1" with two
    // breaks, the password keeps one and no longer equals "Segredo1", so it is refused. A trailing
    // space is part of the password and makes a difference too.
    const Case cases[] = {
        {"Segredo1\n", "Segredo1\n", true},  {"Segredo1\n", "Segredo1", true},
        {"Segredo1", "Segredo1\n", true},    {"Segredo1\r\n", "Segredo1\r\n", true},
        {"p@ss-x\n", "p@ss-x\n", true},      {"Segredo1 ", "Segredo1", false},
        {"Segredo1\n\n", "Segredo1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString() + " / " + c.sent.toStdString());
        const QString path = createDatabase(c.stored);
        hosttest::HostEnvironmentVariable password(hostdb::rolePasswordVariable, c.sent);
        auto module = moduleOn(path);
        if (c.accepted) {
            EXPECT_NO_THROW(module->SetEmpresa(2));
            EXPECT_EQ(EmpresaAtual().toInt(), 2);
        } else {
            // Creating the module succeeds even with a wrong password; the refusal shows only when
            // the first query opens the connection.
            EXPECT_THROW(EmpresaAtual(), dbaccess::DatabaseError);
        }
    }
}

TEST_F(OwnConnectionTest, RefusedRoleNeverShowsThePassword) {
    const QString path = createDatabase("Segredo1");
    struct Case {
        const char* what;
        std::optional<QByteArray> password;
        const char* mentions;
    };
    // A refusal must name the role, and a missing setting must name its variable, so that the
    // message helps without revealing a password.
    const Case cases[] = {
        {"wrong password", QByteArray("Errado99"), "TARVO_USER"},
        {"wrong quoted password", QByteArray("Err@do-99"), "TARVO_USER"},
        {"no password configured", std::nullopt, "LOTES_ROLE_PASSWORD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared outside the if so that the setting lasts through the try block; one of the two
        // is filled in each round. The unset case is explicit because the machine running the
        // tests may have the variable set.
        std::optional<hosttest::HostEnvironmentVariable> set;
        std::optional<hosttest::HostEnvironmentUnset> unset;
        if (c.password)
            set.emplace(hostdb::rolePasswordVariable, *c.password);
        else
            unset.emplace(hostdb::rolePasswordVariable);
        auto module = moduleOn(path);
        try {
            EmpresaAtual();
            // Without this line a connection that opened by mistake would let the test pass, as
            // the checks are all in the catch block.
            ADD_FAILURE() << "the connection opened";
        } catch (const dbaccess::DatabaseError& e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.mentions))) << e.what();
            EXPECT_FALSE(e.message().contains(QLatin1String("Segredo1"))) << e.what();
            if (c.password) {
                EXPECT_FALSE(e.message().contains(QString::fromUtf8(*c.password))) << e.what();
            }
        }
    }
}

TEST_F(OwnConnectionTest, AdoptedHandleSkipsTheConnectSteps) {
    // With the connection opened by the module itself, a missing role password is an error, as the
    // test above shows. Leaving it out here therefore proves that an adopted handle doesn't go
    // through that step.
    hosttest::HostEnvironmentUnset noPassword(hostdb::rolePasswordVariable);
    hosttest::HostTestDatabase host(datatest::demoHost());
    TDataModule_Library module;
    module.Database1.adoptHandle(
        dbaccess::DatabaseHandle(dbaccess::Session::defaultSession(), host.connection));
    EXPECT_EQ(UsuarioBanco(), QStringLiteral("TARVO")); // no role step ran, so nothing failed
    EXPECT_TRUE(EmpresaAtual().toInt() == 0);           // and no company was set
}

// ---- grid translation file at creation ----

// A folder standing for the program's one, with or without "traducaodevexpress.ini".
// (Tests never write beside the real program: other suites create the data module too.)
class ProgramFolder {
public:
    QString path() const { return dir_.path(); }
    QString file() const { return dir_.filePath(QStringLiteral("traducaodevexpress.ini")); }
    // Returns void because ASSERT_TRUE needs it. A failed assertion leaves this helper only, and
    // the calling test goes on.
    void write(const QByteArray& content) const {
        QFile f(file());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    // A folder under the file's name makes a path that exists but can't be opened as a file.
    void makeDirectory() const { ASSERT_TRUE(QDir().mkpath(file())); }

private:
    QTemporaryDir dir_;
};

struct Reports {
    QStringList messages;
    // The callback keeps a pointer to this object, so Reports must be declared before the module
    // that uses it and outlive it.
    TDataModule_Library::ErrorReporter reporter() {
        return [this](const QString& m) { messages << m; };
    }
};

// FooterSum differs in each language, so its text tells which one is active. NoDataToDisplay
// exists in the second one alone, and FooterCount in none, which shows the fallback to the
// built-in text.
const QByteArray threeLanguages = "[Languages]\n"
                                  "Count=3\n"
                                  "1=English\n"
                                  "2=Portuguese\n"
                                  "3=Spanish\n"
                                  "[Language1]\n"
                                  "FooterSum=Total\n"
                                  "[Language2]\n"
                                  "FooterSum=Soma\n"
                                  "NoDataToDisplay=<Sem dados para mostrar>\n"
                                  "[Language3]\n"
                                  "FooterSum=Suma\n";

TEST(DataModuleCreateTest, WithoutTheFileTheGridKeepsItsTexts) {
    ProgramFolder folder;
    Reports reports;
    TDataModule_Library module(reports.reporter()); // beside the test program: no file
    // Runs the creation step again on a chosen folder. A missing file is a normal case: nothing is
    // reported and the built-in texts stay.
    module.DataModuleCreate(folder.path());
    EXPECT_FALSE(module.cxLocalizer.isActive());
    EXPECT_EQ(module.cxLocalizer.languageCount(), 0);
    EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("FooterSum")), QStringLiteral("Sum"));
    EXPECT_TRUE(reports.messages.isEmpty());
}

TEST(DataModuleCreateTest, ActivatesTheSecondLanguageOfTheFile) {
    ProgramFolder folder;
    folder.write(threeLanguages);
    Reports reports;
    TDataModule_Library module(reports.reporter());
    module.DataModuleCreate(folder.path());
    EXPECT_TRUE(reports.messages.isEmpty()) << reports.messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(module.cxLocalizer.isActive());
    // The index counts from zero, so 1 is the second language of the file, Portuguese, and
    // FooterSum reads "Soma".
    EXPECT_EQ(module.cxLocalizer.selectedLanguage(), 1);
    EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("FooterSum")), QStringLiteral("Soma"));
    EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("NoDataToDisplay")),
              QStringLiteral("<Sem dados para mostrar>"));
    EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("FooterCount")),
              QStringLiteral("Count")); // not translated
}

// With a single language there is no index 1 to select, so index 0 is taken. The module is also
// created without a reporter here.
TEST(DataModuleCreateTest, AFileWithOneLanguageSelectsIt) {
    ProgramFolder folder;
    folder.write("[Languages]\nCount=1\n1=Portuguese\n[Language1]\nFooterSum=Soma\n");
    TDataModule_Library module;
    module.DataModuleCreate(folder.path());
    EXPECT_TRUE(module.cxLocalizer.isActive());
    EXPECT_EQ(module.cxLocalizer.selectedLanguage(), 0);
    EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("FooterSum")), QStringLiteral("Soma"));
}

TEST(DataModuleCreateTest, AFileThatCannotBeLoadedIsReportedOnce) {
    struct Case {
        const char* what;
        std::optional<QByteArray> content; // none: a folder of that name
    };
    // A file that exists but gives no usable language is reported, unlike a missing one. The cases
    // are a path that can't be opened, a file without the [Languages] section and a count of zero.
    const Case cases[] = {
        {"cannot be read", std::nullopt},
        {"no languages", QByteArray("[Language1]\nFooterSum=Soma\n")},
        {"zero languages", QByteArray("[Languages]\nCount=0\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        c.content ? folder.write(*c.content) : folder.makeDirectory();
        Reports reports;
        TDataModule_Library module(reports.reporter());
        module.DataModuleCreate(folder.path());
        // An assertion and not an expectation, because first() on the next line needs a list that
        // isn't empty.
        ASSERT_EQ(reports.messages.size(), 1);
        EXPECT_TRUE(reports.messages.first().contains(folder.file()))
            << reports.messages.first().toStdString();
        EXPECT_FALSE(module.cxLocalizer.isActive());
        EXPECT_EQ(module.cxLocalizer.text(QStringLiteral("FooterSum")), QStringLiteral("Sum"));
        EXPECT_EQ(module.Database1.alias(), QStringLiteral("Data_Base")); // the module is usable
    }
}

} // namespace
