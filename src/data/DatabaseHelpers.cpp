/*
 * Gives the screens single-statement access to the shared connection. A database routine here
 * builds a local Query on the alias, binds its parameters, runs it and copies the result out
 * before the query goes out of scope. Database errors pass to the caller, except from the logo
 * routine, which answers nullptr. HouveAlteracao and IIf run no statement: the first inspects a
 * query the caller owns, the second picks between two values. The two CLAUSULA_IN routines meet
 * through the key alone, so a caller clears a key before filling it again.
 */
#include "DatabaseHelpers.h"

#include "platform/db/Field.h"

#include <QByteArray>

using dbaccess::Query;
using dbaccess::Variant;

namespace {

// Every routine works on the shared connection through its alias.
QString dataBase() {
    return QStringLiteral("Data_Base");
}

// Upper-cases the letters a to z only, as the database's own names are compared.
QString upperAsciiLetters(QString text) {
    // Works in place on the by-value copy, so the caller's text is untouched; "São" becomes "SãO".
    for (QChar& c : text)
        if (c >= u'a' && c <= u'z') c = QChar(c.unicode() - (u'a' - u'A'));
    return text;
}

} // namespace

QString NomeEmpresa(double codigoEmpresa) {
    if (codigoEmpresa <= 0) return QStringLiteral("<Todas>");
    Query q(dataBase());
    q.setSqlText(
        QStringLiteral("select RAZAO_SOCIAL NOME from TARVO_FIS.EMPRESA WHERE Codigo_Empresa=:empresa"));
    q.paramByName(QStringLiteral("empresa")).setValue(codigoEmpresa);
    q.open();
    return upperAsciiLetters(q.fieldByName(QStringLiteral("NOME")).asString());
}

// Which row is read depends on the package's current company, so a change made through SetEmpresa
// changes the logo too.
std::unique_ptr<QImage> LogotipoEmpresa() {
    try {
        Query q(dataBase());
        q.addSql(QStringLiteral("SELECT LOGOTIPO FROM TARVO_FIS.EMPRESA"));
        q.addSql(QStringLiteral(" WHERE CODIGO_EMPRESA = TARVO.PKG_TARVO.GET_EMPRESA"));
        q.open();
        if (q.isEmpty()) return nullptr;
        const dbaccess::Field& logo = q.fieldByName(QStringLiteral("LOGOTIPO"));
        if (logo.isNull()) return nullptr;
        auto image = std::make_unique<QImage>();
        // loadFromData returns false for bytes it cannot decode, so a damaged logo also ends as
        // nullptr and not as an empty image.
        if (!image->loadFromData(logo.value().toBytes(), "BMP")) return nullptr;
        return image;
    } catch (...) {
        // A report without a logo is still a report.
        return nullptr;
    }
}

QString UsuarioBanco() {
    Query q(dataBase());
    // USER is a reserved word in Oracle, so the alias needs its quotes.
    q.setSqlText(QStringLiteral("select user \"USER\" from dual"));
    q.open();
    return q.fieldByName(QStringLiteral("USER")).asString();
}

QStringList BuscaCampoSql(const QString& table, const QString& field, const QString& keyField,
                          const QString& condition) {
    // With table T, field A, key field K and condition "B=1 OR C=2" the lines are "SELECT A FROM T
    // WHERE K = :1" and "AND (B=1 OR C=2)". The parentheses keep an OR from reaching past the key
    // comparison.
    QStringList lines{QStringLiteral("SELECT ") + field + QStringLiteral(" FROM ") + table +
                      QStringLiteral(" WHERE ") + keyField + QStringLiteral(" = :1")};
    if (!condition.isEmpty()) lines.append(QStringLiteral("AND (") + condition + QLatin1Char(')'));
    return lines;
}

Variant BuscaCampo(const QString& table, const QString& field, const QString& keyField,
                   const QString& condition, const Variant& key) {
    Query q(QStringLiteral("data_base"));
    // The text names its parameter "1", and the binding below must use the same name.
    q.setSql(BuscaCampoSql(table, field, keyField, condition));
    // As text, so the database converts it for the comparison whatever the key's type.
    q.paramByName(QStringLiteral("1")).setValue(key.toText());
    q.open();
    if (q.isEmpty()) return Variant();
    // Read by position, so the field text may be an expression or carry an alias.
    return q.field(0).value();
}

Variant EmpresaAtual() {
    Query q(dataBase());
    q.setSqlText(QStringLiteral("select TARVO.PKG_TARVO.Get_Empresa EMPRESA from dual"));
    q.open();
    return Variant(q.fieldByName(QStringLiteral("EMPRESA")).asInteger());
}

dbaccess::DateTime DataServidor() {
    Query q(dataBase());
    q.setSqlText(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q.open();
    return q.fieldByName(QStringLiteral("Data")).asDateTime();
}

ServerStamp CarimboServidor() {
    Query q(dataBase());
    q.setSqlText(QStringLiteral("SELECT SYSDATE \"Data\", USER \"USER\" FROM DUAL"));
    q.open();
    return {q.fieldByName(QStringLiteral("Data")).asDateTime(),
            q.fieldByName(QStringLiteral("USER")).asString()};
}

bool HouveAlteracao(Query* query) {
    if (!query || !query->isActive() || query->isEmpty()) return false;
    const Query::State state = query->state();
    for (const auto& field : query->fields()) {
        if (field->isBlob()) {
            // The old value of a large object is not compared; its flag tells.
            if (field->modified()) return true;
            // Large objects are judged by their flag in whatever state the query is, so one of
            // them can give true even in browse state.
            continue;
        }
        switch (state) {
        case Query::State::Edit:
            // Compared as text: a null and an empty text are the same.
            if (field->value().toText() != field->oldValue().toText()) return true;
            break;
        case Query::State::Insert:
            // A new row has no earlier values to compare with, so a field filled by a default
            // counts as a change as well.
            if (!field->isNull()) return true;
            break;
        case Query::State::Inactive:
        case Query::State::Browse:
            break;
        }
    }
    return false;
}

void LimpaClausulaIn(int chave) {
    Query q(dataBase());
    q.setSqlText(QStringLiteral("DELETE TARVO.CLAUSULA_IN WHERE CHAVE = :Chave"));
    q.paramByName(QStringLiteral("Chave")).setValue(chave);
    q.execSQL();
}

void InsereClausulaIn(int chave, const Variant& valor) {
    QString column;
    // The chosen piece also closes the column list: an Int gives "( CHAVE , NUMERO )" followed by
    // the VALUES line.
    switch (valor.type()) {
    case Variant::Type::Int:
    case Variant::Type::Real:
        column = QStringLiteral("NUMERO ) ");
        break;
    case Variant::Type::DateTime:
        column = QStringLiteral("DATA )");
        break;
    case Variant::Type::Text:
        column = QStringLiteral("CARACTER ) ");
        break;
    case Variant::Type::Null:
    case Variant::Type::Bool:
    case Variant::Type::Bytes:
        throw InvalidDataTypeError(QStringLiteral("Tipo de dado inválido!"));
    }
    Query q(dataBase());
    q.addSql(QStringLiteral("INSERT INTO TARVO.CLAUSULA_IN ( CHAVE , "));
    q.addSql(column);
    q.addSql(QStringLiteral("VALUES ( :CHAVE , :DADOS )"));
    q.paramByName(QStringLiteral("CHAVE")).setValue(chave);
    // The database converts the text to the column's type (dates as dd/mm/yyyy).
    q.paramByName(QStringLiteral("DADOS")).setValue(valor.toText());
    q.execSQL();
}

// Both values are computed before the call, unlike with the ?: operator, so an argument that fails
// does so even when it would not be chosen.
Variant IIf(const Variant& condition, const Variant& valueIfTrue, const Variant& valueIfFalse) {
    return condition.toBool() ? valueIfTrue : valueIfFalse;
}
