#include "lots/LotChangeWatch.h"

#include "lots/LotStatements.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FetchProgress.h"
#include "platform/db/Query.h"
#include "platform/db/Session.h"

namespace lots {

namespace {

dbaccess::Database& moduleDatabase() {
    return dbaccess::Session::defaultSession().database(QStringLiteral("Data_Base"));
}

} // namespace

LotChangeWatch::LotChangeWatch(QObject* parent) : QObject(parent) {
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
}

LotChangeWatch::~LotChangeWatch() {
    release();
}

void LotChangeWatch::start() {
    if (timer_.isActive()) return;
    try {
        dbaccess::Database& db = moduleDatabase();
        const std::shared_ptr<dbaccess::EngineConnection> connection = db.handle().connection();
        if (!connection) return;
        watched_ = connection;
        dataVersion_ = connection->dataVersion();
        if (dataVersion_ < 0) {
            connection->listen(canalLotesAlterados());
            listening_ = connection;
        } else {
            feed_ = std::make_unique<dbaccess::Query>(QStringLiteral("Data_Base"));
            feed_->setSqlText(ultimaVersaoSql());
            feed_->open();
            version_ = feed_->field(0).value().toInt(); // nvl(max, 0): never null
            feed_->close();
            feed_->setSqlText(lotesAlteradosSql());
        }
    } catch (const dbaccess::DatabaseError&) {
        // No change feed in this database (older than it, or the server refuses to listen):
        // the screens work as before, refreshed by the user's own searches.
        release();
        return;
    }
    timer_.start();
}

void LotChangeWatch::stop() {
    timer_.stop();
    release();
}

void LotChangeWatch::release() noexcept {
    if (const auto connection = listening_.lock()) {
        try {
            connection->unlisten(canalLotesAlterados());
        } catch (...) {
            // the connection is going; nothing to give back
        }
    }
    listening_.reset();
    watched_.reset();
    feed_.reset();
}

void LotChangeWatch::poll() {
    // A fetch under way (its progress dialog lets timers run) has the connection: the look
    // waits for the next tick.
    if (polling_ || dbaccess::FetchProgress::underWay() || watched_.expired() || (ready_ && !ready_())) return;
    polling_ = true;
    std::set<std::int64_t> changed;
    try {
        changed = listening_.expired() ? changedInFile() : changedOnServer();
    } catch (const dbaccess::DatabaseError&) {
        // A lost connection or a locked file is the next statement's error to report; a
        // watch that cannot look stops looking.
        polling_ = false;
        stop();
        return;
    }
    polling_ = false;
    if (!changed.empty()) emit lotsChanged(changed);
}

std::set<std::int64_t> LotChangeWatch::changedOnServer() {
    std::set<std::int64_t> lots;
    const auto connection = listening_.lock();
    if (!connection) return lots;
    for (const dbaccess::EngineNotification& n : connection->takeNotifications()) {
        bool ok = false;
        const qlonglong id = n.payload.toLongLong(&ok);
        if (ok && n.channel == canalLotesAlterados()) lots.insert(id);
    }
    return lots;
}

std::set<std::int64_t> LotChangeWatch::changedInFile() {
    std::set<std::int64_t> lots;
    const auto connection = watched_.lock();
    if (!connection || !feed_) return lots;
    const std::int64_t now = connection->dataVersion();
    if (now == dataVersion_) return lots;
    dataVersion_ = now;
    feed_->close();
    feed_->paramByName(QStringLiteral("versao")).setValue(dbaccess::Variant(version_));
    feed_->open();
    for (; !feed_->eof(); feed_->next()) {
        lots.insert(std::int64_t(feed_->field(0).value().toReal()));
        version_ = std::max(version_, std::int64_t(feed_->field(1).value().toReal()));
    }
    feed_->close();
    return lots;
}

} // namespace lots
