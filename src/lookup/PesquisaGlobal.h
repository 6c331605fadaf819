#pragma once
// The simple lookup dialog. The caller writes the statement into the dialog's query (with
// the parameter "WordSearch" when the search panel is used), sets ResultField and
// WordSearch and calls Open. The typed text, upper-cased and with the search mode's %
// wildcards, is always bound to "WordSearch"; it never enters the statement text. Title
// clicks re-sort the list through OrdenaGridPorColuna.
#include "lookup/LookupFrame.h"
#include "lookup/OrdenaGridPorColuna.h"
#include "platform/db/Variant.h"

#include <vector>

class QKeyEvent;
class QLabel;
class QRadioButton;

class TF_PesquisaGlobal : public lookup::LookupDialog {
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

    QLabel* Label1 = nullptr;
    QRadioButton* RadioButton1 = nullptr; // "Conteúdo"
    QRadioButton* RadioButton2 = nullptr; // "Iniciado por"
    QRadioButton* RadioButton3 = nullptr; // "Finalizado por"
    platform::SpeedButton* B_Pesquisa = nullptr;
    platform::MenuItem* Pesquisar2 = nullptr;

    // Handlers.
    void FormShow();
    void B_PesquisaClick();
    void Pesquisar1Click();
    void Pesquisar2Click();
    void DBGrid1TitleClick(int column);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    dbaccess::Variant GetResults(int index) const;
    void setSearchParameter();

    std::vector<dbaccess::Variant> Results;
};

// The module-wide shared instance, created at start-up and freed at LibExit.
extern TF_PesquisaGlobal* F_PesquisaGlobal;
