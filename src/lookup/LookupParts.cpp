#include "lookup/LookupParts.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/WaitCursor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

namespace lookup {

bool isEnter(const QKeyEvent& event) {
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}

QWidget* createToolBar(QWidget* parent) {
    auto* toolBar = new QWidget(parent);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(37);
    toolBar->setAutoFillBackground(true);
    QPalette white = toolBar->palette();
    white.setColor(QPalette::Window, Qt::white);
    toolBar->setPalette(white);
    return toolBar;
}

void nameSearchBoxes(QLineEdit* text, QComboBox* field, QComboBox* condition) {
    platform::nameBoxForScreenReaders(*text, QStringLiteral("Texto a pesquisar"));
    if (field) platform::nameBoxForScreenReaders(*field, QStringLiteral("Campo da pesquisa"));
    if (condition) platform::nameBoxForScreenReaders(*condition, QStringLiteral("Condição da pesquisa"));
}

platform::DbGrid* createResultGrid(QWidget* parent, dbaccess::DataSource* source) {
    auto* grid = new platform::DbGrid(parent);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setReadOnly(true);
    grid->setEnterMovesColumn(false);
    grid->setDataSource(source);
    // The columns are made anew at each opening: fit them to their titles and values, so
    // that neither is cut off.
    QObject::connect(grid->model(), &QAbstractItemModel::modelReset, grid,
                     [grid] { grid->resizeColumnsToContents(); });
    QFont titles = grid->horizontalHeader()->font();
    titles.setBold(true);
    grid->horizontalHeader()->setFont(titles);
    return grid;
}

void reopenWithSearchValue(dbaccess::Query& query, const QStringList& lines, const QString& parameter,
                           const QString& value) {
    platform::WaitCursor wait;
    query.close();
    query.setSql(lines);
    if (dbaccess::Param* bound = query.findParam(parameter)) bound->setValue(value);
    query.open();
}

} // namespace lookup
