#pragma once
// Pieces the lookup dialogs build alike: the tool bar, the case options, the two context
// menus, the result grid, the Enter key, the search condition and the reopening of a
// rewritten statement with its search value.
#include "lookup/SearchPredicate.h"

#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace dbaccess {
class DataSource;
class Query;
} // namespace dbaccess

namespace platform {
class ContextMenu;
class DbGrid;
class MenuItem;
class SpeedButton;
} // namespace platform

namespace lookup {

bool isEnter(const QKeyEvent& event);

// The white tool bar "ToolBar1", 37 pixels high, across the top of a lookup: B_OK, B_Cancela,
// the divider "ToolButton1", B_Localiza when asked for (disabled, with its hint) and the
// hidden B_Tabela, 4 pixels in and 2 apart.
struct ToolBar {
    QWidget* bar = nullptr;
    QHBoxLayout* layout = nullptr;
    platform::SpeedButton* ok = nullptr;
    platform::SpeedButton* cancel = nullptr;
    QFrame* divider = nullptr;
    platform::SpeedButton* locate = nullptr; // null unless asked for
    platform::SpeedButton* table = nullptr;
};
ToolBar createToolBar(QWidget* parent, bool withLocate);

// The case options RadioMaiuscula (checked), RadioMinuscula and RadioIdentico.
struct CaseButtons {
    QRadioButton* upper = nullptr;
    QRadioButton* lower = nullptr;
    QRadioButton* exact = nullptr;
    CaseOption chosen() const;
};
CaseButtons createCaseButtons(QWidget* parent);

// PopupMenu1 (Pesquisar1 on F3 under searchCaption, N1, OK1 on Enter, Cancela1 on Esc) and
// PopupMenu2 with its one item on Enter; the dialog attaches them.
struct Menus {
    platform::ContextMenu* main = nullptr;
    platform::MenuItem* search = nullptr;
    platform::MenuItem* ok = nullptr;
    platform::MenuItem* cancel = nullptr;
    platform::ContextMenu* panel = nullptr;
    platform::MenuItem* find = nullptr;
};
Menus createMenus(QWidget* form, const QString& searchCaption, const QString& findName,
                  const QString& findCaption);

// The search boxes have no caption beside them: a screen reader names them by what they take
// (the lookups speak Portuguese in every language, as their captions do).
void nameSearchBoxes(QLineEdit* text, QComboBox* field = nullptr, QComboBox* condition = nullptr);

// The read-only result grid "DBGrid1" over source: Enter does not move along the columns,
// titles are bold, and the columns fit their titles and values at every opening.
platform::DbGrid* createResultGrid(QWidget* parent, dbaccess::DataSource* source);

// The statement's lines with the search condition in the WHERE marker's place (column
// compared by the operator to the typed text, in the case chosen) and the value to bind
// to parameter.
struct SearchCondition {
    QStringList lines;
    QString value;
};
SearchCondition searchCondition(QStringList lines, const QString& column, const QString& operador,
                                const QString& text, CaseOption option, const QString& parameter);

// The statement's lines ordered by the field a grid's column shows; nothing when the
// column shows none.
bool orderByColumn(QStringList& lines, const platform::DbGrid& grid, int column);

// Opens the query again on the rewritten lines, with the search value bound again to its
// parameter when the text has it (a new text resets the parameters).
void reopenWithSearchValue(dbaccess::Query& query, const QStringList& lines, const QString& parameter,
                           const QString& value);

} // namespace lookup
