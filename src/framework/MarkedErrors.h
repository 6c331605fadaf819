#pragma once
// Errors whose text carries a marker of the database's are handled by a layer above the
// framework instead of the error dialog: that layer registers its handler at start-up
// (the accounting inconsistency screen, for one) and the dialog runs it in place of itself.
#include <QString>

#include <exception>
#include <functional>

namespace framework {

// Gets the error; what it throws reaches the caller of the error dialog.
using MarkedErrorHandler = std::function<void(const std::exception& error)>;

// Makes handler the one for errors whose text contains marker (case-sensitive); an empty
// handler removes the marker's.
void setMarkedErrorHandler(const QString& marker, MarkedErrorHandler handler);

// The handler of the first registered marker the text contains, or an empty one.
MarkedErrorHandler markedErrorHandler(const QString& text);

// Removes every handler (when the module is released).
void clearMarkedErrorHandlers();

} // namespace framework
