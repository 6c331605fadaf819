// lotes-db: creates demo host databases and runs single statements of the module's
// dialect against one, for administrators and scripts.
#include "Commands.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

namespace {

// Shared by the help option, a call without arguments and an unknown command. The options of sql
// listed here are parsed in runSql, so a change there has to be repeated in this text.
const char* const usage =
    "Usage:\n"
    "  lotes-db create FILE [--lots N] [--seed N] [--base-date dd/mm/yyyy] [--force]\n"
    "      Creates a demo host database. An existing FILE is kept unless --force.\n"
    "  lotes-db create FILE --upgrade\n"
    "      Installs in an existing host database what an older one lacks (the lot history and\n"
    "      the lots' change feed), keeping its rows. The module never does this by itself.\n"
    "  lotes-db sql FILE STATEMENT [STATEMENT ...] [--param NAME[:text|number|date]=VALUE ...] [--user "
    "NAME]\n"
    "          [--company N]\n"
    "      Runs the statements in order on one connection and session (one may fill the session's\n"
    "      scratch list for the next). Each is one statement; a block BEGIN ... END counts as one.\n"
    "      A query prints its column names and rows tab-separated, a blank line between queries;\n"
    "      a parameter goes to every statement that names it.\n"
    "      The role password for SET ROLE comes from the environment variable LOTES_ROLE_PASSWORD\n"
    "      when the database is created.\n";

} // namespace

// Picks the command by the first argument and hands it the rest; what the command returns becomes
// the exit status of the process.
int main(int argc, char* argv[]) {
    // The application object must exist before its argument list is asked for.
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty() || args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        // Help that was asked for is a normal result on standard output with status 0; a call
        // without arguments is a usage error on standard error.
        std::fputs(usage, args.isEmpty() ? stderr : stdout);
        return args.isEmpty() ? lotesdb::exitUsage : 0;
    }
    // Taking the name off the list leaves the command's own arguments starting at index 0.
    const QString command = args.takeFirst();
    if (command == QLatin1String("create")) return lotesdb::runCreate(args);
    if (command == QLatin1String("sql")) return lotesdb::runSql(args);
    std::fprintf(stderr, "lotes-db: unknown command '%s'\n%s", command.toUtf8().constData(), usage);
    return lotesdb::exitUsage;
}
