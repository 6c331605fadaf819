#pragma once
// The lookup dialog that can return several rows. The caller fills parametrosPesquisa and
// calls Open, which lists the rows of the caller's statement, lets the user narrow them
// with one search condition (the typed text always travels as a bound parameter) and,
// when asked for, mark rows in a check-box column; it returns the values of the confirmed
// row or the chosen column of every marked row. An optional active-flag column filters
// the list ("Ativos", "Inativos") and draws inactive rows in red. One shared instance
// serves every call; the search text and the case option stay from one call to the next.
#include "lookup/LookupParts.h"
#include "lookup/ParametrosPesquisa.h"
#include "lookup/SearchPredicate.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QKeyEvent;
class QLineEdit;
class QRadioButton;

namespace platform {
class ContextMenu;
class GridTableView;
class MenuItem;
class SpeedButton;
struct CustomDrawCell;
} // namespace platform

class TF_PesquisaGlobal5Report : public QWidget {
    Q_OBJECT
public:
    // Modal results of the dialog; closing the window gives mrNone, which counts as a cancel.
    enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

    // Grid columns: the selection check box, nine data columns, the hidden active flag.
    static constexpr int grdColunSelecionado = 0;
    static constexpr int primeiraColunaDados = 1;
    static constexpr int ultimaColunaDados = 9;
    static constexpr int grdAtivo = 10;

    explicit TF_PesquisaGlobal5Report(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5Report() override;

    TParametrosPesquisa parametrosPesquisa;

    // Runs the lookup. On OK: without multiple selection (or over a list of exactly one
    // row) the values of every column of the current row, in column order; with multiple
    // selection the ResultField value of every marked row, in row order. A null value
    // gives an empty string. No list when the user cancels, when OK finds no current row,
    // or when anything fails inside the call (no message is shown). The parameters are
    // back at their defaults afterwards, whatever happened.
    std::optional<QStringList> Open();

    // The comparison for an operator of the list and the typed value: LIKE with the
    // operator's wildcards for "Iniciado", "Finalizado" and "Contendo" (what the user typed
    // is matched literally), the operator itself otherwise. The value is trimmed and is
    // bound as the parameter :valor, never written into the statement.
    static TPredicado Predicado(const QString& operador, const QString& valor);
    static constexpr const char* ParametroValor = "valor";

    // Components, named as the form names them.
    QWidget* ToolBar1 = nullptr;
    platform::SpeedButton* B_OK = nullptr;
    platform::SpeedButton* B_Cancela = nullptr;
    QFrame* ToolButton1 = nullptr; // divider before B_Localiza
    platform::SpeedButton* B_Localiza = nullptr;
    platform::SpeedButton* B_Tabela = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    QFrame* pnlAtivo = nullptr;
    QCheckBox* chkAtivos = nullptr;
    QCheckBox* chkInativos = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    QWidget* cxGrid1 = nullptr;
    platform::GridTableView* cxGrid1DBTableView1 = nullptr;
    QFrame* pnlMultiplasSelecao = nullptr;
    platform::SpeedButton* b_SelecionarTodos = nullptr;
    platform::SpeedButton* b_DesmarcarTodos = nullptr;
    platform::SpeedButton* b_InverterSelecao = nullptr;
    platform::ContextMenu* PopupMenu1 = nullptr;
    platform::MenuItem* Pesquisar1 = nullptr;
    platform::MenuItem* OK1 = nullptr;
    platform::MenuItem* Cancela1 = nullptr;
    platform::ContextMenu* PopupMenu2 = nullptr;
    platform::MenuItem* Localizar1 = nullptr;

    // The rows live in the query's cache: marks are edited there and never written back.
    dbaccess::Query Query;
    dbaccess::UpdateSql UpdateSql1;
    dbaccess::DataSource DataSource1;

    // Event handlers, as bound in the form.
    void FormCreate();
    void FormShow();
    // Unless the modal result is OK, puts the parameters back to their defaults.
    void FormCloseQuery();
    void B_LocalizaClick();
    void Word_SearchChange();
    void Word_SearchKeyDown(QKeyEvent& event);
    void Localizar1Click();
    void Pesquisar1Click();
    void chkAtivosClick();
    void chkInativosClick();
    void cxGrid1DBTableView1DblClick();
    void cxGrid1DBTableView1CustomDrawCell(platform::CustomDrawCell& cell);
    void b_SelecionarTodosClick();
    void b_DesmarcarTodosClick();
    void b_InverterSelecaoClick();
    void OK1Click();
    void Cancela1Click();
    void B_OKClick();
    void B_CancelaClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void buildGrid();
    void bindHandlers();

    // Writes the statement layout around Sql, leaving the query closed.
    void escreveSql();
    // Writes the statement layout and opens the query (the caller's statement runs).
    void MontaSql();
    void LimpaParametros();

    // Binds the grid's columns to the open query's fields and fills the search-field list.
    void configuraColunas();
    QStringList resultado();
    // Sets SEL on every row, in row order, from its current value; keeps the current row.
    void marcaTodos(const std::function<bool(bool marcado)>& novo);
    void fecha(int modalResult);

    lookup::CaseButtons cases_;
    int modalResult_ = mrNone;
    int showCount_ = 0;
    bool centrado_ = false; // centred on the screen at the first show; then where the user left it
    // The actual name of the selection column in the current call; empty without one.
    QString campoSel_;
};

// The module-wide shared instance, created at start-up and freed at LibExit.
extern TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report;
