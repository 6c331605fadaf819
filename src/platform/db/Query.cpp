/*
 * Keeps the whole result of a select in memory, lets a program move through and edit it, and
 * writes changes back through the update object's statements. open reads the rows into rows_ and
 * builds the fields; edit and insert work in editBuffer_ until post packs it into a row. Without
 * cached updates post and remove write at once; with them changes gather in log_, keyed by row id,
 * until applyUpdates sends them and commitUpdates or cancelUpdates ends them. Rows deleted
 * meanwhile stay in rows_ flagged, so current_, an index into rows_, can differ from record and
 * view numbers, which skip them.
 */
#include "Query.h"

#include "DataSource.h"
#include "Database.h"
#include "DatabaseError.h"
#include "FetchProgress.h"
#include "Session.h"
#include "UpdateSql.h"
#include "oracle/OracleTokenizer.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace dbaccess {

namespace {

// In a log entry this empty pointer means that no earlier values are kept: the row was inserted,
// or it was deleted unmodified and still holds the values as read itself.
RowPtr noRow() {
    return RowPtr(nullptr, nullptr);
}

std::vector<Variant> valuesOf(const Row& row) {
    std::vector<Variant> values;
    values.reserve(std::size_t(row.columnCount()));
    for (int c = 0; c < row.columnCount(); ++c)
        values.push_back(row.value(c));
    return values;
}

// Whole numbers count as Float because the first value present decides for the column: one holding
// 1 and then 2.5 has to show both.
FieldKind kindOfValue(Variant::Type t) {
    switch (t) {
    case Variant::Type::Int:
    case Variant::Type::Real:
        return FieldKind::Float;
    case Variant::Type::DateTime:
        return FieldKind::DateTime;
    case Variant::Type::Bool:
        return FieldKind::Boolean;
    case Variant::Type::Bytes:
        return FieldKind::Blob;
    case Variant::Type::Text:
    case Variant::Type::Null:
        return FieldKind::Text;
    }
    return FieldKind::Text;
}

} // namespace

// Update statements prepared during one applyUpdates, one per kind of change.
struct Query::StatementCache {
    std::array<std::unique_ptr<EngineStatement>, 3> statements;
};

Query::Query() = default;

Query::Query(const QString& databaseName, Session* session)
    : databaseName_(databaseName), session_(session) {}

Query::~Query() {
    for (DataSource* ds : dataSources_)
        ds->dataSet_ = nullptr;
    if (attachedTo_) attachedTo_->detach(this);
    releaseStatement();
}

void Query::setDatabaseName(const QString& name) {
    if (name.compare(databaseName_, Qt::CaseInsensitive) != 0) releaseStatement();
    databaseName_ = name;
}

Database& Query::database() const {
    Session& s = session_ ? *session_ : Session::defaultSession();
    return s.database(databaseName_);
}

// ---- text and parameters ----

void Query::setSql(const QStringList& lines) {
    sql_ = lines;
    resetParams();
}

void Query::setSqlText(const QString& text) {
    setSql(text.split(QLatin1Char('\n')));
}

void Query::addSql(const QString& line) {
    sql_.append(line);
    resetParams();
}

void Query::clearSql() {
    sql_.clear();
    resetParams();
}

// Rebuilds the list from the text, so assigned values are lost and pointers from findParam become
// invalid: the text has to be complete before values are given.
void Query::resetParams() {
    params_.clear();
    for (const QString& name : oracle::parameterNames(sqlText()))
        params_.emplace_back(name);
}

Param* Query::findParam(const QString& name) {
    const QString wanted = name.startsWith(QLatin1Char(':')) ? name.mid(1) : name;
    for (Param& p : params_) {
        if (p.name().compare(wanted, Qt::CaseInsensitive) == 0) return &p;
    }
    return nullptr;
}

Param& Query::paramByName(const QString& name) {
    if (Param* p = findParam(name)) return *p;
    throw DatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

void Query::checkParams() const {
    for (const Param& p : params_) {
        if (!p.isAssigned()) throw DatabaseError(QStringLiteral("No value for parameter '%1'").arg(p.name()));
    }
}

// Pairs values with placeholders by position, so params_ has to follow the engine's numbering; the
// smaller count bounds the loop when the two differ.
void Query::bindParams(EngineStatement& st) const {
    const int n = std::min(st.parameterCount(), paramCount());
    for (int i = 0; i < n; ++i)
        st.bind(i, params_[std::size_t(i)].value());
}

// The prepared statement is kept while the text and the connection stay the same, so
// running it again with new values costs no new preparation.
EngineStatement& Query::prepareOn(Database& db) {
    EngineConnection& connection = db.connection();
    const QString text = sqlText();
    if (!prepared_ || preparedConnection_.get() != &connection || preparedText_ != text) {
        releaseStatement();
        prepared_ = connection.prepare(text);
        // Sharing ownership keeps the old connection alive with its statement, so a new connection
        // cannot appear at the same address and pass the comparison above.
        preparedConnection_ = db.connection_;
        preparedText_ = text;
        preparedDb_ = &db;
        db.addStatementUser(this);
    }
    return *prepared_;
}

void Query::releaseStatement() {
    // The statement goes before the reference to its connection, which may be the last one keeping
    // that connection alive.
    prepared_.reset();
    preparedConnection_.reset();
    preparedText_.clear();
    if (preparedDb_) preparedDb_->removeStatementUser(this);
    preparedDb_ = nullptr;
}

// ---- open, close, execute ----

void Query::open() {
    if (isActive()) return;
    fire(beforeOpen);
    // Checked after beforeOpen, whose handler may still supply values, and before anything is
    // prepared.
    checkParams();
    Database& db = database();
    EngineStatement& st = prepareOn(db);
    bindParams(st);
    try {
        // Counted for the thread's progress watcher, which may cancel before the first row
        // (the statement still running) or between rows.
        FetchProgress progress;
        st.executeToFetch();
        if (!st.returnsRows()) {
            st.discardRows();
            throw DatabaseError(QStringLiteral("The statement returns no rows; run it with execSQL"));
        }
        const int n = st.columnCount();
        std::vector<Cell> cells(std::size_t(n > 0 ? n : 1));
        while (st.next()) {
            st.readRow(cells.data());
            rows_.push_back(CachedRow{Row::pack(cells.data(), n, arena_)});
            progress.rowRead();
        }
        // Comes after the rows, because a column of unknown kind takes its kind from the values
        // read.
        buildFields(st);
    } catch (...) {
        // The rows left unread are dropped, so the connection is free for the next statement.
        st.discardRows();
        // The rows were packed into the arena, so the list is emptied before the arena is reset.
        // state_ is still Inactive here, so a failed open leaves a closed dataset.
        rows_.clear();
        fields_.clear();
        arena_.reset();
        throw;
    }
    rowsAffected_ = 0;
    state_ = State::Browse;
    current_ = firstVisible();
    bof_ = true;
    eof_ = current_ < 0;
    attachedTo_ = &db;
    db.attach(this);
    fire(afterOpen);
    notify([](DataSource& ds) { emit ds.opened(); });
    notifyState();
    fireScroll();
}

void Query::buildFields(EngineStatement& st) {
    fields_.clear();
    const int n = st.columnCount();
    for (int c = 0; c < n; ++c) {
        const ColumnInfo info = st.column(c);
        FieldKind kind = info.kind;
        if (kind == FieldKind::Unknown) {
            // Kind of the first value present; a column with no values is text.
            kind = FieldKind::Text;
            for (const CachedRow& r : rows_) {
                if (!r.row->isNull(c)) {
                    kind = kindOfValue(r.row->type(c));
                    break;
                }
            }
        }
        fields_.push_back(std::make_unique<Field>(*this, c, info.name, kind, info.size));
    }
}

namespace {

// Oracle's order for one value: numbers and dates by value, texts by the locale's collation,
// nulls after everything going up (the caller turns the result round going down).
int compareForSort(const Variant& x, const Variant& y) {
    // One null gives 1 or -1 without looking at the other value; two nulls are equal, so the next
    // key decides.
    if (x.isNull() || y.isNull()) return x.isNull() == y.isNull() ? 0 : (x.isNull() ? 1 : -1);
    if (x.type() != Variant::Type::Text && y.type() != Variant::Type::Text) {
        const double p = x.toReal(), q = y.toReal();
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    return QString::localeAwareCompare(x.toText(), y.toText());
}

bool sortsBefore(const Row& a, const Row& b, const std::vector<Query::SortKey>& keys) {
    for (const Query::SortKey& k : keys) {
        int order = compareForSort(a.value(k.field), b.value(k.field));
        // Nulls stay last going up and come first going down, as on Oracle.
        if (k.descending) order = -order;
        // With a descending key, null against 5 compares as 1, is turned to -1, and the null row
        // sorts first. Rows equal in a key go on to the next.
        if (order != 0) return order < 0;
    }
    return false;
}

} // namespace

void Query::checkSortKeys(const std::vector<SortKey>& keys) const {
    for (const SortKey& k : keys)
        if (k.field < 0 || k.field >= fieldCount())
            throw DatabaseError(QStringLiteral("No field %1 to sort by").arg(k.field));
}

void Query::sortRows(const std::vector<SortKey>& keys) {
    checkActive();
    // Posts an edit under way, so the sort sees its values and no edit buffer is left belonging to
    // a row that moved.
    checkBrowseMode();
    checkSortKeys(keys);
    // Sorting moves the rows, so the current one is given an id to be found by afterwards; 0
    // stands for no current row.
    const std::uint32_t currentId = current_ >= 0 ? rowId(current_) : 0;
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const CachedRow& a, const CachedRow& b) { return sortsBefore(*a.row, *b.row, keys); });
    if (currentId != 0) current_ = indexOfId(currentId);
    notify([](DataSource& ds) { emit ds.dataChanged(nullptr); });
    fireScroll();
}

// Returns an order and leaves rows_ and the position alone: element i is the view row that belongs
// at place i. Values 30, 10, 20 sorted upwards give 1, 2, 0.
std::vector<int> Query::sortedViewRows(const std::vector<SortKey>& keys) const {
    checkActive();
    // A row being edited or inserted has no settled values to sort by.
    if (state_ != State::Browse)
        throw DatabaseError(QStringLiteral("Rows can be sorted only while none is being edited"));
    checkSortKeys(keys);
    // The rows a view lists, deleted ones left out, by their place in rows_.
    std::vector<const Row*> listed;
    listed.reserve(rows_.size());
    for (const CachedRow& r : rows_)
        if (!r.deleted) listed.push_back(r.row.get());
    std::vector<int> order(listed.size());
    for (std::size_t i = 0; i < order.size(); ++i)
        order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return sortsBefore(*listed[std::size_t(a)], *listed[std::size_t(b)], keys);
    });
    return order;
}

// Edits not posted and changes still in the log are dropped unwritten. The prepared statement is
// not released here, so a later open with the same text and connection can reuse it.
void Query::close() {
    if (!isActive()) return;
    fire(beforeClose);
    state_ = State::Inactive;
    // The row list and the arena keep their memory for the next open.
    rows_.clear();
    log_.clear();
    arena_.reset();
    fields_.clear();
    editBuffer_.clear();
    deletedCount_ = 0;
    current_ = -1;
    bof_ = eof_ = true;
    if (attachedTo_) attachedTo_->detach(this);
    attachedTo_ = nullptr;
    fire(afterClose);
    notify([](DataSource& ds) { emit ds.closed(); });
    notifyState();
}

void Query::execSQL() {
    checkParams();
    Database& db = database();
    EngineStatement& st = prepareOn(db);
    bindParams(st);
    st.execute();
    rowsAffected_ = st.rowsAffected();
}

// ---- fields ----

Field* Query::findField(const QString& name) const {
    for (const auto& f : fields_) {
        if (f->name().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    }
    return nullptr;
}

Field& Query::fieldByName(const QString& name) const {
    if (Field* f = findField(name)) return *f;
    throw DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

const Row* Query::currentRow() const {
    return current_ >= 0 && current_ < int(rows_.size()) ? rows_[std::size_t(current_)].row.get() : nullptr;
}

Variant Query::currentValue(int index) const {
    // While editing, values come from the buffer; rows_ keeps the stored row until post.
    if (state_ == State::Edit || state_ == State::Insert) return editBuffer_.at(std::size_t(index));
    const Row* row = currentRow();
    return row ? row->value(index) : Variant();
}

Variant Query::currentOldValue(int index) const {
    if (state_ == State::Insert) return Variant();
    const Row* row = currentRow();
    if (!row) return Variant();
    // The stored row is replaced at post, so a row without a log entry, or deleted without an
    // original, still gives its old values here even while it is being edited.
    if (const LogEntry* e = findEntry(rows_[std::size_t(current_)].id)) {
        if (e->kind == UpdateKind::Inserted) return Variant();
        if (e->original) return e->original->value(index);
    }
    return row->value(index);
}

void Query::setCurrentValue(int index, const Variant& v) {
    editBuffer_.at(std::size_t(index)) = v;
}

void Query::clearBlobFlags() {
    for (const auto& f : fields_)
        f->setModified(false);
}

// ---- notification ----

void Query::notify(const std::function<void(DataSource&)>& f) {
    // The copy keeps the loop valid when a slot adds or removes a data source.
    const std::vector<DataSource*> sources = dataSources_;
    for (DataSource* ds : sources)
        f(*ds);
}

void Query::notifyState() {
    notify([](DataSource& ds) { emit ds.stateChanged(); });
}

void Query::fireScroll() {
    fire(afterScroll);
    notify([](DataSource& ds) { emit ds.scrolled(); });
}

// ---- navigation ----

void Query::checkActive() const {
    if (!isActive()) throw DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void Query::checkBrowseMode() {
    checkActive();
    // Moving away posts the edit, so navigation can run an update statement and raise its error;
    // the edit then stays open and the move does not happen.
    if (state_ == State::Edit || state_ == State::Insert) post();
}

int Query::nextVisible(int from) const {
    for (int i = from + 1; i < int(rows_.size()); ++i) {
        if (!rows_[std::size_t(i)].deleted) return i;
    }
    return -1;
}

int Query::priorVisible(int from) const {
    for (int i = std::min(from, int(rows_.size())) - 1; i >= 0; --i) {
        if (!rows_[std::size_t(i)].deleted) return i;
    }
    return -1;
}

void Query::scrollTo(int index) {
    fire(beforeScroll);
    current_ = index;
    fireScroll();
}

void Query::first() {
    checkBrowseMode();
    fire(beforeScroll);
    current_ = firstVisible();
    bof_ = true;
    eof_ = current_ < 0;
    fireScroll();
}

void Query::last() {
    checkBrowseMode();
    fire(beforeScroll);
    current_ = lastVisible();
    eof_ = true;
    bof_ = current_ < 0;
    fireScroll();
}

void Query::next() {
    checkBrowseMode();
    const int n = nextVisible(current_);
    // At the last row the position stays and eof_ alone changes, without scroll events, so a loop
    // until eof ends standing on the last row.
    if (n < 0) {
        eof_ = true;
        return;
    }
    bof_ = eof_ = false;
    scrollTo(n);
}

void Query::prior() {
    checkBrowseMode();
    const int p = current_ < 0 ? -1 : priorVisible(current_);
    if (p < 0) {
        bof_ = true;
        return;
    }
    bof_ = eof_ = false;
    scrollTo(p);
}

void Query::moveTo(int recNo) {
    checkBrowseMode();
    const int count = recordCount();
    if (count == 0) return;
    recNo = std::clamp(recNo, 1, count);
    int index = -1;
    if (deletedCount_ == 0) {
        index = recNo - 1;
    } else {
        // With rows A, B (deleted) and C, record 2 takes index from -1 to 0 and then to 2.
        for (int seen = 0; seen < recNo;) {
            index = nextVisible(index);
            ++seen;
        }
    }
    bof_ = eof_ = false;
    if (index != current_) scrollTo(index);
}

// The reverse of moveTo: with rows A, B (deleted) and C, standing on C at index 2 counts A and C
// and gives 2. 0 means no current row.
int Query::recNo() const {
    if (current_ < 0 || state_ == State::Inactive) return 0;
    if (deletedCount_ == 0) return current_ + 1;
    int n = 0;
    for (int i = 0; i <= current_; ++i)
        n += rows_[std::size_t(i)].deleted ? 0 : 1;
    return n;
}

namespace {

bool valuesMatch(const Field& field, const Variant& have, const Variant& want, LocateOptions options) {
    if (have.isNull() || want.isNull()) return have.isNull() && want.isNull();
    try {
        switch (field.fieldClass()) {
        case Field::Class::Numeric:
            return have.toReal() == want.toReal();
        case Field::Class::DateTime:
            return have.toDateTime() == want.toDateTime();
        default:
            break;
        }
        if (have.isNumeric() && want.isNumeric()) return have.toReal() == want.toReal();
    } catch (const ConversionError&) {
        // A value that does not convert makes a row that does not match, so one odd row does not
        // end the search.
        return false;
    }
    const QString a = have.toText();
    const QString b = want.toText();
    const Qt::CaseSensitivity cs = options.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // partialKey reaches this text comparison only; the numbers and dates above must be equal.
    return options.partialKey ? a.startsWith(b, cs) : a.compare(b, cs) == 0;
}

} // namespace

bool Query::locate(const QString& fieldNames, const std::vector<Variant>& values, LocateOptions options) {
    checkBrowseMode();
    std::vector<Field*> keys;
    for (const QString& name : fieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.push_back(&fieldByName(name.trimmed()));
    if (keys.size() != values.size())
        throw DatabaseError(QStringLiteral("Locate needs one value per field (%1 fields, %2 values)")
                                .arg(keys.size())
                                .arg(values.size()));
    // Searches from the first row whatever the position, and a miss leaves the position as it was.
    // Stored values are converted to the field's kind first, so they compare as the field shows
    // them.
    for (int i = firstVisible(); i >= 0; i = nextVisible(i)) {
        const Row& row = *rows_[std::size_t(i)].row;
        bool match = true;
        for (std::size_t k = 0; k < keys.size() && match; ++k) {
            const Field& f = *keys[k];
            match = valuesMatch(f, fieldValueOfKind(f.kind(), row.value(f.index())), values[k], options);
        }
        if (match) {
            bof_ = eof_ = false;
            scrollTo(i);
            return true;
        }
    }
    return false;
}

// ---- editing ----

void Query::edit() {
    if (state_ == State::Edit || state_ == State::Insert) return;
    checkActive();
    if (recordCount() == 0) {
        append();
        return;
    }
    fire(beforeEdit);
    // The buffer is a copy and rows_ stays untouched, so cancel has no row to restore. state_
    // changes after the buffer is full, because currentValue reads the buffer from then on.
    const Row& row = *rows_[std::size_t(current_)].row;
    editBuffer_.clear();
    for (int c = 0; c < row.columnCount(); ++c)
        editBuffer_.push_back(row.value(c));
    state_ = State::Edit;
    clearBlobFlags();
    fire(afterEdit);
    notifyState();
}

void Query::insert() {
    startInsert([this] { return current_ >= 0 ? current_ : int(rows_.size()); });
}

void Query::append() {
    startInsert([this] { return int(rows_.size()); });
}

// Insert and append differ only in where the new row goes; the position is asked after
// the before-events, which may move the dataset.
void Query::startInsert(const std::function<int()>& position) {
    checkBrowseMode();
    fire(beforeInsert);
    fire(beforeScroll);
    // An index into rows_, deleted rows counted. current_ stays on the old row until post, so
    // cancel returns there by itself.
    insertAt_ = position();
    editBuffer_.assign(fields_.size(), Variant());
    state_ = State::Insert;
    bof_ = eof_ = false;
    clearBlobFlags();
    notifyState();
    try {
        // Fired in Insert state with a buffer of nulls, so the handler can set default values; an
        // error from it gives up the new row.
        fire(onNewRecord);
    } catch (...) {
        cancel();
        throw;
    }
    fire(afterInsert);
    fireScroll();
}

void Query::post() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    // Handlers may still change the buffer, which is packed after this; an error raised here
    // leaves the edit open.
    fire(beforePost);
    RowPtr newRow = Row::pack(editBuffer_);
    if (state_ == State::Edit) {
        CachedRow& r = rows_[std::size_t(current_)];
        if (cachedUpdates_) {
            // The first post of a row saves the values as read; later ones, and edits of a newly
            // inserted row, leave the entry alone. A price read as 10 and posted as 12, then 15,
            // is logged with 10 and stands at 15. rowId also gives the row its id, so r.id is not
            // 0 in the new entry.
            if (!findEntry(rowId(current_)))
                log_.push_back(LogEntry{r.id, UpdateKind::Modified, std::move(r.row)});
        } else {
            // Writes to the database first: if that raises, the stored row, the buffer and the
            // edit state are as before.
            runUpdate(UpdateKind::Modified, *newRow, r.row.get(), nullptr);
        }
        r.row = std::move(newRow);
    } else {
        if (!cachedUpdates_) runUpdate(UpdateKind::Inserted, *newRow, nullptr, nullptr);
        const int at = std::clamp(insertAt_, 0, int(rows_.size()));
        rows_.insert(rows_.begin() + at, CachedRow{std::move(newRow)});
        current_ = at;
        // Logged after the row is in place, because rowId takes an index into rows_.
        if (cachedUpdates_) log_.push_back(LogEntry{rowId(at), UpdateKind::Inserted, noRow()});
    }
    state_ = State::Browse;
    editBuffer_.clear();
    clearBlobFlags();
    bof_ = eof_ = false;
    fire(afterPost);
    notify([](DataSource& ds) { emit ds.dataChanged(nullptr); });
    notifyState();
}

void Query::cancel() {
    if (state_ != State::Edit && state_ != State::Insert) return;
    fire(beforeCancel);
    state_ = State::Browse;
    editBuffer_.clear();
    clearBlobFlags();
    // An insert did not move current_, so the old row is current again; without one the dataset is
    // at both ends.
    bof_ = eof_ = current_ < 0;
    fire(afterCancel);
    notify([](DataSource& ds) { emit ds.dataChanged(nullptr); });
    notifyState();
}

void Query::remove() {
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    checkActive();
    if (recordCount() == 0)
        throw DatabaseError(QStringLiteral("Cannot perform this operation on an empty dataset"));
    fire(beforeDelete);
    fire(beforeScroll);
    const int at = current_;
    CachedRow& r = rows_[std::size_t(at)];
    if (cachedUpdates_) {
        LogEntry* e = findEntry(rowId(at));
        // Inserting and then deleting a row cancel out: entry and row both go, and applyUpdates
        // runs nothing for them.
        if (e && e->kind == UpdateKind::Inserted) {
            log_.erase(log_.begin() + (e - log_.data()));
            rows_.erase(rows_.begin() + at);
        } else {
            if (e)
                e->kind = UpdateKind::Deleted; // keeps the values as read
            else
                log_.push_back(LogEntry{r.id, UpdateKind::Deleted, noRow()});
            // The row stays in the list, because applyUpdates still needs its values and
            // cancelUpdates may bring it back.
            r.deleted = true;
            ++deletedCount_;
        }
    } else {
        // The statement runs first, so a refused delete leaves the row in the list.
        runUpdate(UpdateKind::Deleted, *r.row, r.row.get(), nullptr);
        rows_.erase(rows_.begin() + at);
    }
    if (state_ == State::Edit) {
        state_ = State::Browse;
        editBuffer_.clear();
        clearBlobFlags();
    }
    // The row that followed takes the place; after the last row, the new last one.
    current_ = nextVisible(at - 1);
    if (current_ < 0) current_ = lastVisible();
    bof_ = eof_ = current_ < 0;
    fire(afterDelete);
    notify([](DataSource& ds) { emit ds.dataChanged(nullptr); });
    notifyState();
    fireScroll();
}

// ---- cached updates ----

void Query::setCachedUpdates(bool on) {
    // Turning caching off takes pending changes back without writing them, so a caller who wants
    // them kept has to apply and commit them first.
    if (!on && cachedUpdates_ && isActive()) cancelUpdates();
    cachedUpdates_ = on;
}

bool Query::updatesPending() const {
    return !log_.empty();
}

std::uint32_t Query::rowId(int index) {
    CachedRow& r = rows_[std::size_t(index)];
    // Ids are given on first need, and 0 means none yet. They stay with the row when sorting,
    // inserting or erasing shifts the indexes, which is why the log holds ids.
    if (r.id == 0) r.id = nextRowId_++;
    return r.id;
}

int Query::indexOfId(std::uint32_t id) const {
    if (id == 0) return -1;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id == id) return int(i);
    }
    return -1;
}

Query::LogEntry* Query::findEntry(std::uint32_t id) {
    if (id == 0) return nullptr;
    // A row has at most one entry. The pointer returned is valid until log_ grows or shrinks.
    for (LogEntry& e : log_) {
        if (e.rowId == id) return &e;
    }
    return nullptr;
}

const Query::LogEntry* Query::findEntry(std::uint32_t id) const {
    return const_cast<Query*>(this)->findEntry(id);
}

bool Query::currentRowUpdateKind(UpdateKind& kind) const {
    if (current_ < 0 || state_ == State::Inactive) return false;
    if (const LogEntry* e = findEntry(rows_[std::size_t(current_)].id)) {
        kind = e->kind;
        return true;
    }
    return false;
}

Variant Query::updateParamValue(const QString& name, const Row& current, const Row* original) const {
    if (name.startsWith(QLatin1String("OLD_"), Qt::CaseInsensitive)) {
        // OLD_PRICE gives PRICE as read, or null when there is no original. If no field is called
        // PRICE, the whole name is tried as a field below.
        if (const Field* f = findField(name.mid(4)))
            return original ? fieldValueOfKind(f->kind(), original->value(f->index())) : Variant();
    }
    if (const Field* f = findField(name)) return fieldValueOfKind(f->kind(), current.value(f->index()));
    throw DatabaseError(QStringLiteral("Parameter '%1' of the update statement matches no field").arg(name));
}

// Runs the update object's statement for one change. A statement of comments only does
// nothing; one that changes no row fails, so a row gone meanwhile is never taken as saved.
void Query::runUpdate(UpdateKind kind, const Row& current, const Row* original, StatementCache* cache) {
    if (!updateObject_) throw DatabaseError(QStringLiteral("Cannot modify a read-only dataset"));
    const QStringList& lines = kind == UpdateKind::Modified   ? updateObject_->modifySql
                               : kind == UpdateKind::Inserted ? updateObject_->insertSql
                                                              : updateObject_->deleteSql;
    const QString text = lines.join(QLatin1Char('\n'));
    if (oracle::isOnlyComments(text)) return;
    const QStringList names = oracle::parameterNames(text);
    std::vector<Variant> values;
    values.reserve(std::size_t(names.size()));
    for (const QString& name : names)
        values.push_back(updateParamValue(name, current, original));

    std::unique_ptr<EngineStatement> own;
    EngineStatement* st = nullptr;
    if (cache) {
        auto& slot = cache->statements[std::size_t(kind)];
        if (!slot) slot = database().connection().prepare(text);
        st = slot.get();
    } else {
        own = database().connection().prepare(text);
        st = own.get();
    }
    const int n = std::min(st->parameterCount(), int(values.size()));
    for (int i = 0; i < n; ++i)
        st->bind(i, values[std::size_t(i)]);
    st->execute();
    if (st->rowsAffected() == 0) throw RowNotUpdated();
}

// Sends the log to the database but leaves it in place, so after a failure the changes can be
// tried again or cancelled. After a success commitUpdates has to follow, or the next call would
// send them again.
void Query::applyUpdates() {
    checkBrowseMode();
    if (log_.empty()) return;
    Database& db = database();
    // Inside the caller's transaction the caller decides on rollback; otherwise a log of
    // several changes goes in one transaction of its own. A single change is one
    // statement, atomic by itself, and runs under the connection's own commit, so what the
    // database itself logs while refusing it (an autonomous log) is not rolled back.
    const bool ownTransaction = !db.inTransaction() && log_.size() > 1;
    if (ownTransaction) db.startTransaction();
    try {
        // Declared inside the try, so on an error the prepared statements are gone before the
        // rollback.
        StatementCache cache;
        std::unordered_map<std::uint32_t, std::size_t> positions;
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            if (rows_[i].id) positions.emplace(rows_[i].id, i);
        }
        // Changes go out in the order in which the rows were first changed; a row edited and then
        // deleted keeps the place of its first entry.
        for (const LogEntry& e : log_) {
            const CachedRow& r = rows_.at(positions.at(e.rowId));
            switch (e.kind) {
            case UpdateKind::Modified:
                runUpdate(e.kind, *r.row, e.original.get(), &cache);
                break;
            case UpdateKind::Inserted:
                runUpdate(e.kind, *r.row, nullptr, &cache);
                break;
            case UpdateKind::Deleted:
                // A row deleted without an edit has no original, and its own values are the ones
                // read.
                runUpdate(e.kind, *r.row, e.original ? e.original.get() : r.row.get(), &cache);
                break;
            }
        }
        if (ownTransaction) db.commit();
    } catch (...) {
        // Asked again, because the failure may already have ended the transaction.
        if (ownTransaction && db.inTransaction()) {
            try {
                db.rollback();
            } catch (const std::exception&) {
                // the first error is the one to report
            }
        }
        throw;
    }
}

void Query::eraseRows(const std::vector<std::uint32_t>& ids) {
    if (ids.empty()) return;
    rows_.erase(std::remove_if(rows_.begin(), rows_.end(),
                               [&](const CachedRow& r) {
                                   return r.id && std::find(ids.begin(), ids.end(), r.id) != ids.end();
                               }),
                rows_.end());
}

// Puts the current row back on the row with that id, or near the old position when it is gone.
void Query::settleCurrent(std::uint32_t id, int fallback) {
    current_ = indexOfId(id);
    if (current_ < 0 || rows_[std::size_t(current_)].deleted) {
        current_ = nextVisible(std::min(fallback, int(rows_.size())) - 1);
        if (current_ < 0) current_ = lastVisible();
    }
    if (current_ < 0) bof_ = eof_ = true;
}

// Runs no statement: it accepts the changes as saved, so it belongs after applyUpdates and the
// commit of a transaction around it. No data source is told.
void Query::commitUpdates() {
    if (log_.empty()) return;
    const int fallback = current_;
    const std::uint32_t id = current_ >= 0 ? rowId(current_) : 0;
    std::vector<std::uint32_t> gone;
    for (const LogEntry& e : log_) {
        if (e.kind == UpdateKind::Deleted) gone.push_back(e.rowId);
    }
    log_.clear();
    eraseRows(gone);
    // A row is flagged deleted together with its Deleted entry, so after eraseRows no flagged row
    // is left.
    deletedCount_ = 0;
    settleCurrent(id, fallback);
}

void Query::cancelUpdates() {
    cancel();
    if (log_.empty()) return;
    const int fallback = current_;
    const std::uint32_t id = current_ >= 0 ? rowId(current_) : 0;
    std::unordered_map<std::uint32_t, std::size_t> positions;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].id) positions.emplace(rows_[i].id, i);
    }
    std::vector<std::uint32_t> gone;
    // Inserted rows are collected and erased after the loop, since erasing here would shift the
    // rows that positions points to.
    for (LogEntry& e : log_) {
        CachedRow& r = rows_[positions.at(e.rowId)];
        switch (e.kind) {
        case UpdateKind::Inserted:
            gone.push_back(e.rowId);
            break;
        case UpdateKind::Deleted:
            r.deleted = false;
            // An original exists when the row was edited before its deletion; otherwise the row
            // still holds the values as read.
            if (e.original) r.row = std::move(e.original);
            break;
        case UpdateKind::Modified:
            r.row = std::move(e.original);
            break;
        }
    }
    log_.clear();
    eraseRows(gone);
    deletedCount_ = 0;
    settleCurrent(id, fallback);
    notify([](DataSource& ds) { emit ds.dataChanged(nullptr); });
    if (current_ < 0 || rows_[std::size_t(current_)].id != id) fireScroll();
}

// ---- rows read again ----

std::vector<Variant> Query::mergedValues(const Row& row, const Query& fresh, const Row& freshRow) const {
    std::vector<Variant> values;
    values.reserve(std::size_t(row.columnCount()));
    for (int c = 0; c < row.columnCount(); ++c) {
        // Columns pair by field name, so fresh may select fewer columns or another order; a column
        // it lacks keeps this row's value.
        const Field* theirs = fresh.findField(fields_.at(std::size_t(c))->name());
        values.push_back(theirs ? freshRow.value(theirs->index()) : row.value(c));
    }
    return values;
}

int Query::viewRowOf(int index) const {
    // Turns an index into rows_ into the row number a view shows: index 2 with one deleted row
    // before it gives 1.
    if (deletedCount_ == 0) return index;
    int n = 0;
    for (int i = 0; i < index; ++i)
        n += rows_[std::size_t(i)].deleted ? 0 : 1;
    return n;
}

void Query::rereadCurrentRow(const Query& fresh) {
    checkActive();
    if (state_ == State::Insert || current_ < 0 || !fresh.isActive() || fresh.isEmpty()) return;
    CachedRow& r = rows_[std::size_t(current_)];
    LogEntry* entry = findEntry(r.id);
    // An inserted row has no original to compare with and a deleted one is not shown; both are
    // left alone.
    if (entry && entry->kind != UpdateKind::Modified) return;
    const Row& asRead = entry ? *entry->original : *r.row;
    const std::vector<Variant> readAgain = mergedValues(asRead, fresh, *fresh.currentRow());
    // A value that differs from the one read is the user's and stays; the rest is read again.
    const auto keepingTheUsers = [&](const std::vector<Variant>& values) {
        std::vector<Variant> merged = readAgain;
        // Read as 10, set to 12 by the user and now 11 in the database: 12 stays. A column the
        // user left at 10 becomes 11.
        for (std::size_t c = 0; c < merged.size() && c < values.size(); ++c)
            if (!(values[c] == asRead.value(int(c)))) merged[c] = values[c];
        return merged;
    };
    // Runs before the row is replaced: without an entry asRead refers to that row.
    if (state_ == State::Edit) editBuffer_ = keepingTheUsers(editBuffer_);
    if (entry) {
        // asRead refers to entry->original here, so the original is replaced after this
        // comparison. It then holds the values just read, which OLD_ parameters give to the next
        // update.
        r.row = Row::pack(keepingTheUsers(valuesOf(*r.row)));
        entry->original = Row::pack(readAgain);
    } else {
        r.row = Row::pack(readAgain);
    }
    notify([](DataSource& ds) { emit ds.dataChanged(nullptr); });
}

// Updates rows already in the list by matching keyField and adds none; the result counts the rows
// replaced.
int Query::refreshRows(const QString& keyField, const Query& fresh) {
    if (!isActive() || !fresh.isActive() || fresh.isEmpty()) return 0;
    const Field& mineKey = fieldByName(keyField);
    const Field& theirKey = fresh.fieldByName(keyField);
    const bool editing = state_ == State::Edit || state_ == State::Insert;
    int replaced = 0;
    for (int f = 0; f < int(fresh.rows_.size()); ++f) {
        if (fresh.rows_[std::size_t(f)].deleted) continue;
        const Row& theirs = *fresh.rows_[std::size_t(f)].row;
        const Variant key = fieldValueOfKind(theirKey.kind(), theirs.value(theirKey.index()));
        // valuesMatch lets null equal null, so a fresh row without a key is left out.
        if (key.isNull()) continue;
        for (int i = 0; i < int(rows_.size()); ++i) {
            CachedRow& r = rows_[std::size_t(i)];
            if (r.deleted ||
                !valuesMatch(mineKey, fieldValueOfKind(mineKey.kind(), r.row->value(mineKey.index())), key,
                             {}))
                continue;
            // The row with this key is being edited or has a logged change, so it is kept as it is
            // and the search ends.
            if ((editing && i == current_) || findEntry(r.id)) break;
            r.row = Row::pack(mergedValues(*r.row, fresh, theirs));
            ++replaced;
            // While inserting, the view shows the new row at insertAt_, so rows from there on
            // stand one lower: with the insert at 0 and nothing deleted, rows_[0] is view row 1.
            const int viewRow = viewRowOf(i) + (state_ == State::Insert && insertAt_ <= i ? 1 : 0);
            notify([viewRow](DataSource& ds) { emit ds.rowRefreshed(viewRow); });
            break;
        }
    }
    return replaced;
}

std::size_t Query::rowBytes() const {
    std::size_t total = rows_.capacity() * sizeof(CachedRow);
    for (const CachedRow& r : rows_)
        total += r.row->byteSize();
    for (const LogEntry& e : log_)
        total += sizeof(LogEntry) + (e.original ? e.original->byteSize() : 0);
    return total;
}

// ---- views ----

int Query::viewRowCount() const {
    if (state_ == State::Inactive) return 0;
    // The row being inserted is not in rows_ yet, but views show it.
    return recordCount() + (state_ == State::Insert ? 1 : 0);
}

int Query::viewCurrentRow() const {
    if (state_ == State::Inactive) return -1;
    if (state_ == State::Insert) {
        const int at = std::clamp(insertAt_, 0, int(rows_.size()));
        if (deletedCount_ == 0) return at;
        int n = 0;
        for (int i = 0; i < at; ++i)
            n += rows_[std::size_t(i)].deleted ? 0 : 1;
        return n;
    }
    return recNo() - 1;
}

Variant Query::viewValue(int viewRow, int fieldIndex) const {
    if (state_ == State::Inactive || fieldIndex < 0 || fieldIndex >= int(fields_.size())) return Variant();
    const FieldKind kind = fields_[std::size_t(fieldIndex)]->kind();
    if (state_ == State::Insert || state_ == State::Edit) {
        const int editing = viewCurrentRow();
        if (viewRow == editing) return fieldValueOfKind(kind, editBuffer_.at(std::size_t(fieldIndex)));
        // Rows after the new one stand one lower on screen: with the insert shown at 1, view row 2
        // is listed row 1, counting from 0.
        if (state_ == State::Insert && viewRow > editing) --viewRow;
    }
    if (viewRow < 0) return Variant();
    int index = -1;
    if (deletedCount_ == 0) {
        index = viewRow;
    } else {
        for (int seen = 0; seen <= viewRow; ++seen) {
            index = nextVisible(index);
            if (index < 0) return Variant();
        }
    }
    if (index < 0 || index >= int(rows_.size())) return Variant();
    return fieldValueOfKind(kind, rows_[std::size_t(index)].row->value(fieldIndex));
}

} // namespace dbaccess
