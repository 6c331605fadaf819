#pragma once
// A lookup dialog that wraps the caller's SELECT as an inline view, lists its rows in a
// read-only grid, narrows them with one search condition on any column (the typed text
// always travels as a bound parameter), re-orders them by a title click and returns one
// column of the row the user confirms. Unlike the parameterised lookup it never confirms
// a single match by itself and takes no initial ordering.
#include "lookup/LookupFrame.h"
#include "lookup/LookupStyle.h"
#include "lookup/SearchPredicate.h"
#include "platform/db/Variant.h"

#include <QString>

class QComboBox;
class QKeyEvent;
class QRadioButton;

class TF_PesquisaGlobal2 : public lookup::LookupDialog {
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

    QComboBox* ComboBox1 = nullptr;
    QComboBox* ComboBox2 = nullptr;
    platform::SpeedButton* B_Pesquisa = nullptr;
    QRadioButton* RadioMaiuscula = nullptr;
    QRadioButton* RadioMinuscula = nullptr;
    QRadioButton* RadioIdentico = nullptr;
    platform::MenuItem* Localizar1 = nullptr;

    // Handlers.
    void FormShow();
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Localizar1Click();
    void Word_SearchKeyDown(QKeyEvent* event);
    void DBGrid1KeyDown(QKeyEvent* event);
    void DBGrid1TitleClick(int column);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Sets the statement's lines, binds the search value again (new text resets the
    // parameters) and opens it under the hourglass.
    void reopen(const QStringList& lines);

    lookup::CaseButtons cases_;
    QString searchValue_;
};

// The module-wide shared instance, created at start-up and freed at LibExit.
extern TF_PesquisaGlobal2* F_PesquisaGlobal2;
