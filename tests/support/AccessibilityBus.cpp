/*
 * Runs a Python script as a child process, passing it this process's id and a window name, and
 * turns the JSON array it prints into a vector of nodes. The call blocks its caller yet keeps the
 * event loop turning, since the reader's questions are answered from here. A reader that outlasts
 * the minute, crashes or exits with a nonzero code ends in std::runtime_error.
 */
#include "support/AccessibilityBus.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <stdexcept>

namespace testsupport {

std::vector<AccessibleNode> accessibleTree(const QString& windowName) {
    QProcess reader;
    QEventLoop loop;
    QObject::connect(&reader, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&reader, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(LOTES_ATSPI_TREE_SCRIPT), QString::number(QCoreApplication::applicationPid()),
                  windowName});
    // The reader asks this process over the bus: the event loop must run to answer it.
    loop.exec();
    // The timer ends the loop too, so the process state tells a timeout from an exit.
    if (reader.state() != QProcess::NotRunning) {
        reader.kill();
        reader.waitForFinished();
        throw std::runtime_error("the accessibility reader did not finish within a minute");
    }
    if (reader.exitStatus() != QProcess::NormalExit || reader.exitCode() != 0)
        throw std::runtime_error("the accessibility reader failed: " +
                                 QString::fromUtf8(reader.readAllStandardError()).toStdString());
    std::vector<AccessibleNode> nodes;
    // Output that does not parse as a JSON array gives an empty vector; a key absent from an
    // object gives an empty string, false or 0.
    for (const QJsonValue& v : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
        const QJsonObject o = v.toObject();
        AccessibleNode n;
        n.role = o.value(QStringLiteral("role")).toString();
        n.name = o.value(QStringLiteral("name")).toString();
        n.description = o.value(QStringLiteral("description")).toString();
        n.showing = o.value(QStringLiteral("showing")).toBool();
        for (const QJsonValue& l : o.value(QStringLiteral("labelledBy")).toArray()) n.labelledBy << l.toString();
        n.depth = o.value(QStringLiteral("depth")).toInt();
        nodes.push_back(std::move(n));
    }
    return nodes;
}

} // namespace testsupport
