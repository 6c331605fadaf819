#pragma once
// The base of the list screens: a window with a tool bar of record actions over one main
// query, MainTable, whose rows a derived screen shows in a grid of its own. The base gives
// the tool bar and its context menu with shortcuts, the rules that enable the actions from
// the user's rights (read each time the screen is shown) and from whether the list has
// rows, Enter moving between fields, sorting by a clicked column, the user-built filter
// with the last accepted criteria remembered, and printing the grid as the automatic
// listing. Derived screens override the handlers and call the base's at the point they
// need it.
#include "framework/UserRights.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"
#include "platform/lang/TranslationTable.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"

#include <QChar>
#include <QPointer>
#include <QWidget>

class QAction;
class QCloseEvent;
class QFrame;
class QHBoxLayout;
class TF_FiltroGlobal2;
class TF_Listagem5;

namespace platform {
class DbGrid;
class GridBandedTableView;
class GridTableView;
} // namespace platform

class TF_EntryGrid5 : public QWidget, public platform::KeyPreview, public framework::ScreenRights {
    Q_OBJECT
public:
    explicit TF_EntryGrid5(QWidget* parent = nullptr);
    ~TF_EntryGrid5() override;

    // The texts of the tool bar in the three languages, and the listing title's word.
    static QString IDS_0() { return QStringLiteral("IDS_0"); }

    // Tool bar.
    QFrame* Template_Panel1 = nullptr;
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QFrame* Template_Separator1 = nullptr;
    platform::SpeedButton* B_Novo = nullptr;
    platform::SpeedButton* B_Altera = nullptr;
    platform::SpeedButton* B_Exclui = nullptr;
    QFrame* Template_Separator2 = nullptr;
    platform::SpeedButton* B_Localiza = nullptr;
    platform::SpeedButton* B_Pesquisa_Principal = nullptr;
    platform::SpeedButton* B_Filtro = nullptr;
    platform::SpeedButton* B_Print = nullptr;
    QFrame* Template_Separator3 = nullptr;
    platform::SpeedButton* B_Sair = nullptr;

    // Context menu of the window; each item clicks its button.
    platform::ContextMenu* PopupMenu1 = nullptr;
    platform::MenuItem* Novo1 = nullptr;
    platform::MenuItem* Altera1 = nullptr;
    platform::MenuItem* Exclui1 = nullptr;
    QAction* N1 = nullptr;
    platform::MenuItem* Filtro1 = nullptr;
    platform::MenuItem* Imprime1 = nullptr;
    QAction* N2 = nullptr;
    platform::MenuItem* Sair1 = nullptr;

    // The main query (cached updates through UPD_MainTable) and its data source.
    dbaccess::Query MainTable;
    dbaccess::UpdateSql UPD_MainTable;
    dbaccess::DataSource DS_MainTable;
    // The last accepted filter criteria; their rows live only in the cache.
    dbaccess::Query Q_Criterio_Filtro2;
    dbaccess::UpdateSql Upd_Criterio;

    platform::TranslationTable siLang_F_EntryGrid5;

    // The dialog of the running filter step; null outside it.
    TF_FiltroGlobal2* F_FiltroGlobal2 = nullptr;
    // The grid the print step lists: the first of the three that is set. Not owned.
    QPointer<platform::DbGrid> Grid;
    QPointer<platform::GridTableView> cxGridTV;
    QPointer<platform::GridBandedTableView> cxGridBandTV;

    // Where a derived screen puts its controls, under the tool bar.
    QWidget* clientArea() const { return clientArea_; }
    // Appends a button to the tool bar, right of those already there.
    void addToolBarButton(QWidget* button);

    // Runs the creation handler once, after every constructor has run. createForm5 calls
    // it; showing the window runs it when nobody did.
    void afterConstruction();

    // Handlers, bound to the window's events and components.
    virtual void FormCreate();
    virtual void FormShow();
    // The window is closing; event is the platform's close request, left as it is.
    virtual void FormClose(QCloseEvent& event);
    // Runs when the window is released (deleted from the event loop).
    virtual void FormDestroy();
    // A typed character before the focused control sees it (with key preview on); set key
    // to QChar() to swallow it.
    virtual void FormKeyPress(QChar& key);
    virtual void B_AlteraClick();
    virtual void B_ExcluiClick();
    virtual void B_LocalizaClick();
    virtual void B_FiltroClick();
    virtual void B_PrintClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Altera1Click();
    virtual void Exclui1Click();
    virtual void Filtro1Click();
    virtual void Imprime1Click();
    virtual void Sair1Click();
    virtual void MainTableAfterOpen(dbaccess::Query& dataSet);
    virtual void MainTableAfterPost(dbaccess::Query& dataSet);
    virtual void MainTableAfterDelete(dbaccess::Query& dataSet);

    // Enables the record actions from the rights and from whether MainTable has rows.
    void Ativa_Desativa_Botoes();
    // Sorts the query behind a data grid by the field of the clicked column, ascending.
    void CliqueTitulo(const platform::DbGrid& grid, int column);
    // Sorts the query of the view of this screen named as pGrid by the field of column:
    // descending when the view shows that column sorted ascending, else ascending.
    void CliqueTituloCxGrid(const platform::GridTableView& pGrid, int column);

    bool previewKeyPress(QKeyEvent& event) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildToolBar();
    void buildMenu();
    void buildTranslations();
    void copyCriteria(dbaccess::Query& from, dbaccess::Query& to);

    QWidget* clientArea_ = nullptr;
    QHBoxLayout* toolBarLayout_ = nullptr;
    bool created_ = false;
    bool destroyed_ = false;
    bool centred_ = false;
};

// The listing of the running print step; null outside it.
extern TF_Listagem5* F_Listagem5;
