#include "PostgresStatement.h"

#include "../DatabaseError.h"
#include "PostgresConnection.h"
#include "PostgresDateTime.h"

#include <QLocale>
#include <QRegularExpression>
#include <charconv>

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
            PQclear(
                PQexec(conn_.conn(), "ROLLBACK TO SAVEPOINT ora_statement; RELEASE SAVEPOINT ora_statement"));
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
    for (const QString& value : translation_->boundValues)
        values_.emplace_back(value);
    for (const QString& part : translation_->statements) {
        Part p;
        p.sql = part.toUtf8();
        p.used = parametersNamed(p.sql, int(values_.size()));
        parts_.push_back(std::move(p));
    }
}

PostgresStatement::~PostgresStatement() {
    stream_.reset(); // the connection must be free to release the prepared parts
    for (Part& p : parts_)
        release(p);
}

void PostgresStatement::bind(int index, const Variant& value) {
    if (index < 0 || index >= int(values_.size()))
        throw DatabaseError(QStringLiteral("Parameter index %1 out of range").arg(index));
    values_[std::size_t(index)] = value;
}

// The type a bound value declares: a number, a date and bytes are what they are; a text
// (and a null) is left to the server, which types it from where it stands (a number beside
// a NUMBER, a date beside a DATE), as Oracle converts a bound text.
static unsigned declaredType(const Variant& v) {
    switch (v.type()) {
    case Variant::Type::Int:
    case Variant::Type::Real:
    case Variant::Type::Bool:
        return Numeric;
    case Variant::Type::DateTime:
        return Timestamp;
    case Variant::Type::Bytes:
        return Bytea;
    case Variant::Type::Null:
    case Variant::Type::Text:
        break;
    }
    return Unknown;
}

// Prepares a part for the kinds of the values bound now. A parameter that nothing around it
// types is text.
void PostgresStatement::prepare(Part& part, const std::vector<unsigned>& declaredTypes) {
    const int n = int(values_.size());
    if (keepsPrepared()) {
        if (auto kept = conn_->preparedStatements().take(part.sql, declaredTypes)) {
            release(part);
            part.name = std::move(kept->name);
            part.declared = declaredTypes;
            part.types = std::move(kept->types);
            part.generation = conn_->preparedStatements().generation();
            return;
        }
    }
    std::vector<unsigned> declared = declaredTypes;
    const QByteArray name = conn_->nextStatementName();
    static const QRegularExpression indeterminate(QStringLiteral("parameter \\$(\\d+)"));
    for (int attempt = 0;; ++attempt) {
        conn_->checkAlive();
        PGresult* prepared =
            PQprepare(conn_->conn(), name.constData(), part.sql.constData(), n, declared.data());
        const char* state = PQresultErrorField(prepared, PG_DIAG_SQLSTATE);
        if (attempt < n && state && QByteArray(state) == "42P18") { // indeterminate datatype
            const QRegularExpressionMatch m =
                indeterminate.match(QString::fromUtf8(PQresultErrorField(prepared, PG_DIAG_MESSAGE_PRIMARY)));
            const int k = m.hasMatch() ? m.captured(1).toInt() - 1 : -1;
            if (k >= 0 && k < n && declared[std::size_t(k)] == Unknown) {
                PQclear(prepared);
                declared[std::size_t(k)] = Text;
                continue;
            }
        }
        Result(conn_->conn(), prepared); // raises unless prepared
        break;
    }
    release(part);
    part.name = name;
    part.declared = declaredTypes;
    part.types.resize(std::size_t(n));
    part.generation = conn_->preparedStatements().generation();
    // libpq takes a description longer than 30,000 bytes for a broken connection (4 bytes a
    // parameter): the types of thousands of parameters are read from the server's view of
    // the session's prepared statements instead.
    if (n <= 7000) {
        const Result described(conn_->conn(), PQdescribePrepared(conn_->conn(), name.constData()));
        for (int i = 0; i < n; ++i)
            part.types[std::size_t(i)] = PQparamtype(described.get(), i);
        return;
    }
    const char* values[] = {name.constData()};
    const Result types(conn_->conn(),
                       PQexecParams(conn_->conn(),
                                    "SELECT t.oid FROM pg_catalog.pg_prepared_statements s, "
                                    "unnest(s.parameter_types::pg_catalog.oid[]) WITH ORDINALITY t (oid, k) "
                                    "WHERE s.name = $1 ORDER BY t.k",
                                    1, nullptr, values, nullptr, nullptr, 0));
    for (int i = 0; i < n && i < types.rows(); ++i)
        part.types[std::size_t(i)] = types.text(i, 0).toUInt();
}

// A statement whose text holds a secret, or changes the schema, is prepared for its one run.
bool PostgresStatement::keepsPrepared() const {
    return !translation_->holdsSecret && !translation_->changesSchema && translation_->boundValues.isEmpty();
}

void PostgresStatement::release(Part& part) {
    if (part.name.isEmpty()) return;
    PostgresStatementCache& kept = conn_->preparedStatements();
    if (keepsPrepared() && part.generation == kept.generation() && PQstatus(conn_->conn()) == CONNECTION_OK) {
        conn_->deallocate(kept.give(part.sql, part.declared, {std::move(part.name), std::move(part.types)}));
    } else if (kept.exists(part.generation) && PQstatus(conn_->conn()) == CONNECTION_OK &&
               PQtransactionStatus(conn_->conn()) != PQTRANS_INERROR) {
        // A failed transaction refuses the release; the session's end then frees it.
        PQclear(PQexec(conn_->conn(), "DEALLOCATE " + part.name));
    }
    part.name.clear();
}

namespace {

// A bound value as the text (or bytes) of the type the server gave its parameter.
struct Bound {
    QByteArray data;
    bool null = true;
    bool binary = false;
};

Bound boundValue(const Variant& v, unsigned type) {
    Bound b;
    const PostgresStatement::ValueForm want = formOf(type);
    using Form = PostgresStatement::ValueForm;
    auto set = [&b](QByteArray data) {
        b.data = std::move(data);
        b.null = false;
    };
    switch (v.type()) {
    case Variant::Type::Null:
        break;
    case Variant::Type::Text: {
        QByteArray text = v.toText().toUtf8();
        if (text.isEmpty()) break; // Oracle: an empty text is null
        // The server's texts cannot hold a NUL, and libpq would cut the value there: refused
        // in the server's own words instead of stored cut short.
        if (want != Form::Bytes && text.contains('\0'))
            throw DatabaseError(QStringLiteral("invalid byte sequence for encoding \"UTF8\": 0x00"), 0,
                                QStringLiteral("22021"));
        // A number typed with the session's decimal comma, as Oracle reads it.
        if (want == Form::Real || want == Form::Integer) {
            text = text.trimmed();
            if (text.contains(',') && !text.contains('.')) text.replace(',', '.');
        }
        b.binary = want == Form::Bytes;
        set(text);
        break;
    }
    case Variant::Type::Bool:
        set(want == Form::Boolean ? QByteArray(v.toBool() ? "t" : "f") : QByteArray(v.toBool() ? "1" : "0"));
        break;
    case Variant::Type::Int:
        set(want == Form::DateTime ? timestampText(double(v.toInt()))
                                   : QByteArray::number(qlonglong(v.toInt())));
        break;
    case Variant::Type::Real:
        set(want == Form::DateTime ? timestampText(v.toReal())
                                   : QByteArray::number(v.toReal(), 'g', QLocale::FloatingPointShortest));
        break;
    case Variant::Type::DateTime:
        if (want == Form::Text) {
            // Oracle writes a date as text in the session's format.
            const DateTime d = v.toDateTime();
            const QString format =
                d.hasTime() ? QStringLiteral("dd/MM/yyyy hh:mm:ss") : QStringLiteral("dd/MM/yyyy");
            set(d.toQDateTime().toString(format).toUtf8());
        } else if (want == Form::DateTime) {
            set(timestampText(v.toReal()));
        } else {
            set(QByteArray::number(v.toReal(), 'g', QLocale::FloatingPointShortest));
        }
        break;
    case Variant::Type::Bytes:
        set(v.toBytes());
        b.binary = want == Form::Bytes;
        break;
    }
    return b;
}

} // namespace

std::optional<Result> PostgresStatement::run(Part& part, bool streamed) {
    const int n = int(values_.size());
    std::vector<unsigned> declared(std::size_t(n), Unknown);
    for (std::size_t k = 0; k < std::size_t(n); ++k)
        declared[k] = part.used[k] ? declaredType(values_[k]) : Text; // named nowhere: any type does
    if (part.name.isEmpty() || declared != part.declared) prepare(part, declared);
    std::vector<Bound> bound(static_cast<std::size_t>(n));
    std::vector<const char*> pointers(std::size_t(n), nullptr);
    std::vector<int> lengths(std::size_t(n), 0);
    std::vector<int> formats(std::size_t(n), 0);
    for (std::size_t k = 0; k < std::size_t(n); ++k) {
        if (!part.used[k]) continue;
        bound[k] = boundValue(values_[k], part.types[k]);
        if (bound[k].null) continue;
        pointers[k] = bound[k].data.constData();
        lengths[k] = int(bound[k].data.size());
        formats[k] = bound[k].binary ? 1 : 0;
    }
    conn_->checkAlive();
    if (!streamed)
        return Result(conn_->conn(), PQexecPrepared(conn_->conn(), part.name.constData(), n, pointers.data(),
                                                    lengths.data(), formats.data(), 0));
    if (PQsendQueryPrepared(conn_->conn(), part.name.constData(), n, pointers.data(), lengths.data(),
                            formats.data(), 0) == 0)
        throw errorOf(conn_->conn(), nullptr);
    PQsetSingleRowMode(conn_->conn());
    return std::nullopt;
}

void PostgresStatement::execute() {
    try {
        executeParts();
    } catch (const DatabaseError& e) {
        // A host's DEALLOCATE ALL on its own connection drops the prepared statements this
        // connection keeps; the failed run was undone, and runs once more prepared anew.
        if (e.sqlState() != QLatin1String("26000")) throw;
        forgetPrepared();
        executeParts();
    }
}

void PostgresStatement::forgetPrepared() {
    conn_->forgetPrepared();
    for (Part& p : parts_)
        p.name.clear();
}

// No result and no rows of the last run are left.
void PostgresStatement::clearResult() {
    stream_.reset();
    firstRowHeld_ = false;
    rowsAffected_ = 0;
    result_.reset();
    columns_.clear();
    row_ = -1;
}

void PostgresStatement::executeParts() {
    clearResult();
    StatementUnit unit(*conn_, parts_.size() > 1);
    for (std::size_t p = 0; p < parts_.size(); ++p) {
        Result result = *run(parts_[p]);
        const char* tuples = PQcmdTuples(result.get());
        if (tuples && *tuples) rowsAffected_ += std::atoll(tuples);
        if (p + 1 == parts_.size() && query_) result_ = std::move(result);
    }
    unit.done();
    if (result_) describeColumns();
    if (translation_->changesSchema) conn_->refreshCatalog();
}

// A query of one part is streamed: its rows are handed over as they arrive, each freed
// once the next is taken. A block keeps the whole result (its parts run as one unit).
void PostgresStatement::executeToFetch() {
    if (!query_ || parts_.size() != 1 || translation_->changesSchema) {
        execute();
        return;
    }
    clearResult();
    // Inside a transaction a failed or cancelled fetch must not leave it refusing every
    // later statement.
    const bool savepoint = conn_->inTransaction();
    if (savepoint)
        conn_->execNative(QStringLiteral("SAVEPOINT ") + QLatin1String(RowStream::savepointName));
    // The first result (a row, or the end) describes the columns. A host's DEALLOCATE ALL
    // shows here, as in execute: the fetch runs once more prepared anew.
    for (int attempt = 0;; ++attempt) {
        try {
            run(parts_.front(), true);
        } catch (...) {
            RowStream(conn_->conn(), savepoint).discard();
            throw;
        }
        stream_ = std::make_unique<RowStream>(conn_->conn(), savepoint);
        try {
            result_ = stream_->next();
            break;
        } catch (const DatabaseError& e) {
            stream_.reset();
            if (attempt > 0 || e.sqlState() != QLatin1String("26000")) throw;
            forgetPrepared();
            if (savepoint)
                conn_->execNative(QStringLiteral("SAVEPOINT ") + QLatin1String(RowStream::savepointName));
        }
    }
    firstRowHeld_ = true;
    describeColumns();
}

void PostgresStatement::discardRows() noexcept {
    if (stream_) stream_->discard();
    firstRowHeld_ = false;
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
        info.name = oracle::oracleHeading(oracle::swapNameCase(QString::fromUtf8(PQfname(r, i))));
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
    if (stream_) {
        if (!firstRowHeld_) {
            if (stream_->finished()) return false;
            result_.reset(); // the row before is freed before the next arrives
            result_ = stream_->next();
        }
        firstRowHeld_ = false;
        row_ = 0;
        return result_->rows() > 0;
    }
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
