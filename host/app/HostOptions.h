#pragma once
// The demo host's command line.
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

struct HostOptions {
    QString database; // SQLite file; created with demo data when missing
    int language = 1; // 1 Portuguese, 2 Spanish, 3 English
    QString user = QStringLiteral("TARVO");
    int company = 1;
    bool modeless = false;
    QString screenshot; // render the opened screen to this PNG and exit
    // Printing without a screen: write a printout (or the lot list as a spreadsheet) to
    // printFile and exit.
    enum class Print { None, PendingSamples, LotList, LotListExport, Worklist };
    Print print = Print::None;
    qint64 printLot = 0; // the lot of the pending-samples printout
    QString printFile;
    // The worklist's period; unset: the period the lot screen opens with.
    QDate printFrom;
    QDate printTo;
};

// Parses the arguments; on a bad command line returns nothing and sets error.
std::optional<HostOptions> parseHostOptions(const QStringList& arguments, QString& error);

QString hostUsage();
