/*
 * Assembles the common frame of a lookup dialog and leads the ways of confirming or cancelling to
 * one modal result. The add methods that create widgets append to a single vertical layout, so the
 * order of the calls is the order on screen. bindFrameHandlers uses the buttons, the menu items
 * and the grid without a null check, so it has to run after addToolBar, addMenus and
 * addResultGrid. Menu items and the double click press the matching button, which leaves B_OKClick
 * and B_CancelaClick as the places where the result is set.
 */
#include "lookup/LookupFrame.h"

#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"

#include <QEvent>
#include <QFrame>
#include <QVBoxLayout>

namespace lookup {

LookupDialog::LookupDialog(QWidget* parent, const QString& name, QSize size)
    : QDialog(parent), query_(std::make_unique<dbaccess::Query>(QStringLiteral("Data_Base"))) {
    setObjectName(name);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(size);
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
}

LookupDialog::~LookupDialog() {
    // The grid's data source goes with the children, after the query.
    if (DataSource1) DataSource1->setDataSet(nullptr);
}

ToolBar LookupDialog::addToolBar(bool withLocate) {
    ToolBar tools = createToolBar(this, withLocate);
    ToolBar1 = tools.bar;
    B_OK = tools.ok;
    B_Cancela = tools.cancel;
    B_Tabela = tools.table;
    layout_->addWidget(ToolBar1);
    return tools;
}

QFrame* LookupDialog::addPanel(int height) {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(height);
    Panel1->setFrameShape(QFrame::StyledPanel);
    layout_->addWidget(Panel1);
    return Panel1;
}

void LookupDialog::addResultGrid() {
    DataSource1 = new dbaccess::DataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    // The data source only borrows the query; query_ keeps the ownership.
    DataSource1->setDataSet(query_.get());
    DBGrid1 = createResultGrid(this, DataSource1);
    layout_->addWidget(DBGrid1, 1);
}

// The find item is not kept in a member, so a dialog takes it from the returned struct.
// bindFrameHandlers binds neither it nor Pesquisar1.
Menus LookupDialog::addMenus(const QString& searchCaption, const QString& findName, const QString& findCaption) {
    Menus menus = createMenus(this, searchCaption, findName, findCaption);
    PopupMenu1 = menus.main;
    Pesquisar1 = menus.search;
    OK1 = menus.ok;
    Cancela1 = menus.cancel;
    PopupMenu2 = menus.panel;
    return menus;
}

void LookupDialog::bindFrameHandlers() {
    B_OK->setClickHandler([this] { B_OKClick(); });
    B_Cancela->setClickHandler([this] { B_CancelaClick(); });
    OK1->setClickHandler([this] { OK1Click(); });
    Cancela1->setClickHandler([this] { Cancela1Click(); });
    // An item view gets its mouse events on the viewport, so a filter on the grid itself would
    // miss the double click.
    DBGrid1->viewport()->installEventFilter(this);
}

bool LookupDialog::eventFilter(QObject* watched, QEvent* event) {
    // DBGrid1 is null until addResultGrid has run, and events may pass through here before that.
    // Returning true keeps the double click from the grid's own handling.
    if (DBGrid1 && watched == DBGrid1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        platform::Application::instance().guard([this] { DBGrid1DblClick(); });
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LookupDialog::DBGrid1DblClick() {
    B_OK->performClick();
}

void LookupDialog::OK1Click() {
    B_OK->performClick();
}

void LookupDialog::Cancela1Click() {
    B_Cancela->performClick();
}

void LookupDialog::B_OKClick() {
    platform::Application::setModalResult(*this, QDialog::Accepted);
}

void LookupDialog::B_CancelaClick() {
    platform::Application::setModalResult(*this, QDialog::Rejected);
}

} // namespace lookup
