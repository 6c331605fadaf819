#pragma once
// A database session: the registry of connections by alias, matched without regard
// to letter case. The process has one default session, shared by host and module.
#include <QString>
#include <optional>
#include <vector>

namespace dbaccess {

class Database;

class Session {
public:
    explicit Session(const QString& name);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    static Session& defaultSession();

    const QString& name() const { return name_; }
    // The database registered under that alias, or nullptr.
    Database* findDatabase(const QString& alias) const;
    // Raises DatabaseError("Unknown database: ALIAS") when none is registered.
    Database& database(const QString& alias) const;

    // A call that must not raise across its boundary (the module's C exports) leaves its
    // failure here; the caller takes it afterwards. A new failure replaces an untaken one.
    void setPendingError(const QString& message) { pendingError_ = message; }
    std::optional<QString> takePendingError() {
        auto e = std::move(pendingError_);
        pendingError_.reset();
        return e;
    }

private:
    friend class Database;
    void add(Database* db);
    void remove(Database* db);

    QString name_;
    std::vector<Database*> databases_;
    std::optional<QString> pendingError_;
};

} // namespace dbaccess
