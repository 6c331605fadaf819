#pragma once
// Pieces the lookup dialogs build alike: the tool bar, the result grid, the Enter key and
// the reopening of a rewritten statement with its search value.
#include <QString>
#include <QStringList>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace dbaccess {
class DataSource;
class Query;
} // namespace dbaccess

namespace platform {
class DbGrid;
}

namespace lookup {

bool isEnter(const QKeyEvent& event);

// The white tool bar "ToolBar1", 37 pixels high, across the top of a lookup.
QWidget* createToolBar(QWidget* parent);

// The search boxes have no caption beside them: a screen reader names them by what they take
// (the lookups speak Portuguese in every language, as their captions do).
void nameSearchBoxes(QLineEdit* text, QComboBox* field = nullptr, QComboBox* condition = nullptr);

// The read-only result grid "DBGrid1" over source: Enter does not move along the columns,
// titles are bold, and the columns fit their titles and values at every opening.
platform::DbGrid* createResultGrid(QWidget* parent, dbaccess::DataSource* source);

// Opens the query again on the rewritten lines, with the search value bound again to its
// parameter when the text has it (a new text resets the parameters).
void reopenWithSearchValue(dbaccess::Query& query, const QStringList& lines, const QString& parameter,
                           const QString& value);

} // namespace lookup
