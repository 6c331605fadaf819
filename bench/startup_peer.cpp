// The start-up peer of peers_bench: the program a Qt developer would write to show the lot
// list of a day in a window. It opens the database with Qt's own driver (QSQLITE on a file,
// QPSQL on a connection string), reads the list through QSqlQueryModel into a QTableView,
// shows it and, like lotes-host --screenshot, renders the shown window to a PNG and exits.
//
//   startup_peer sqlite FILE|postgres CONNINFO DAY(dd/MM/yyyy) COMPANY OUT.png
#include "PeerLotListSql.h"

#include <QApplication>
#include <QDate>
#include <QHeaderView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QTableView>
#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 6) {
        std::fputs("usage: startup_peer sqlite FILE|postgres CONNINFO DAY COMPANY OUT.png\n", stderr);
        return 2;
    }
    QApplication app(argc, argv);
    const bool sqlite = QByteArray(argv[1]) == "sqlite";
    const QString target = QString::fromLocal8Bit(argv[2]);
    const QDate day = QDate::fromString(QString::fromLatin1(argv[3]), QStringLiteral("dd/MM/yyyy"));
    QSqlDatabase db = QSqlDatabase::addDatabase(sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"));
    if (sqlite) {
        db.setDatabaseName(target);
    } else {
        for (const QString& part : target.split(u' ', Qt::SkipEmptyParts)) {
            const QString key = part.section(u'=', 0, 0), value = part.section(u'=', 1);
            if (key == QLatin1String("host")) db.setHostName(value);
            if (key == QLatin1String("port")) db.setPort(value.toInt());
            if (key == QLatin1String("dbname")) db.setDatabaseName(value);
        }
        db.setUserName(QStringLiteral("tarvo"));
    }
    if (!db.open()) {
        std::fprintf(stderr, "startup_peer: %s\n", db.lastError().text().toLocal8Bit().constData());
        return 1;
    }
    QSqlQuery setUp(db);
    setUp.exec(QStringLiteral("CREATE TEMP TABLE peer_states (caracter varchar(1))"));
    setUp.exec(QStringLiteral("INSERT INTO peer_states VALUES ('A'), ('I')"));

    QSqlQuery q(db);
    q.prepare(sqlite ? bench::sqlitePeerSql() : bench::postgresPeerSql());
    if (sqlite) {
        // SQLite's dates are day counts from 30/12/1899.
        const QDate epoch(1899, 12, 30);
        q.bindValue(QStringLiteral(":data_inicial"), double(epoch.daysTo(day)));
        q.bindValue(QStringLiteral(":data_final_mais_um"), double(epoch.daysTo(day) + 1));
    } else {
        q.bindValue(QStringLiteral(":data_inicial"), day.toString(Qt::ISODate));
        q.bindValue(QStringLiteral(":data_final_mais_um"), day.addDays(1).toString(Qt::ISODate));
    }
    q.bindValue(QStringLiteral(":codigo_empresa"), QString::fromLatin1(argv[4]).toInt());
    q.bindValue(QStringLiteral(":codigo_produto"), QStringLiteral("0"));
    q.bindValue(QStringLiteral(":id_tabela_pcp"), 0);
    if (!q.exec()) {
        std::fprintf(stderr, "startup_peer: %s\n", q.lastError().text().toLocal8Bit().constData());
        return 1;
    }
    QSqlQueryModel model;
    model.setQuery(std::move(q));
    QTableView view;
    view.setModel(&model);
    view.setWindowTitle(QStringLiteral("Lotes de Produção"));
    view.resize(863, 467); // the size the lot screen opens with, so both write as many pixels
    view.show();
    QApplication::processEvents();
    const bool saved = view.grab().save(QString::fromLocal8Bit(argv[5]), "PNG");
    std::printf("%d\n", model.rowCount());
    return saved ? 0 : 1;
}
