#pragma once
// A dataset over one statement of the module's SQL (Oracle dialect), run on the database
// registered under its database name. Fetches all rows on open; edits go to the database
// through an UpdateSql, at once or, with cached updates, when applyUpdates runs.
#include "Engine.h"
#include "Field.h"
#include "Row.h"
#include "Variant.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace dbaccess {

class Database;
class DataSource;
class Session;
class UpdateSql;

class Param {
public:
    explicit Param(const QString& name) : name_(name) {}
    const QString& name() const { return name_; }
    const Variant& value() const { return value_; }
    void setValue(const Variant& v) {
        value_ = v;
        assigned_ = true;
    }
    void clear() {
        value_ = Variant();
        assigned_ = false;
    }
    // A parameter never given a value makes open and execSQL fail, naming it.
    bool isAssigned() const { return assigned_; }

private:
    QString name_;
    Variant value_;
    bool assigned_ = false;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false;
};

class Query {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    enum class UpdateKind { Modified, Inserted, Deleted };
    using Event = std::function<void(Query&)>;

    Query();
    explicit Query(const QString& databaseName, Session* session = nullptr);
    ~Query();
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Alias of the database the query runs on (case does not matter).
    const QString& databaseName() const { return databaseName_; }
    void setDatabaseName(const QString& name);
    Database& database() const;

    // The statement as lines. Every change of the text closes nothing but resets the
    // parameters (parsed anew from the text; values are lost).
    const QStringList& sql() const { return sql_; }
    void setSql(const QStringList& lines);
    void setSqlText(const QString& text);
    void addSql(const QString& line);
    void clearSql();
    QString sqlText() const { return sql_.join(QLatin1Char('\n')); }

    // One parameter per distinct name (":name" or ":1"), in order of first occurrence.
    std::vector<Param>& params() { return params_; }
    const std::vector<Param>& params() const { return params_; }
    int paramCount() const { return int(params_.size()); }
    // Raises DatabaseError("Parameter 'X' not found") for an unknown name.
    Param& paramByName(const QString& name);
    Param* findParam(const QString& name);

    void open();
    void close();
    // Reorders the rows read, in memory, by the given fields (a field index and whether it
    // runs downward), as Oracle orders: numbers and dates by value, texts by the locale's
    // collation, nulls last going up and first going down. The current row stays current;
    // pending cached updates are kept. Only in browse state.
    struct SortKey {
        int field;
        bool descending = false;
    };
    void sortRows(const std::vector<SortKey>& keys);
    // The rows as a view lists them (0-based), in the order sortRows would give them, while
    // the data set keeps its own order: for a view that sorts what it shows and nothing else.
    // Only in browse state.
    std::vector<int> sortedViewRows(const std::vector<SortKey>& keys) const;
    bool isActive() const { return state_ != State::Inactive; }
    void setActive(bool active) { active ? open() : close(); }
    // Runs a statement that returns no rows (or a block).
    void execSQL();
    std::int64_t rowsAffected() const { return rowsAffected_; }

    // Fields in select-list order.
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    int fieldCount() const { return int(fields_.size()); }
    Field* findField(const QString& name) const;
    // Raises DatabaseError("Field 'X' not found").
    Field& fieldByName(const QString& name) const;
    Field& field(int index) const { return *fields_.at(index); }

    // Navigation. Every move that changes the current row fires afterScroll.
    void first();
    void next();
    void prior();
    void last();
    // Moves to a 1-based record number.
    void moveTo(int recNo);
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const { return recordCount() == 0 && state_ != State::Insert; }
    // 1-based number of the current row, 0 when there is none.
    int recNo() const;
    int recordCount() const { return int(rows_.size() - deletedCount_); }
    // Rows as a view lists them, the row being inserted counted at its place. Reading a
    // value through these moves nothing and fires nothing.
    int viewRowCount() const;
    // 0-based position of the current row among those, -1 when there is none.
    int viewCurrentRow() const;
    // The value of a field in a listed row (the edit buffer for the row being edited).
    Variant viewValue(int viewRow, int fieldIndex) const;
    // Exact match of one or more fields (names separated by ';'); moves there.
    bool locate(const QString& fieldNames, const std::vector<Variant>& values, LocateOptions options = {});

    State state() const { return state_; }
    void edit();
    void insert(); // before the current row
    void append(); // after the last row
    void post();
    void cancel();
    void remove(); // deletes the current row

    // Cached updates: changes go to a log, applied by applyUpdates.
    bool cachedUpdates() const { return cachedUpdates_; }
    void setCachedUpdates(bool on);
    UpdateSql* updateObject() const { return updateObject_; }
    void setUpdateObject(UpdateSql* u) { updateObject_ = u; }
    bool updatesPending() const;
    // Runs the update statements of every logged change, in order. On failure the log
    // stays as it was, for a retry, and the error is raised.
    void applyUpdates();
    // Forgets the log: the cache's values become the values as read.
    void commitUpdates();
    // Restores every logged row as read.
    void cancelUpdates();
    // The kind of change logged for the current row, if any.
    bool currentRowUpdateKind(UpdateKind& kind) const;

    // Values read again from the database (fields matched by name; fresh's current row).
    // The current row takes them as its values as read; a field the user has changed (in
    // the edit buffer or a pending cached update) keeps the user's value, every other
    // field shows the fresh one. Nothing moves, and the state stays as it was.
    void rereadCurrentRow(const Query& fresh);
    // Rows read again from the database, matched with these rows by the key field, replace
    // them where they are. A row being edited or with a pending cached update is left as
    // it is. Nothing moves, no row comes or goes; the views repaint the replaced rows.
    // Returns how many rows were replaced.
    int refreshRows(const QString& keyField, const Query& fresh);

    Event beforeOpen, afterOpen, beforeClose, afterClose;
    Event beforeScroll, afterScroll;
    Event beforeEdit, afterEdit, beforeInsert, afterInsert, onNewRecord;
    Event beforePost, afterPost, beforeCancel, afterCancel, beforeDelete, afterDelete;

    // Bytes held by the open dataset's rows (for measuring memory).
    std::size_t rowBytes() const;

private:
    void startInsert(const std::function<int()>& position);
    friend class Field;
    friend class DataSource;
    friend class Database;

    // A row of the cache. Rows deleted under cached updates stay in place, hidden, so
    // cancelUpdates can bring them back where they were.
    struct CachedRow {
        RowPtr row;
        std::uint32_t id = 0; // given on first need (log entries, keeping the current row)
        bool deleted = false;
    };
    // One entry per changed row, in order of its first change. original holds the row as
    // read when the cached row no longer does (modified rows); null otherwise.
    struct LogEntry {
        std::uint32_t rowId;
        UpdateKind kind;
        RowPtr original;
    };

    void fire(const Event& e) {
        if (e) e(*this);
    }
    void fireScroll();
    void notify(const std::function<void(DataSource&)>& f);
    void notifyState();
    void checkParams() const;
    EngineStatement& prepareOn(Database& db);
    void releaseStatement();
    void bindParams(EngineStatement& st) const;
    void checkActive() const;
    void checkBrowseMode();
    void checkSortKeys(const std::vector<SortKey>& keys) const;
    void clearBlobFlags();
    void buildFields(EngineStatement& st);
    void resetParams();

    Variant currentValue(int index) const;
    Variant currentOldValue(int index) const;
    void setCurrentValue(int index, const Variant& v);
    const Row* currentRow() const;

    int nextVisible(int from) const;
    int priorVisible(int from) const;
    int firstVisible() const { return nextVisible(-1); }
    int lastVisible() const { return priorVisible(int(rows_.size())); }
    void scrollTo(int index);
    std::uint32_t rowId(int index);
    int indexOfId(std::uint32_t id) const;
    LogEntry* findEntry(std::uint32_t id);
    const LogEntry* findEntry(std::uint32_t id) const;
    void eraseRows(const std::vector<std::uint32_t>& ids);
    void settleCurrent(std::uint32_t id, int fallback);
    // The values of row, with those of freshRow (a row of fresh) for the fields both have.
    std::vector<Variant> mergedValues(const Row& row, const Query& fresh, const Row& freshRow) const;
    int viewRowOf(int index) const;

    struct StatementCache;
    void runUpdate(UpdateKind kind, const Row& current, const Row* original, StatementCache* cache);
    Variant updateParamValue(const QString& name, const Row& current, const Row* original) const;

    QString databaseName_;
    Session* session_ = nullptr;
    Database* attachedTo_ = nullptr;
    QStringList sql_;
    std::vector<Param> params_;
    std::unique_ptr<EngineStatement> prepared_;
    std::shared_ptr<EngineConnection> preparedConnection_;
    Database* preparedDb_ = nullptr;
    QString preparedText_;

    State state_ = State::Inactive;
    std::vector<std::unique_ptr<Field>> fields_;
    RowArena arena_; // rows as fetched; rows built by edits have their own allocation
    std::vector<CachedRow> rows_;
    std::size_t deletedCount_ = 0;
    std::uint32_t nextRowId_ = 1;
    int current_ = -1;
    bool eof_ = true;
    bool bof_ = true;
    std::vector<Variant> editBuffer_;
    int insertAt_ = -1;
    std::int64_t rowsAffected_ = 0;

    bool cachedUpdates_ = false;
    UpdateSql* updateObject_ = nullptr;
    std::vector<LogEntry> log_;
    std::vector<DataSource*> dataSources_;
};

} // namespace dbaccess
