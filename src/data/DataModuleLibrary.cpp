#include "DataModuleLibrary.h"

#include "platform/db/postgres/PostgresConnection.h"

#include "platform/ui/Application.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>
#include <exception>

TDataModule_Library* DataModule_Library = nullptr;

namespace {

QString dataBaseAlias() {
    return QStringLiteral("Data_Base");
}

// The deployment settings of the connection: never built in.
const char* const serverVariable = "LOTES_DB_SERVER";
const char* const userVariable = "LOTES_DB_USER";
const char* const passwordVariable = "LOTES_DB_PASSWORD";
// The password of the role the module enables when it connects by itself; the host
// database stores its hash under the same variable.
const char* const rolePasswordVariable = "LOTES_ROLE_PASSWORD";
QString roleName() {
    return QStringLiteral("TARVO_USER");
}

QString translationFileName() {
    return QStringLiteral("traducaodevexpress.ini");
}
// The grid texts show the file's second language.
constexpr int translationLanguageIndex = 1;

QString environment(const char* name) {
    return qEnvironmentVariable(name);
}

// The role password as configured, without one trailing line break (left by the file or
// editor the value came from); the host database drops it the same way when it stores
// the password's hash.
QString rolePassword() {
    QString password = environment(rolePasswordVariable);
    if (password.endsWith(QLatin1String("\r\n")))
        password.chop(2);
    else if (password.endsWith(QLatin1Char('\n')))
        password.chop(1);
    return password;
}

// The folder of the running program (the host's executable, not this module's file).
QString programFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

// The password as it goes after IDENTIFIED BY: a plain identifier as it is, anything
// else as a quoted name.
QString passwordToken(const QString& password) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    if (plain.match(password).hasMatch()) return password;
    QString quoted = password;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// An engine message never shows the password, even if a driver echoed the statement.
QString withoutPassword(QString message, const QString& password) {
    if (!password.isEmpty()) message.replace(password, QStringLiteral("****"));
    return message;
}

} // namespace

TDataModule_Library::TDataModule_Library(ErrorReporter reportError, QObject* parent)
    : QObject(parent), Database1(dataBaseAlias()),
      siLangDispatcher_Main(platform::Application::instance().languages()),
      reportError_(std::move(reportError)) {
    setObjectName(QStringLiteral("DataModule_Library"));
    // Stands in for the host's Oracle driver: the embedded engine, or the plant's server when
    // the deployment names one by its connection string; both read the module's Oracle dialect.
    Database1.setDriverName(dbaccess::postgres::isConnectionString(environment(serverVariable))
                                ? QStringLiteral("POSTGRES")
                                : QStringLiteral("SQLITE"));
    Database1.setParams(designTimeParams());
    Database1.afterConnect = [this](dbaccess::Database&) { Database1AfterConnect(); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library() {
    Database1.afterConnect = nullptr;
    Database1.closeDataSets();
    Database1.close();
}

QStringList TDataModule_Library::designTimeParams() {
    return {
        QStringLiteral("SERVER NAME=") + environment(serverVariable),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + environment(userVariable),
        QStringLiteral("PASSWORD=") + environment(passwordVariable),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

namespace {

QString oneLine(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

} // namespace

QString TDataModule_Library::ParametrosSessao() {
    dbaccess::Query q(QStringLiteral("data_base"));
    q.setSqlText(
        QStringLiteral("select * from tarvo.tarvo_session where name like '*BDE*%' order by n_value"));
    q.open();
    QStringList lines;
    for (q.first(); !q.eof(); q.next()) {
        QString name = q.fieldByName(QStringLiteral("NAME")).asString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        // One row is one line: a line break inside a name or value becomes a blank, so a
        // row can never add a parameter of its own making.
        lines.append(oneLine(name) + QLatin1Char('=') + oneLine(q.fieldByName(QStringLiteral("C_VALUE")).asString()));
    }
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    // The rows are consumed: every import takes what the host placed since the last one.
    q.close();
    q.setSqlText(QStringLiteral("delete tarvo.tarvo_session where name like '*BDE*%'"));
    q.execSQL();
    return text;
}

void TDataModule_Library::SetEmpresa(double codigo_empresa) {
    dbaccess::Query q(dataBaseAlias());
    q.setSqlText(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setValue(codigo_empresa);
    q.execSQL();
}

void TDataModule_Library::DataModuleCreate() {
    DataModuleCreate(programFolder());
}

void TDataModule_Library::DataModuleCreate(const QString& folder) {
    const QString path = QDir(folder).filePath(translationFileName());
    if (!QFileInfo::exists(path)) return;
    try {
        cxLocalizer.loadFromFile(path);
        cxLocalizer.selectLanguage(translationLanguageIndex);
        cxLocalizer.setActive(true);
    } catch (const std::exception& e) {
        // The grid keeps its built-in texts; start-up goes on.
        cxLocalizer.setActive(false);
        if (reportError_) reportError_(QString::fromUtf8(e.what()));
    }
}

void TDataModule_Library::Database1AfterConnect() {
    const QString password = rolePassword();
    if (password.isEmpty())
        throw dbaccess::DatabaseError(
            QStringLiteral(
                "The password of the database role %1 is not configured (environment variable %2 is not set)")
                .arg(roleName(), QString::fromLatin1(rolePasswordVariable)));

    dbaccess::Query q(dataBaseAlias());
    q.setSqlText(QStringLiteral("SET ROLE ") + roleName() + QStringLiteral(" IDENTIFIED BY ") +
                 passwordToken(password));
    try {
        q.execSQL();
    } catch (const dbaccess::DatabaseError& e) {
        throw dbaccess::DatabaseError(withoutPassword(e.message(), password), e.code());
    }

    q.setSqlText(QStringLiteral("BEGIN TARVO.SET_NLS_PARAMETERS; END;"));
    q.execSQL();

    bool ok = false;
    double company = dbaccess::formatSettings().locale.toDouble(
        Database1.param(QStringLiteral("DEFAULT COMPANY")).value_or(QString()).trimmed(), &ok);
    if (!ok || !std::isfinite(company)) company = 1; // "inf" and "nan" read as numbers too
    q.setSqlText(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
    q.paramByName(QStringLiteral("empresa")).setValue(company);
    q.execSQL();
}
