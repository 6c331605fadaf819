#pragma once
// The module's lifecycle: start-up when the library is loaded, the three exported
// operations, and the release of the shared objects. The exports in Exports.cpp wrap
// these so that no exception ever reaches the host.
#include <QPointer>
#include <QWidget>
#include <functional>

namespace lotes {

// Creates the lot screen (through the application object) for Ex_F_SeparacaoLotes.
using ScreenFactory = std::function<QWidget*()>;

// The screen Ex_F_SeparacaoLotes opens; empty until the lot screen is plugged in.
void setLotScreenFactory(ScreenFactory factory);

// The server clock tolerance of the modal opening: 0.125 day, three hours.
inline constexpr double serverClockTolerance = 0.125;

// Library start-up: the grid layer's deferred initialisations, then the shared objects
// in their order, then the short date format.
void startUp();
// DBSync: hands the host's connection (a dbaccess::DatabaseHandle*) to Database1 and
// imports the session parameters. Raises on failure, leaving the steps done as done.
void dbSync(void* databaseHandle);
// Ex_F_SeparacaoLotes.
void openLotScreen(bool modal);
// LibExit: frees the shared objects in the order of creation and finalises the grid
// layer; a second call frees nothing.
void libExit();

// The last lot screen created (F_SeparacaoLotes); empty once it is freed.
QPointer<QWidget>& F_SeparacaoLotes();

} // namespace lotes
