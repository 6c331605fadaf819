/*
 * Keeps one program-wide list of markers and their handlers, and finds the handler for an error by
 * searching its text.
 */
#include "framework/MarkedErrors.h"

#include <utility>
#include <vector>

namespace framework {

namespace {

struct MarkedHandler {
    QString marker;
    MarkedErrorHandler handler;
};

// In the order of registration, so the first registered marker wins.
std::vector<MarkedHandler>& handlers() {
    static std::vector<MarkedHandler> list;
    return list;
}

} // namespace

void setMarkedErrorHandler(const QString& marker, MarkedErrorHandler handler) {
    auto& list = handlers();
    // Registering a marker again moves it to the end, behind the others. An empty marker is not
    // stored, since every text would contain it.
    std::erase_if(list, [&](const MarkedHandler& entry) { return entry.marker == marker; });
    if (handler && !marker.isEmpty()) list.push_back({marker, std::move(handler)});
}

MarkedErrorHandler markedErrorHandler(const QString& text) {
    for (const MarkedHandler& entry : handlers())
        if (text.contains(entry.marker, Qt::CaseSensitive)) return entry.handler;
    return {};
}

void clearMarkedErrorHandlers() {
    handlers().clear();
}

} // namespace framework
