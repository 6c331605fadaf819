#include "PostgresStatement.h"

#include "../DatabaseError.h"
#include "PostgresConnection.h"
#include "PostgresDateTime.h"

#include <QLocale>
#include <charconv>
#include <limits>

namespace dbaccess::postgres {

namespace {

// Type identifiers of the server's built-in types (pg_type.oid; fixed across versions).
enum Oid : unsigned {
    Unknown = 0,
    Bool = 16,
    Bytea = 17,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    Text = 25,
    ObjectId = 26,
    Float4 = 700,
    Float8 = 701,
    Date = 1082,
    Timestamp = 1114,
    TimestampTz = 1184,
    Numeric = 1700,
};

// Which $N a translated text names, outside literals, quoted names and comments.
std::vector<bool> parametersNamed(const QByteArray& sql, int count) {
    std::vector<bool> used(std::size_t(count), false);
    const char* p = sql.constData();
    const char* end = p + sql.size();
    while (p < end) {
        if (*p == '\'' || *p == '"') {
            const char quote = *p++;
            while (p < end && *p != quote)
                ++p;
            ++p;
        } else if (*p == '-' && p + 1 < end && p[1] == '-') {
            while (p < end && *p != '\n')
                ++p;
        } else if (*p == '/' && p + 1 < end && p[1] == '*') {
            p += 2;
            while (p + 1 < end && !(*p == '*' && p[1] == '/'))
                ++p;
            p += 2;
        } else if (*p == '$' && p + 1 < end && p[1] >= '0' && p[1] <= '9') {
            int n = 0;
            for (++p; p < end && *p >= '0' && *p <= '9'; ++p)
                n = n * 10 + (*p - '0');
            if (n >= 1 && n <= count) used[std::size_t(n - 1)] = true;
        } else {
            ++p;
        }
    }
    return used;
}

PostgresStatement::ValueForm formOf(unsigned type) {
    using Form = PostgresStatement::ValueForm;
    switch (type) {
    case Int2:
    case Int4:
    case Int8:
    case ObjectId:
        return Form::Integer;
    case Bool:
        return Form::Boolean;
    case Float4:
    case Float8:
    case Numeric:
        return Form::Real;
    case Date:
    case Timestamp:
    case TimestampTz:
        return Form::DateTime;
    case Bytea:
        return Form::Bytes;
    default:
        return Form::Text;
    }
}

// Undoes what a failed statement did, and only that, as Oracle does: inside a transaction
// a savepoint keeps the rest of it (the server would otherwise refuse every later
// statement); a block outside one runs in its own transaction.
class StatementUnit {
public:
    StatementUnit(PostgresConnection& conn, bool severalParts) : conn_(conn) {
        if (conn.inTransaction()) {
            conn.execNative(QStringLiteral("SAVEPOINT ora_statement"));
            mode_ = Mode::Savepoint;
        } else if (severalParts) {
            conn.execNative(QStringLiteral("BEGIN"));
            mode_ = Mode::Transaction;
        }
    }
    ~StatementUnit() {
        // Undo; an error here (the server gone) has no one left to tell.
        if (mode_ == Mode::Savepoint)
            PQclear(PQexec(conn_.conn(), "ROLLBACK TO SAVEPOINT ora_statement; RELEASE SAVEPOINT ora_statement"));
        else if (mode_ == Mode::Transaction)
            PQclear(PQexec(conn_.conn(), "ROLLBACK"));
    }
    void done() {
        if (mode_ == Mode::Savepoint)
            conn_.execNative(QStringLiteral("RELEASE SAVEPOINT ora_statement"));
        else if (mode_ == Mode::Transaction)
            conn_.execNative(QStringLiteral("COMMIT"));
        mode_ = Mode::None;
    }
    StatementUnit(const StatementUnit&) = delete;
    StatementUnit& operator=(const StatementUnit&) = delete;

private:
    enum class Mode { None, Savepoint, Transaction };
    PostgresConnection& conn_;
    Mode mode_ = Mode::None;
};

} // namespace

PostgresStatement::PostgresStatement(PostgresConnection& conn, std::shared_ptr<PostgresConnection> keepAlive,
                                     std::shared_ptr<const oracle::Translation> translation)
    : conn_(&conn), keepAlive_(std::move(keepAlive)), translation_(std::move(translation)),
      values_(std::size_t(translation_->parameterCount)), query_(translation_->query) {
    for (const QString& part : translation_->statements) {
        parts_.push_back(part.toUtf8());
        usedParameters_.push_back(parametersNamed(parts_.back(), translation_->parameterCount));
    }
}

void PostgresStatement::bind(int index, const Variant& value) {
    if (index < 0 || index >= int(values_.size()))
        throw DatabaseError(QStringLiteral("Parameter index %1 out of range").arg(index));
    values_[std::size_t(index)] = value;
}

Result PostgresStatement::run(const QByteArray& sql, const std::vector<bool>& used) {
    const int n = int(values_.size());
    std::vector<unsigned> types(std::size_t(n), Unknown);
    std::vector<QByteArray> texts(static_cast<std::size_t>(n));
    std::vector<const char*> pointers(std::size_t(n), nullptr);
    std::vector<int> lengths(std::size_t(n), 0);
    std::vector<int> formats(std::size_t(n), 0);
    for (int i = 0; i < n; ++i) {
        const std::size_t k = std::size_t(i);
        const Variant& v = values_[k];
        // A parameter the text does not name still needs a type the server accepts.
        if (!used[k]) {
            types[k] = Text;
            continue;
        }
        switch (v.type()) {
        case Variant::Type::Null:
            break;
        case Variant::Type::Bool:
            types[k] = Int4;
            texts[k] = v.toBool() ? "1" : "0";
            break;
        case Variant::Type::Int: {
            const std::int64_t value = v.toInt();
            // A whole number that fits is an integer, so routines taking one accept it.
            const bool small = value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max();
            types[k] = small ? Int4 : Int8;
            texts[k] = QByteArray::number(qlonglong(value));
            break;
        }
        case Variant::Type::Real:
            types[k] = Numeric;
            texts[k] = QByteArray::number(v.toReal(), 'g', QLocale::FloatingPointShortest);
            break;
        case Variant::Type::DateTime:
            types[k] = Timestamp;
            texts[k] = timestampText(v.toReal());
            break;
        case Variant::Type::Text:
            // Unknown: the server reads it as what it meets, as Oracle converts a text.
            // Oracle: an empty text is null.
            texts[k] = v.toText().toUtf8();
            if (texts[k].isEmpty()) texts[k] = QByteArray();
            break;
        case Variant::Type::Bytes:
            types[k] = Bytea;
            texts[k] = v.toBytes();
            formats[k] = 1;
            lengths[k] = int(texts[k].size());
            break;
        }
        if (!texts[k].isNull()) pointers[k] = texts[k].constData();
    }
    conn_->checkAlive();
    if (qEnvironmentVariableIsSet("LOTES_PG_TRACE")) {
        std::fprintf(stderr, "SQL: %s\n", sql.constData());
        for (int i = 0; i < n; ++i) std::fprintf(stderr, "  $%d type %u = %s\n", i + 1, types[std::size_t(i)], pointers[std::size_t(i)] ? pointers[std::size_t(i)] : "NULL");
    }
    return Result(conn_->conn(), PQexecParams(conn_->conn(), sql.constData(), n, types.data(), pointers.data(),
                                              lengths.data(), formats.data(), 0));
}

void PostgresStatement::execute() {
    rowsAffected_ = 0;
    result_.reset();
    columns_.clear();
    row_ = -1;
    StatementUnit unit(*conn_, parts_.size() > 1);
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        Result result = run(parts_[p], usedParameters_[p]);
        const char* tuples = PQcmdTuples(result.get());
        if (tuples && *tuples) rowsAffected_ += std::atoll(tuples);
        if (p + 1 == parts_.size() && query_) result_ = std::move(result);
    }
    unit.done();
    if (result_) describeColumns();
    if (translation_->changesSchema) conn_->refreshCatalog();
}

void PostgresStatement::describeColumns() {
    PGresult* r = result_->get();
    const int n = PQnfields(r);
    columns_.resize(std::size_t(n));
    forms_.resize(std::size_t(n));
    bytes_.assign(std::size_t(n), QByteArray());
    for (int i = 0; i < n; ++i) {
        const unsigned type = PQftype(r, i);
        const ValueForm form = formOf(type);
        ColumnInfo info;
        info.name = oracle::swapNameCase(QString::fromUtf8(PQfname(r, i)));
        switch (form) {
        case ValueForm::Real:
            info.kind = FieldKind::Float;
            break;
        case ValueForm::DateTime:
            info.kind = FieldKind::DateTime;
            break;
        case ValueForm::Bytes:
            info.kind = FieldKind::Blob;
            break;
        case ValueForm::Text:
            info.kind = FieldKind::Text;
            // varchar(n), char(n) and orafce's varchar2(n) keep n + 4 as the modifier.
            if (PQfmod(r, i) >= 4) info.size = PQfmod(r, i) - 4;
            break;
        default: // whole numbers: the field's kind follows its values, as for SQLite's expressions
            break;
        }
        if (std::size_t(i) < translation_->columns.size()) {
            const oracle::ColumnHint& hint = translation_->columns[std::size_t(i)];
            if (hint.kind) info.kind = *hint.kind;
            if (hint.size > 0) info.size = hint.size;
        }
        columns_[std::size_t(i)] = info;
        forms_[std::size_t(i)] = form;
    }
}

bool PostgresStatement::next() {
    if (!returnsRows()) return false;
    if (row_ + 1 >= result_->rows()) return false;
    ++row_;
    return true;
}

void PostgresStatement::readRow(Cell* cells) {
    PGresult* r = result_->get();
    const int n = int(columns_.size());
    for (int i = 0; i < n; ++i) {
        Cell& c = cells[i];
        if (PQgetisnull(r, row_, i)) {
            c.type = Variant::Type::Null;
            continue;
        }
        const char* text = PQgetvalue(r, row_, i);
        const std::size_t size = std::size_t(PQgetlength(r, row_, i));
        switch (forms_[std::size_t(i)]) {
        case ValueForm::Integer:
            c.type = Variant::Type::Int;
            c.i = 0;
            std::from_chars(text, text + size, c.i);
            break;
        case ValueForm::Boolean:
            c.type = Variant::Type::Int;
            c.i = text[0] == 't' ? 1 : 0;
            break;
        case ValueForm::Real: {
            c.type = Variant::Type::Real;
            c.d = 0.0;
            const auto [end, error] = std::from_chars(text, text + size, c.d);
            if (error != std::errc() || end != text + size) c.d = std::strtod(text, nullptr); // NaN, Infinity
            break;
        }
        case ValueForm::DateTime:
            if (const std::optional<double> days = dayCountOfTimestamp(text, size)) {
                c.type = Variant::Type::DateTime;
                c.d = *days;
            } else {
                c.type = Variant::Type::Text;
                c.data = text;
                c.size = size;
            }
            break;
        case ValueForm::Bytes: {
            std::size_t length = 0;
            unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length);
            bytes_[std::size_t(i)] = QByteArray(reinterpret_cast<const char*>(raw), qsizetype(length));
            PQfreemem(raw);
            c.type = Variant::Type::Bytes;
            c.data = bytes_[std::size_t(i)].constData();
            c.size = length;
            break;
        }
        case ValueForm::Text:
            c.type = Variant::Type::Text;
            c.data = text;
            c.size = size;
            break;
        }
    }
}

} // namespace dbaccess::postgres
