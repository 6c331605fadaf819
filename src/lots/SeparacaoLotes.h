#pragma once
// "Lotes de Produção", the module's main screen: the production lots of one company within
// a period, narrowed by production order, product and lot state, each lot coloured by its
// state. A lot opens in the pre-label screen to change its weight limit and its samples;
// an inconsistent lot's pending samples are previewed, and the pending samples of every
// inconsistent lot of the company and period as the cold-room worklist; the list prints as
// the automatic listing.
#include "framework/EntryGrid5.h"
#include "platform/db/DataSource.h"
#include "platform/db/Query.h"

#include <QDate>
#include <cstdint>
#include <memory>
#include <set>

class QCheckBox;
class QDateEdit;
class QFrame;
class QLabel;
class QLineEdit;
class TNumEdit;
class TF_SeparacaoLotesDetalhe;

namespace platform {
class GridTableView;
struct CustomDrawCell;
} // namespace platform

namespace lots {
class ColdRoomWorklist;
class LotChangeWatch;
class KeyLookupComboBox;
class PendingSamplesReport;
} // namespace lots

class TF_SeparacaoLotes : public TF_EntryGrid5 {
    Q_OBJECT
public:
    static QString Todos() { return QStringLiteral("<Todos>"); }
    // The user may use no company at all (no row in the user's companies).
    static QString semEmpresaPermitida() {
        return QStringLiteral(
            "Atenção! Nenhuma empresa está liberada para este usuário: a lista de lotes fica vazia.");
    }
    static QString ordemNaoCadastrada() {
        return QStringLiteral(
            "Atenção! Ordem de Produção não cadastrada no Sistema para essa Empresa e Período!");
    }
    static QString produtoNaoCadastrado() {
        return QStringLiteral("Atenção! Produto não cadastrado no Sistema!");
    }

    explicit TF_SeparacaoLotes(QWidget* parent = nullptr);
    ~TF_SeparacaoLotes() override;

    platform::SpeedButton* btnPendencias = nullptr;
    platform::SpeedButton* btnRoteiro = nullptr;

    // Filter panel.
    QFrame* Panel1 = nullptr;
    QLabel* lblEmpresa = nullptr;
    lots::KeyLookupComboBox* cmbEmpresa = nullptr;
    QLabel* lblData = nullptr;
    QDateEdit* edtPeriodoIni = nullptr;
    QDateEdit* edtPeriodoFin = nullptr;
    QLabel* lblOrdem = nullptr;
    TNumEdit* edtOrdemProducao = nullptr;
    platform::SpeedButton* btnOrdemProducao = nullptr;
    QLabel* lblOrdemProducao = nullptr;
    QLabel* lblProdutoTitulo = nullptr;
    QLineEdit* edtProduto = nullptr;
    platform::SpeedButton* btnProduto = nullptr;
    QLabel* lblProduto = nullptr;
    QCheckBox* chkFechados = nullptr;
    QCheckBox* chkAbertos = nullptr;
    QCheckBox* chkInconsistentes = nullptr;

    // The lot grid and its one table view.
    QWidget* grdLoteSeparacao = nullptr;
    platform::GridTableView* grdLoteSeparacaoDBTableView1 = nullptr;
    int grdLoteSeparacaoDBTableView1Situacao = -1; // index of the hidden state column

    // The companies the user may work with; the current row is the selected company.
    dbaccess::Query Q_Empresa;
    dbaccess::DataSource DS_Empresa;

    // The pending-samples printout (Q_Relatorio, ppRelatorio) of the current lot; made at
    // its first printout, as the worklist.
    std::unique_ptr<lots::PendingSamplesReport> Pendencias;
    // The cold-room worklist (Q_Roteiro, ppRoteiro) of the company and period in the boxes.
    std::unique_ptr<lots::ColdRoomWorklist> Roteiro;

    // Other workstations' changes: the lots they changed are read again (Q_Lote) and
    // repainted where they stand, while this screen is shown.
    std::unique_ptr<lots::LotChangeWatch> Alteracoes;
    dbaccess::Query Q_Lote;

    // The pre-label screen, created hidden at its first use (detalhe()) and released with
    // this screen.
    TF_SeparacaoLotesDetalhe* F_SeparacaoLotesDetalhe = nullptr;
    TF_SeparacaoLotesDetalhe& detalhe();

    // Handlers, as bound in the form.
    void FormCreate() override;
    void FormShow() override;
    void FormDestroy() override;
    void B_LocalizaClick() override;
    void B_AlteraClick() override;
    void B_PrintClick() override;
    void MainTableAfterOpen(dbaccess::Query& dataSet) override;
    void MainTableAfterScroll(dbaccess::Query& dataSet);
    void MainTableBeforePost(dbaccess::Query& dataSet);
    void chkFechadosClick();
    void chkAbertosClick();
    void chkInconsistentesClick();
    void cmbEmpresaCloseUp();
    void btnOrdemProducaoClick();
    void edtOrdemProducaoKeyDown(int& key, Qt::KeyboardModifiers shift);
    void edtOrdemProducaoExit();
    void btnProdutoClick();
    void edtProdutoExit();
    void grdLoteSeparacaoDBTableView1CustomDrawCell(platform::GridTableView& sender,
                                                    platform::CustomDrawCell& cell);
    void grdLoteSeparacaoDBTableView1DblClick();
    void btnPendenciasClick();
    void btnRoteiroClick();
    // Opens the worklist on the filter boxes: company, period, production order, product.
    void abreRoteiro();
    // Reads again the listed lots among these and the open lot's pre-labels; nothing moves.
    void lotesAlterados(const std::set<std::int64_t>& lotes);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildFilterPanel();
    void buildGrid();
    QDate periodoIni() const;
    QDate periodoFin() const;
    qint64 empresaSelecionada() const;
    QString produtoFiltro() const;
};

// Creates the lot screen through the module's application object, its creation handler run.
TF_SeparacaoLotes* createSeparacaoLotes();
