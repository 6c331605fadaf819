#pragma once
// The simple lookup dialog. The caller writes the statement into the dialog's query (with
// the parameter "WordSearch" when the search panel is used), sets ResultField and
// WordSearch and calls Open. The typed text, upper-cased and with the search mode's %
// wildcards, is always bound to "WordSearch"; it never enters the statement text. Title
// clicks re-sort the list through OrdenaGridPorColuna.
#include "lookup/OrdenaGridPorColuna.h"
#include "platform/db/Variant.h"

#include <QDialog>
#include <memory>
#include <vector>

class QEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QRadioButton;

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

class TF_PesquisaGlobal : public QDialog {
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal() override;

    // 1-based position of the returned column among the query's fields.
    int ResultField = 1;
    // Shows the search panel and fills "WordSearch"; off runs the statement as the caller left it.
    bool WordSearch = true;

    // Shows the dialog; the ResultField-th value of the confirmed row, or null.
    dbaccess::Variant Open();

    dbaccess::Query& Query() const { return *query_; }
    dbaccess::DataSource* DataSource1 = nullptr;

    QWidget* ToolBar1 = nullptr;
    platform::SpeedButton* B_OK = nullptr;
    platform::SpeedButton* B_Cancela = nullptr;
    platform::SpeedButton* B_Tabela = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "Conteúdo"
    QRadioButton* RadioButton2 = nullptr; // "Iniciado por"
    QRadioButton* RadioButton3 = nullptr; // "Finalizado por"
    QLineEdit* Word_Search = nullptr;
    platform::SpeedButton* B_Pesquisa = nullptr;
    platform::DbGrid* DBGrid1 = nullptr;
    platform::ContextMenu* PopupMenu1 = nullptr;
    platform::MenuItem* Pesquisar1 = nullptr;
    platform::MenuItem* OK1 = nullptr;
    platform::MenuItem* Cancela1 = nullptr;
    platform::ContextMenu* PopupMenu2 = nullptr;
    platform::MenuItem* Pesquisar2 = nullptr;

    // Handlers.
    void FormShow();
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Pesquisar2Click();
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void OK1Click();
    void Cancela1Click();
    void B_OKClick();
    void B_CancelaClick();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    dbaccess::Variant GetResults(int index) const;
    void setSearchParameter();

    std::unique_ptr<dbaccess::Query> query_;
    std::vector<dbaccess::Variant> Results;
};

// The module-wide shared instance, created at start-up and freed at LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
