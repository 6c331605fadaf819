#pragma once
// The modal dialog "Filtro": the user composes selection criteria for a browse screen's
// query, one row per condition (connector, field, operator, one or two values). Filtro
// turns the rows into the WHERE section of the query's lines, tries the new statement on
// a test query and only then puts it into the query and reopens it. Text values typed by
// the user are bound as parameters; numbers and dates enter the statement only after they
// have been read as such.
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

#include <QDialog>
#include <QString>
#include <vector>

class QFrame;
class QLabel;
class QWidget;

namespace platform {
class DbComboBox;
class DbCtrlGrid;
class DbEdit;
class DbNavigator;
class SpeedButton;
} // namespace platform

class TF_FiltroGlobal2 : public QDialog {
    Q_OBJECT
public:
    explicit TF_FiltroGlobal2(QWidget* parent = nullptr);
    ~TF_FiltroGlobal2() override;

    // The criteria rows' statement: five text columns from no rows. A browse screen keeps
    // the accepted criteria in a query of the same shape.
    static const QStringList& CriterioSql();

    // Tool bar.
    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    platform::SpeedButton* B_OK = nullptr;
    platform::SpeedButton* B_Cancela = nullptr;

    // Criteria area.
    QFrame* Panel1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    platform::DbNavigator* DBNavigator1 = nullptr;
    platform::DbCtrlGrid* DBCtrlGrid1 = nullptr;

    // The controls of one criteria row. They stand on the grid's panel, in the slot of the
    // current row; the grid paints the other rows.
    platform::DbComboBox* DBComboBox3 = nullptr; // CONECTOR
    platform::DbComboBox* DBComboBox1 = nullptr; // CAMPO
    platform::DbComboBox* DBComboBox2 = nullptr; // OPERADOR
    platform::DbEdit* DBEdit1 = nullptr;         // VALOR1
    platform::DbEdit* DBEdit2 = nullptr;         // VALOR2

    // The criteria rows (CONECTOR, CAMPO, OPERADOR, VALOR1, VALOR2); they live only in the
    // cache. The caller may fill them before Filtro and read them after.
    dbaccess::Query Q_Criterio;
    dbaccess::DataSource* DS_Criterio = nullptr;
    dbaccess::UpdateSql Upd_Criterio;
    // The trial query.
    dbaccess::Query QryTeste;

    // Whether the last Filtro call changed and reopened the query.
    bool OK = false;

    // Shows the dialog and, when the user accepts criteria that pass the trial, rewrites
    // the WHERE section of MTable's lines and reopens it. Refused criteria show their
    // message and leave MTable as it was; an invalid date ends with a silent abort. An
    // error while reopening is passed on (MTable then holds the new text, closed, and OK
    // stays false).
    void Filtro(dbaccess::Query& MTable);

    // Handlers.
    void B_OK1Click();
    void B_Cancela1Click();
    void Q_CriterioAfterInsert(dbaccess::Query& dataSet);
    void DBComboBox2Change();
    void DBEdit1Click();
    void DBEdit2Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Assembled;
    // Builds the filtered statement from the criteria rows; false when the rows were
    // refused (the message has been shown).
    bool assemble(const dbaccess::Query& MTable, Assembled& out);

    // The filtered query's parameters as they were before its text changed.
    std::vector<dbaccess::Param> ParametersValues;
    QString CampoDefault;
};
