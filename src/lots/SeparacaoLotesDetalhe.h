#pragma once
// The pre-label screen of one production lot: the lot's company, date, product and number
// from the lot list, its weight limit for editing (saved with the lot by "&Grava"), and
// its pre-labels, whose sample marks are checked, stamped with the database user and the
// server's clock, and written one by one as the user clicks them.
#include "framework/DetailGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/UpdateSql.h"

class QFrame;
class QLabel;

namespace platform {
class MenuItem;
class SpeedButton;
} // namespace platform

namespace platform {
class DbEdit;
class DbText;
class GridTableView;
} // namespace platform

class TF_SeparacaoLotesDetalhe : public TF_DetailGrid5 {
    Q_OBJECT
public:
    // The message of an attempt to unmark a sample drawn automatically.
    static QString amostraAutomatica() {
        return QStringLiteral("Atenção! Esta amostra foi gerada automaticamente, não é permitido desmarcar!");
    }

    // DS_Empresa and DS_MainTable are the browse screen's company row and lot list; the
    // header shows their current rows.
    TF_SeparacaoLotesDetalhe(dbaccess::DataSource* DS_Empresa, dbaccess::DataSource* DS_MainTable,
                             QWidget* parent = nullptr);
    ~TF_SeparacaoLotesDetalhe() override;

    // The lot's history (read only, so it stays enabled without the update right).
    platform::SpeedButton* B_Historico = nullptr;
    platform::MenuItem* Historico1 = nullptr; // F9

    QFrame* Panel1 = nullptr;
    QLabel* lblEmpresa = nullptr;
    QLabel* lblData = nullptr;
    QLabel* lblProduto = nullptr;
    QLabel* lblLote = nullptr;
    QLabel* lblPesoLimite = nullptr;
    platform::DbText* txtEmpresa = nullptr;
    platform::DbText* txtData = nullptr;
    platform::DbText* txtCodigo = nullptr;
    platform::DbText* txtProduto = nullptr;
    platform::DbText* txtLote = nullptr;
    platform::DbEdit* edtPesoLimite = nullptr;
    // The pre-label grid and its one table view.
    QWidget* grdPreEtiqueta = nullptr;
    platform::GridTableView* grdPreEtiquetaDBTableView1 = nullptr;

    dbaccess::Query Q_PreEtiqueta{QStringLiteral("data_base")};
    dbaccess::UpdateSql updPreEtiqueta;
    dbaccess::DataSource dsPreEtiqueta;

    // What another workstation changed while this lot is open: beside the weight limit, the
    // limit stored now when it differs from the one read; under the grid, one line about a
    // sample mark that could not be written (never a message box, however fast the clicks).
    QLabel* lblPesoAlterado = nullptr;
    QLabel* lblAviso = nullptr;
    // The lot and its pre-labels read again from the database.
    dbaccess::Query Q_Lote{QStringLiteral("Data_Base")};
    dbaccess::Query Q_PreEtiquetaAtual{QStringLiteral("data_base")};

    // The lot was changed by another connection: the pre-labels are read again (rows being
    // edited left alone) and the limit stored now shows beside the box when it is not the
    // one read. lote holds the lot as the list shows it, read just now.
    void loteAlterado(const dbaccess::Query& lote);

    // Column indexes of the table view.
    static constexpr int colPeso = 5;
    static constexpr int colAmostra = 6;

    void FormShow() override;
    void B_NovoClick() override;
    void B_GravaClick() override;
    void B_HistoricoClick();
    void Q_PreEtiquetaAfterOpen();
    void grdPreEtiquetaDBTableView1Column7PropertiesValidate();
    void Q_PreEtiquetaBeforePost();
    void Q_PreEtiquetaAfterPost();

private:
    // The save found a limit other than the one read: tells who changed it to what and
    // when, reads the lot again keeping the typed limit, and ends the save silently.
    [[noreturn]] void limiteAlteradoPorOutro();
    // A mark could not be written over the one the grid showed: the row shows what is
    // stored, and the line under the grid says so.
    void marcaAlteradaPorOutro(const dbaccess::Variant& idPreEtiqueta);
    // The message key's text about what changed, with who changed it and when; its
    // "_SEM_CARIMBO" variant when the change carries no stamp.
    QString carimbado(const QString& key, const QString& what, const dbaccess::Variant& usuario,
                      const dbaccess::Variant& quando) const;
    void releLote();
    void relePreEtiquetas();
    void mostraPesoAlterado();
    void buildMessages();
};
