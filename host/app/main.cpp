// lotes-host: a small host application for the module. It opens a SQLite host database,
// writes the module's session rows, loads the module with dlopen, hands it the
// connection (DBSync), opens "Lotes de Produção" at start and from its menu, and calls
// LibExit when it quits.
#include "HeadlessPrint.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "HostWindow.h"
#include "ModuleLoader.h"
#include "TerminalProgress.h"
#include "module/LotesSeparacao.h"
#include "platform/db/FormatSettings.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPixmap>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <optional>

namespace {

bool hasDisplay() {
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

bool asksFor(int argc, char** argv, std::initializer_list<const char*> options) {
    for (int i = 1; i < argc; ++i)
        for (const char* option : options)
            if (QByteArray(argv[i]).startsWith(option)) return true;
    return false;
}

// The window to render: the module's newest visible window, else the host's own.
QWidget* screenshotTarget(QWidget* hostWindow) {
    QWidget* target = hostWindow;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != hostWindow && w->isVisible()) target = w;
    return target;
}

void printError(const QString& text) {
    std::fprintf(stderr, "lotes-host: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv) {
    // Asking how to run it needs neither a display nor a database.
    if (std::any_of(argv + 1, argv + argc, [](const char* a) { return QByteArray(a) == "--help"; })) {
        std::fputs(hostUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    // A printout never shows a window, also where a display exists.
    const bool printout =
        asksFor(argc, argv, {"--print-pending", "--print-list", "--export-list", "--print-worklist"});
    // Nobody answers a window in a printout or a screenshot run, nor without a display.
    const bool screenshotAsked = asksFor(argc, argv, {"--screenshot"});
    const bool headless = printout || screenshotAsked || !hasDisplay();
    if (printout || !hasDisplay()) {
        if (!printout && !screenshotAsked) {
            printError(QStringLiteral(
                "no display found (DISPLAY is not set). Run it under a display (for example "
                "xvfb-run -a build/bin/lotes-host ...), render the screen to a picture with "
                "--screenshot FILE.png or write a printout with --print-pending LOT_ID OUT.pdf"));
            return 2;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The demo is a Brazilian plant: where the environment names no locale (a bare server),
    // numbers and dates read and print as in Brazil.
    if (!dbaccess::regionalSettingsNamed())
        dbaccess::formatSettings().locale = QLocale(QLocale::Portuguese, QLocale::Brazil);
    // The module then reports its errors on standard error instead of waiting for a click.
    if (headless) app.setProperty(LOTES_NON_INTERACTIVE_PROPERTY, true);
    QString error;
    const auto options = parseHostOptions(QApplication::arguments(), error);
    if (!options) {
        printError(error);
        std::fputs(hostUsage().toLocal8Bit().constData(), stderr);
        return 2;
    }
    const bool screenshot = !options->screenshot.isEmpty();
    try {
        HostSession session(*options);
        if (session.created())
            std::fprintf(stderr, "lotes-host: created the demo database %s\n",
                         options->database.toLocal8Bit().constData());
        if (options->print != HostOptions::Print::None) {
            // The work's progress on the terminal; Ctrl+C stops it with nothing written.
            bool cancelled = false;
            try {
                TerminalProgress progress;
                const platform::ProgressScope scope(progress);
                switch (options->print) {
                case HostOptions::Print::PendingSamples:
                    printPendingSamples(session, options->printLot, options->printFile);
                    break;
                case HostOptions::Print::Worklist:
                    printWorklist(session, options->printFrom, options->printTo, options->printFile);
                    break;
                case HostOptions::Print::LotList:
                    printLotList(session, options->printFile);
                    break;
                case HostOptions::Print::LotListExport:
                    exportLotList(session, options->printFile);
                    break;
                case HostOptions::Print::None:
                    break;
                }
            } catch (const platform::ProgressCancelled&) {
                cancelled = true;
            }
            if (!cancelled) return 0;
            printError(QStringLiteral("cancelled: %1 was not written").arg(options->printFile));
            return 130;
        }
        session.writeSessionRows();
        ModuleLoader module(defaultModulePath());
        if (const auto& e = module.startUpError()) {
            printError(QStringLiteral("the module failed to start: %1").arg(*e));
            return 1;
        }
        if (auto e = module.dbSync(session.handle())) {
            printError(QStringLiteral("DBSync failed: %1").arg(*e));
            return 1;
        }

        const QString description =
            QStringLiteral("Banco de dados: %1\nUsuário: %2    Empresa: %3    Idioma: %4")
                .arg(session.databaseName(), options->user.toUpper())
                .arg(options->company)
                .arg(options->language);
        HostWindow* window = nullptr;
        std::optional<QString> screenError;
        const auto openScreen = [&] {
            const bool modal = !options->modeless && !screenshot;
            if (auto e = module.openScreen(modal)) {
                window->showStatus(*e);
                if (!screenshot)
                    QMessageBox::warning(window, QStringLiteral("Lotes de Produção"), *e);
                else if (!screenError)
                    screenError = e;
            }
        };
        HostWindow mainWindow(description, openScreen);
        window = &mainWindow;
        mainWindow.show();
        openScreen();

        if (screenshot) {
            QApplication::processEvents();
            // An error of the screen's own handlers (its opening queries) is left pending.
            if (!screenError) screenError = module.takePendingError();
            if (screenError) {
                printError(QStringLiteral("the screen \"Lotes de Produção\" failed: %1").arg(*screenError));
                module.libExit();
                return 1;
            }
            const bool saved = screenshotTarget(&mainWindow)->grab().save(options->screenshot, "PNG");
            if (!saved) printError(QStringLiteral("cannot write %1").arg(options->screenshot));
            if (auto e = module.libExit()) {
                printError(QStringLiteral("LibExit failed: %1").arg(*e));
                return 1;
            }
            return saved ? 0 : 1;
        }
        const int rc = QApplication::exec();
        module.libExit();
        return rc;
    } catch (const std::exception& e) {
        printError(QString::fromUtf8(e.what()));
        return 1;
    }
}
