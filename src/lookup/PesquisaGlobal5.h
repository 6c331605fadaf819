#pragma once
// The parameterised lookup dialog. It wraps the caller's SELECT as an inline view, lists
// its rows in a read-only grid, narrows them with one search condition on any column (the
// typed text always travels as a bound parameter), re-orders them by a title click, and
// returns the value of one column of the row the user confirms. One shared instance serves
// every lookup of the module; the search text and the case option stay from one call to
// the next.
#include "lookup/LookupFrame.h"
#include "lookup/LookupStyle.h"
#include "lookup/SearchPredicate.h"
#include "platform/db/Variant.h"

#include <QString>

class QComboBox;
class QKeyEvent;
class QRadioButton;

class TF_PesquisaGlobal5 : public lookup::LookupDialog {
    Q_OBJECT
public:
    // The name of the parameter that carries the searched value.
    static constexpr const char* ParametroValor = "PESQUISA_VALOR";

    explicit TF_PesquisaGlobal5(QWidget* parent = nullptr);
    ~TF_PesquisaGlobal5() override;

    // Lists the rows of SQL and returns the value of its column ResultField (1-based, in
    // the select list) at the row the user confirms, in the column's own type; null on
    // cancel or on OK over an empty list. DefaultField (1-based, a ROWID column counted)
    // and DefaultOperator (1-based in the operator list) preselect the search with
    // pgWordSearch. OrderField, when not empty, orders the first listing by that column.
    // An error in SQL leaves before the dialog is shown.
    dbaccess::Variant Open(const QString& SQL, int ResultField, int DefaultField, int DefaultOperator,
                           pgStyle Style, const QString& OrderField);

    // The comparison for an operator of the list and the value as typed: LIKE with
    // wildcards for "Iniciado", "Finalizado" and "Contendo", the operator itself otherwise.
    // The value, trimmed of blanks, is bound to ParametroValor and never enters the SQL
    // text; the wildcards it contains itself are escaped.
    static TPredicado Predicado(const QString& operador, const QString& valor);

    // Components, named as the form names them (the frame's in LookupDialog).
    platform::SpeedButton* B_Localiza = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    platform::MenuItem* Localizar1 = nullptr;

    // The style of the current call: 1 for pgWordSearch, 0 for pgSingle.
    int Tag = 0;

    // Event handlers, as bound in the form.
    void FormShow();
    void QueryAfterOpen();
    void Word_SearchChange();
    void Word_SearchKeyDown(QKeyEvent* event);
    void B_LocalizaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void DBGrid1TitleClick(int column);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void bindHandlers();
    // Sets the statement's lines and binds the search value again (new text resets the
    // parameters), then opens it under the hourglass.
    void reopen(const QStringList& lines);

    lookup::CaseButtons cases_;
    // The value bound to the current search condition.
    QString searchValue_;
};

// The module-wide shared instance, created at start-up and freed at LibExit.
extern TF_PesquisaGlobal5* F_PesquisaGlobal5;
