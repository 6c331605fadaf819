#pragma once
// The module as a host runs it over the lot cases' database, for the screen tests.
#include "LotFixture.h"

#include "lookup/PesquisaGlobal5.h"
#include "module/Module.h"
#include "platform/ui/Application.h"

#include <optional>

namespace lotstest {

// The module started on a lot database as the host starts it (start-up, DBSync with the
// handle), the server's clock at 09:30 of day D on company 1, and the lot list's lookup dialog,
// made here when start-up made none; released as the host releases it (the lookup first).
class ModuleOnLotDatabase {
public:
    ModuleOnLotDatabase(hosttest::HostTestDatabase& host, dbaccess::DatabaseHandle& handle) {
        lotes::startUp();
        lotes::dbSync(&handle);
        host.setServerClock(dayD + 9.5 / 24);
        host.exec(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(1); END;"));
        if (F_PesquisaGlobal5 == nullptr) {
            F_PesquisaGlobal5 = platform::Application::instance().createForm<TF_PesquisaGlobal5>();
            ownLookup_ = true;
        }
    }
    ~ModuleOnLotDatabase() {
        if (ownLookup_) {
            delete F_PesquisaGlobal5;
            F_PesquisaGlobal5 = nullptr;
        }
        lotes::libExit();
    }
    ModuleOnLotDatabase(const ModuleOnLotDatabase&) = delete;
    ModuleOnLotDatabase& operator=(const ModuleOnLotDatabase&) = delete;

private:
    bool ownLookup_ = false;
};

} // namespace lotstest
