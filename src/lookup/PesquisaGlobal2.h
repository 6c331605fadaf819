#pragma once
// A lookup dialog that wraps the caller's SELECT as an inline view, lists its rows in a
// read-only grid, narrows them with one search condition on any column (the typed text
// always travels as a bound parameter), re-orders them by a title click and returns one
// column of the row the user confirms. Unlike the parameterised lookup it never confirms
// a single match by itself and takes no initial ordering.
#include "lookup/LookupStyle.h"
#include "lookup/SearchPredicate.h"
#include "platform/db/Variant.h"

#include <QDialog>
#include <QString>
#include <memory>

class QComboBox;
class QEvent;
class QFrame;
class QKeyEvent;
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

class TF_PesquisaGlobal2 : public QDialog {
    Q_OBJECT
public:
    // The name of the parameter that carries the searched value.
    static constexpr const char* ParametroValor = "PESQUISA_VALOR";

    explicit TF_PesquisaGlobal2(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal2() override;

    // Lists the rows of SQL and returns the value of its column ResultField (1-based) at
    // the row the user confirms; null on cancel or over an empty list. DefaultField and
    // DefaultOperator (1-based; 1 is "Contendo") preselect the search with pgWordSearch.
    dbaccess::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                           pgStyle Style);

    // The comparison for an operator of the list and the value as typed; the value is bound
    // to ParametroValor and never enters the SQL text.
    static TPredicado Predicado(const QString& operador, const QString& valor);

    QWidget* ToolBar1 = nullptr;
    platform::SpeedButton* B_OK = nullptr;
    platform::SpeedButton* B_Cancela = nullptr;
    platform::SpeedButton* B_Tabela = nullptr;
    QFrame* Panel1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QLineEdit* Word_Search = nullptr;
    platform::SpeedButton* B_Pesquisa = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    platform::DbGrid* DBGrid1 = nullptr;
    platform::ContextMenu* PopupMenu1 = nullptr;
    platform::MenuItem* Pesquisar1 = nullptr;
    platform::MenuItem* OK1 = nullptr;
    platform::MenuItem* Cancela1 = nullptr;
    platform::ContextMenu* PopupMenu2 = nullptr;
    platform::MenuItem* Localizar1 = nullptr;

    dbaccess::Query& Query() const { return *query_; }
    dbaccess::DataSource* DataSource1 = nullptr;

    // Handlers.
    void FormShow();
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchKeyDown(QKeyEvent* event);
    void DBGrid1KeyDown(QKeyEvent* event);
    void DBGrid1TitleClick(int column);
    void DBGrid1DblClick();
    void OK1Click();
    void Cancela1Click();
    void B_OKClick();
    void B_CancelaClick();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the statement's lines, binds the search value again (new text resets the
    // parameters) and opens it under the hourglass.
    void reopen(const QStringList& lines);

    std::unique_ptr<dbaccess::Query> query_;
    QString searchValue_;
};

// The module-wide shared instance, created at start-up and freed at LibExit.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
