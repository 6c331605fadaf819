#pragma once
// Learns which lots other workstations changed, a few times a second while a lot screen
// is shown, at the cost of one cheap look when nothing changed: on the server, the ids
// it announces on the lots' channel; on the embedded file, PRAGMA data_version and, only
// when it moved, the lots of the file's change feed newer than the last ones seen. A
// database without the change feed (not yet upgraded) is simply not watched.
#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>

namespace dbaccess {
class EngineConnection;
class Query;
} // namespace dbaccess

namespace lots {

class LotChangeWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int intervalMs = 250;

    explicit LotChangeWatch(QObject* parent = nullptr);
    ~LotChangeWatch() override;

    // Starts looking at the module's database ("Data_Base"); a second start does nothing.
    void start();
    void stop();
    bool isWatching() const { return timer_.isActive(); }
    // Looks only while this says so; what changed meanwhile waits for the next look.
    void setReadyCheck(std::function<bool()> ready) { ready_ = std::move(ready); }
    // Looks once, now: emits lotsChanged when other connections committed lot changes.
    void poll();

signals:
    void lotsChanged(const std::set<std::int64_t>& lots);

private:
    std::set<std::int64_t> changedOnServer();
    std::set<std::int64_t> changedInFile();
    void release() noexcept;

    QTimer timer_;
    std::weak_ptr<dbaccess::EngineConnection> listening_;
    std::weak_ptr<dbaccess::EngineConnection> watched_;
    std::unique_ptr<dbaccess::Query> feed_;
    std::int64_t dataVersion_ = -1;
    std::int64_t version_ = 0;
    std::function<bool()> ready_;
    bool polling_ = false;
};

} // namespace lots
