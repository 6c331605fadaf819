#pragma once
// The frame of the lookup dialogs over a data grid: the tool bar, the result grid "DBGrid1"
// over the dialog's query, the context menus, and the handlers that confirm (B_OK, OK1, a
// double click in the grid) and cancel (B_Cancela, Cancela1). Each dialog builds its
// search panel between the tool bar and the grid and adds what it does differently.
#include "lookup/LookupParts.h"

#include <QDialog>
#include <QSize>
#include <memory>

class QEvent;
class QFrame;
class QLineEdit;
class QVBoxLayout;

namespace lookup {

class LookupDialog : public QDialog {
    Q_OBJECT
public:
    ~LookupDialog() override;

    dbaccess::Query& Query() const { return *query_; }
    dbaccess::DataSource* DataSource1 = nullptr;

    // Components, named as the form names them.
    QWidget* ToolBar1 = nullptr;
    platform::SpeedButton* B_OK = nullptr;
    platform::SpeedButton* B_Cancela = nullptr;
    platform::SpeedButton* B_Tabela = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* Word_Search = nullptr;
    platform::DbGrid* DBGrid1 = nullptr;
    platform::ContextMenu* PopupMenu1 = nullptr;
    platform::MenuItem* Pesquisar1 = nullptr;
    platform::MenuItem* OK1 = nullptr;
    platform::MenuItem* Cancela1 = nullptr;
    platform::ContextMenu* PopupMenu2 = nullptr;

    // Handlers.
    void DBGrid1DblClick();
    void OK1Click();
    void Cancela1Click();
    void B_OKClick();
    void B_CancelaClick();

protected:
    // The window "Pesquisa " of that name and size, laid out top to bottom without margins.
    LookupDialog(QWidget* parent, const QString& name, QSize size);

    QVBoxLayout* frameLayout() const { return layout_; }
    // The tool bar at the top; with withLocate, B_Localiza after the divider.
    ToolBar addToolBar(bool withLocate);
    // The search panel "Panel1" under the tool bar, of that height.
    QFrame* addPanel(int height);
    // DataSource1 over the query and DBGrid1 over it, taking the height left.
    void addResultGrid();
    // The two menus (see createMenus); the dialog attaches them.
    Menus addMenus(const QString& searchCaption, const QString& findName, const QString& findCaption);
    // Binds the confirm and cancel handlers and the double click in the grid.
    void bindFrameHandlers();

    // The double click in the grid confirms; a dialog's own filter ends with this one.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<dbaccess::Query> query_;
    QVBoxLayout* layout_ = nullptr;
};

} // namespace lookup
