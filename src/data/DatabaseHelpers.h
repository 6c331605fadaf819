#pragma once
// Small database routines the screens share. Each one that reads or writes runs one
// statement on a temporary query on "Data_Base" (the shared connection) and frees the
// query before it returns, also on failure. None keeps state between calls.
#include "platform/db/DateTime.h"
#include "platform/db/Query.h"
#include "platform/db/Variant.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

// A value handed to a routine that cannot take its type ("Tipo de dado inválido!").
class InvalidDataTypeError : public std::runtime_error {
public:
    explicit InvalidDataTypeError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// Name of a company in upper case (a to z only; accented letters stay as stored).
// Codes of 0 or below mean "all companies" and give "<Todas>" without a query.
QString NomeEmpresa(double codigoEmpresa);

// Logo of the current company (a BMP in the company's row), or nullptr when there is
// none. Never raises: any failure gives nullptr.
std::unique_ptr<QImage> LogotipoEmpresa();

// The database account of the session.
QString UsuarioBanco();

// The first column of the first row of "SELECT field FROM table WHERE keyField = :1"
// (plus "AND (condition)" when given), null when no row matches. Table, field, key field
// and condition go into the text as they are: callers pass fixed names only. The key
// always travels as a bound parameter, in its text form.
dbaccess::Variant BuscaCampo(const QString& table, const QString& field, const QString& keyField,
                             const QString& condition, const dbaccess::Variant& key);
// The statement lines BuscaCampo runs.
QStringList BuscaCampoSql(const QString& table, const QString& field, const QString& keyField,
                          const QString& condition);

// The current company of the database package, as an integer.
dbaccess::Variant EmpresaAtual();

// The database server's clock.
dbaccess::DateTime DataServidor();

// The stamp of a change: the server's clock and the session's database account, as
// DataServidor and UsuarioBanco give them, read in one round trip.
struct ServerStamp {
    dbaccess::DateTime data;
    QString usuario;
};
ServerStamp CarimboServidor();

// Whether the query holds a change not posted yet: a large-object field with its modified
// flag set, or, in edit state, a field whose text differs from the text as read, or, in
// insert state, a field that is not null. A missing, closed or empty query has none.
bool HouveAlteracao(dbaccess::Query* query);

// The scratch list TARVO.CLAUSULA_IN that hands a list of values to an IN condition:
// clears the rows of a key, and adds one value under a key (numbers to NUMERO, dates to
// DATA, texts to CARACTER; any other type raises InvalidDataTypeError before anything runs).
void LimpaClausulaIn(int chave);
void InsereClausulaIn(int chave, const dbaccess::Variant& valor);

// valueIfTrue when the condition converts to true, else valueIfFalse.
dbaccess::Variant IIf(const dbaccess::Variant& condition, const dbaccess::Variant& valueIfTrue,
                      const dbaccess::Variant& valueIfFalse);
