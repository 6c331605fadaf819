// The module's three exports. None lets an exception escape: a failure is left in the
// default database session for the host to take (see LotesSeparacao.h).
#include "LotesSeparacao.h"
#include "Module.h"

#include "platform/db/Session.h"
#include "platform/ui/Application.h"

#include <QString>
#include <exception>
#include <string_view>

#define LOTES_EXPORT extern "C" __attribute__((visibility("default")))

static_assert(std::string_view(LOTES_NON_INTERACTIVE_PROPERTY) == platform::nonInteractiveProperty);

namespace {

template <typename F> void reportingFailures(F&& f) noexcept {
    try {
        f();
    } catch (const std::exception& e) {
        dbaccess::Session::defaultSession().setPendingError(QString::fromUtf8(e.what()));
    } catch (...) {
        dbaccess::Session::defaultSession().setPendingError(QStringLiteral("Erro desconhecido"));
    }
}

// Library start-up runs when the library is loaded. It is the module's only static
// initialiser: whatever it reads elsewhere is constexpr or built on first use, so it does
// not depend on the order in which the objects' initialisers run.
struct StartUp {
    StartUp() { reportingFailures(&lotes::startUp); }
} startUpOnLoad;

} // namespace

LOTES_EXPORT void DBSync(void* /*application*/, void* databaseHandle, void* /*reserved*/) {
    reportingFailures([&] { lotes::dbSync(databaseHandle); });
}

LOTES_EXPORT void Ex_F_SeparacaoLotes(void* /*application*/, unsigned char modal) {
    reportingFailures([&] { lotes::openLotScreen(modal != 0); });
}

LOTES_EXPORT void LibExit(void) {
    reportingFailures(&lotes::libExit);
}
