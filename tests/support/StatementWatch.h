#pragma once
// Watches what runs on a test's connection while a hostile value is typed: the module's
// statement texts as run (through the FaultyConnection the fixtures route the module through)
// and, on SQLite, every statement the engine itself runs (sqlite3_trace_v2, unexpanded, so
// bound values do not appear). Tests compare them with what a plain value runs: a
// statement that only a hostile value runs is one the value made.
#include "platform/db/FaultyConnection.h"

#include <QString>
#include <QStringList>
#include <sqlite3.h>

namespace hostile {

class StatementWatch {
public:
    explicit StatementWatch(dbaccess::FaultyConnection& module)
        : module_(module),
          engine_(module.engineName() == QLatin1String("SQLITE") ? static_cast<sqlite3*>(module.nativeHandle())
                                                                 : nullptr) {
        module_.clearExecuted();
        if (engine_) sqlite3_trace_v2(engine_, SQLITE_TRACE_STMT, &StatementWatch::traced, this);
    }
    ~StatementWatch() {
        if (engine_) sqlite3_trace_v2(engine_, 0, nullptr, nullptr);
    }
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // Every text that ran since the watch began, but the error dialog's lookup of the words
    // for a refusal (the module's own fixed statement).
    QStringList texts() const {
        QStringList all = module_.executed() + engineTexts_;
        all.removeIf([](const QString& t) { return t.contains(QLatin1String("pkg_erro.mensagem_erro"), Qt::CaseInsensitive); });
        return all;
    }

private:
    static int traced(unsigned, void* self, void*, void* sql) {
        auto* watch = static_cast<StatementWatch*>(self);
        const char* text = static_cast<const char*>(sql);
        // Trigger bodies are reported as "-- ..." comments; they are the schema's own.
        if (text && text[0] != '-') watch->engineTexts_ << QString::fromUtf8(text);
        return 0;
    }

    dbaccess::FaultyConnection& module_;
    sqlite3* engine_;
    QStringList engineTexts_;
};

} // namespace hostile
