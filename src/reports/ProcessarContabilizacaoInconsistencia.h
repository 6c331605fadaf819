#pragma once
// Lists the inconsistencies the database's on-line accounting recorded when an operation
// failed, and prints them. Opened only by the accounting errors' handler (AccountingErrors.h),
// which records the rows before and clears them after; the screen itself changes no data.
#include "framework/SingleForm5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/lang/TranslationTable.h"
#include "platform/report/Report.h"

#include <QPointer>
#include <QString>

class QFrame;

namespace platform {
class GridTableView;
class SpeedButton;
} // namespace platform

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    // Opens Q_Inconsistencia; a database error leaves the constructor.
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* parent = nullptr);
    ~TF_ProcessarContabilizacaoInconsistencia() override;

    QFrame* ToolButton1 = nullptr; // divider after B_Sair
    platform::SpeedButton* B_Imprime = nullptr;
    QWidget* cxGrid1 = nullptr;
    platform::GridTableView* cxGrid1DBTableView1 = nullptr;

    // The screen's caption and its own button in the three languages.
    platform::TranslationTable siLang_F_ProcessarContabilizacaoInconsistencia;

    dbaccess::Query Q_Inconsistencia;
    dbaccess::DataSource DS_Inconsistencia;

    // The printout over DS_Inconsistencia, and its two captions.
    report::Report Relatorio;
    report::Element* pplbEmpresa = nullptr;
    report::Element* pplbPeriodo = nullptr;

    // Company and period of the printout, computed once at creation.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate() override;
    void FormShow() override;
    // Prints through the print dialog, without a preview.
    void B_ImprimeClick();
    void RelatorioBeforePrint();

    // The statement of Q_Inconsistencia, line by line.
    static QStringList inconsistenciaSql();

private:
    void buildGrid();
    void buildTranslations();
    void buildReport();
};

// The screen of the accounting error being handled; empty otherwise.
QPointer<TF_ProcessarContabilizacaoInconsistencia>& F_ProcessarContabilizacaoInconsistencia();
