#pragma once
// Dates between the server's text form (DateStyle ISO: yyyy-mm-dd hh:mi:ss[.f]) and the
// module's day counts (days since 30 December 1899). Oracle's DATE keeps whole seconds.
#include <QByteArray>
#include <cstddef>
#include <optional>

namespace dbaccess::postgres {

// "yyyy-mm-dd hh:mi:ss", rounded to the second.
QByteArray timestampText(double days);
// A timestamp or date as the server writes it; nullopt for what is not one (infinity, BC).
std::optional<double> dayCountOfTimestamp(const char* text, std::size_t size);

} // namespace dbaccess::postgres
