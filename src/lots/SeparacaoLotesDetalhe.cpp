#include "lots/SeparacaoLotesDetalhe.h"

#include "data/DatabaseHelpers.h"
#include "lots/HistoricoLote.h"
#include "lots/LotGridStyle.h"
#include "lots/LotStatements.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbText.h"
#include "platform/ui/SpeedButton.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

using dbaccess::Query;
using dbaccess::Variant;

namespace {

QString pesoFormat() {
    return QStringLiteral("##,###,##0.000");
}
QString contagemFormat() {
    return QStringLiteral("##,###,##0");
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

platform::DbText* makeText(QWidget* parent, const QString& name, dbaccess::DataSource* source,
                           const QString& field) {
    auto* text = new platform::DbText(parent);
    text->setObjectName(name);
    QFont bold = text->font();
    bold.setBold(true);
    text->setFont(bold);
    QPalette navy = text->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    text->setPalette(navy);
    text->setDataSource(source);
    text->setDataField(field);
    return text;
}

platform::GridColumn column(const QString& field, const QString& caption, int width) {
    platform::GridColumn c;
    c.name = QStringLiteral("grdPreEtiquetaDBTableView1") + field;
    c.fieldName = field;
    c.caption = caption;
    c.width = width;
    c.readOnly = true;
    return c;
}

// A button and a menu item that only read: the read-only mode for users without the update
// right disables the base's buttons and items by their exact class and leaves these alone.
class ReadingButton : public platform::SpeedButton {
public:
    using platform::SpeedButton::SpeedButton;
};
class ReadingMenuItem : public platform::MenuItem {
public:
    using platform::MenuItem::MenuItem;
};

} // namespace

TF_SeparacaoLotesDetalhe::TF_SeparacaoLotesDetalhe(dbaccess::DataSource* DS_Empresa,
                                                   dbaccess::DataSource* DS_MainTable, QWidget* parent)
    : TF_DetailGrid5(parent) {
    setObjectName(QStringLiteral("F_SeparacaoLotesDetalhe"));
    setWindowTitle(QStringLiteral("Detalhes Lotes de Produção"));
    // Its own caption in every language: the inherited table applies it after the base's.
    siLang_F_DetailGrid5.addComponent(platform::TranslationTable::CaptionKey(), windowTitle());
    setFixedSize(763, 442);
    B_Novo->hide();

    B_Historico = new ReadingButton(ToolBar1, QStringLiteral("B_Historico"), QStringLiteral("&Histórico"),
                                    QStringLiteral("Histórico de alterações do lote (F9)"));
    auto* toolBar = static_cast<QHBoxLayout*>(ToolBar1->layout());
    toolBar->insertWidget(toolBar->indexOf(B_Grava) + 1, B_Historico);
    B_Historico->setClickHandler([this] { B_HistoricoClick(); });
    Historico1 = new ReadingMenuItem(PopupMenu1, QStringLiteral("Historico1"), QStringLiteral("&Histórico"),
                                     QKeySequence(Qt::Key_F9), B_Historico);
    PopupMenu1->insertAction(N1, Historico1);
    siLang_F_DetailGrid5
        .addComponent(QStringLiteral("B_Historico"), QStringLiteral("&Histórico"), QStringLiteral("&Historial"),
                      QStringLiteral("&History"))
        .addComponent(QStringLiteral("Historico1"), QStringLiteral("&Histórico"), QStringLiteral("&Historial"),
                      QStringLiteral("&History"))
        .addProperty(QStringLiteral("B_Historico"), "hint",
                     QStringLiteral("Histórico de alterações do lote (F9)"),
                     QStringLiteral("Historial de modificaciones del lote (F9)"),
                     QStringLiteral("History of the lot's changes (F9)"));

    Panel1 = new QFrame(clientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(132);
    lblEmpresa = makeLabel(Panel1, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"));
    lblData = makeLabel(Panel1, QStringLiteral("lblData"), QStringLiteral("Data"));
    lblProduto = makeLabel(Panel1, QStringLiteral("lblProduto"), QStringLiteral("Produto"));
    lblLote = makeLabel(Panel1, QStringLiteral("lblLote"), QStringLiteral("Lote"));
    lblPesoLimite = makeLabel(Panel1, QStringLiteral("lblPesoLimite"), QStringLiteral("Peso Limite"));
    txtEmpresa = makeText(Panel1, QStringLiteral("txtEmpresa"), DS_Empresa, QStringLiteral("RAZAO_SOCIAL"));
    txtData = makeText(Panel1, QStringLiteral("txtData"), DS_MainTable, QStringLiteral("DATA_LOTE"));
    txtCodigo = makeText(Panel1, QStringLiteral("txtCodigo"), DS_MainTable, QStringLiteral("CODIGO_PRODUTO"));
    txtProduto = makeText(Panel1, QStringLiteral("txtProduto"), DS_MainTable, QStringLiteral("DESCRICAO"));
    txtLote = makeText(Panel1, QStringLiteral("txtLote"), DS_MainTable, QStringLiteral("NUMERO_LOTE"));
    edtPesoLimite = new platform::DbEdit(Panel1);
    edtPesoLimite->setObjectName(QStringLiteral("edtPesoLimite"));
    edtPesoLimite->setDataSource(DS_MainTable);
    edtPesoLimite->setDataField(QStringLiteral("PESO_LIMITE_LOTE"));
    edtPesoLimite->setFixedWidth(120);

    auto* header = new QGridLayout(Panel1);
    header->setContentsMargins(8, 8, 8, 8);
    header->addWidget(lblEmpresa, 0, 0);
    header->addWidget(txtEmpresa, 0, 1, 1, 2);
    header->addWidget(lblData, 1, 0);
    header->addWidget(txtData, 1, 1, 1, 2);
    header->addWidget(lblProduto, 2, 0);
    header->addWidget(txtCodigo, 2, 1);
    header->addWidget(txtProduto, 2, 2);
    header->addWidget(lblLote, 3, 0);
    header->addWidget(txtLote, 3, 1, 1, 2);
    header->addWidget(lblPesoLimite, 4, 0);
    header->addWidget(edtPesoLimite, 4, 1);
    header->setColumnStretch(2, 1);
    ActiveControl = edtPesoLimite;

    Q_PreEtiqueta.setSql(lots::Q_PreEtiquetaSql());
    Q_PreEtiqueta.setCachedUpdates(true);
    updPreEtiqueta.modifySql = lots::updPreEtiquetaModifySql();
    updPreEtiqueta.insertSql = lots::updPreEtiquetaInsertSql();
    updPreEtiqueta.deleteSql = lots::updPreEtiquetaDeleteSql();
    Q_PreEtiqueta.setUpdateObject(&updPreEtiqueta);
    Q_PreEtiqueta.afterOpen = [this](Query&) { Q_PreEtiquetaAfterOpen(); };
    Q_PreEtiqueta.beforePost = [this](Query&) { Q_PreEtiquetaBeforePost(); };
    Q_PreEtiqueta.afterPost = [this](Query&) { Q_PreEtiquetaAfterPost(); };
    dsPreEtiqueta.setObjectName(QStringLiteral("dsPreEtiqueta"));
    dsPreEtiqueta.setDataSet(&Q_PreEtiqueta);

    grdPreEtiqueta = new QWidget(clientArea());
    grdPreEtiqueta->setObjectName(QStringLiteral("grdPreEtiqueta"));
    grdPreEtiquetaDBTableView1 = new platform::GridTableView(grdPreEtiqueta);
    grdPreEtiquetaDBTableView1->setObjectName(QStringLiteral("grdPreEtiquetaDBTableView1"));
    auto* gridLayout = new QVBoxLayout(grdPreEtiqueta);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->addWidget(grdPreEtiquetaDBTableView1);

    platform::GridTableView& view = *grdPreEtiquetaDBTableView1;
    view.setGridStyle(lots::defaultGridStyle());
    view.setColumnAutoWidth(true);
    view.setHeaderAlignment(Qt::AlignCenter);
    view.setDataSource(&dsPreEtiqueta);
    view.addColumn(column(QStringLiteral("SEQUENCIA_ETIQUETA"), QStringLiteral("Sequência"), 64));
    view.addColumn(column(QStringLiteral("ID_PRE_ETIQUETA"), QStringLiteral("Etiqueta Pré-Pesagem"), 126));
    view.addColumn(column(QStringLiteral("HORA_PESAGEM"), QStringLiteral("Hora Pesagem"), 95));
    view.addColumn(column(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário Pesagem"), 104));
    view.addColumn(column(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Testeira"), 115));
    view.addColumn(column(QStringLiteral("PESO_LIQUIDO"), QStringLiteral("Peso"), 90));
    platform::GridColumn amostra = column(QStringLiteral("AMOSTRA"), QStringLiteral("Amostra"), 73);
    amostra.readOnly = false;
    amostra.checkBox = true;
    amostra.checkedValue = QStringLiteral("S");
    amostra.uncheckedValue = QStringLiteral("N");
    amostra.validate = [this](platform::GridTableView&, int, const Variant&) {
        grdPreEtiquetaDBTableView1Column7PropertiesValidate();
    };
    view.addColumn(amostra);
    view.addFooterSummary(colPeso, platform::SummaryKind::Sum, pesoFormat());
    view.addFooterSummary(colAmostra, platform::SummaryKind::Sum, contagemFormat(),
                          QStringLiteral("SELECIONADO_AMOSTRA"));
    view.setFooterVisible(true);

    auto* client = new QVBoxLayout(clientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    client->addWidget(Panel1);
    client->addWidget(grdPreEtiqueta, 1);
}

TF_SeparacaoLotesDetalhe::~TF_SeparacaoLotesDetalhe() {
    // The grid is a child widget and outlives the query member otherwise.
    grdPreEtiquetaDBTableView1->setDataSource(nullptr);
}

void TF_SeparacaoLotesDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    // Without the update right no sample mark can be changed either.
    platform::GridColumn amostra = grdPreEtiquetaDBTableView1->column(colAmostra);
    amostra.readOnly = NO_Update;
    grdPreEtiquetaDBTableView1->setColumn(colAmostra, amostra);
    if (MainTable == nullptr) return; // shown before any lot was opened

    Q_PreEtiqueta.close();
    Q_PreEtiqueta.paramByName(QStringLiteral("id_lote_separacao"))
        .setValue(Variant(MainTable->fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).asFloat()));
    Q_PreEtiqueta.open();
}

void TF_SeparacaoLotesDetalhe::B_NovoClick() {
    // Lots are never inserted here; the hidden button's shortcut does nothing.
}

void TF_SeparacaoLotesDetalhe::B_GravaClick() {
    if (Q_PreEtiqueta.state() == Query::State::Edit) Q_PreEtiqueta.post();
    TF_DetailGrid5::B_GravaClick();
}

void TF_SeparacaoLotesDetalhe::B_HistoricoClick() {
    if (MainTable == nullptr) return; // no lot opened yet
    showLotHistory(Variant(MainTable->fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).asFloat()),
                   MainTable->fieldByName(QStringLiteral("NUMERO_LOTE")).asString(), this);
}

void TF_SeparacaoLotesDetalhe::Q_PreEtiquetaAfterOpen() {
    Q_PreEtiqueta.fieldByName(QStringLiteral("PESO_LIQUIDO")).displayFormat = pesoFormat();
}

void TF_SeparacaoLotesDetalhe::grdPreEtiquetaDBTableView1Column7PropertiesValidate() {
    const dbaccess::Field& automatica = Q_PreEtiqueta.fieldByName(QStringLiteral("AMOSTRA_AUTOMATICA"));
    if (automatica.isNull() || automatica.asFloat() != 1) return;
    platform::Application::instance().messageBox(amostraAutomatica(), platform::MessageKind::Information,
                                                 platform::MessageButton::Ok);
    Q_PreEtiqueta.fieldByName(QStringLiteral("AMOSTRA")).setValue(Variant("S"));
    Q_PreEtiqueta.cancel();
}

void TF_SeparacaoLotesDetalhe::Q_PreEtiquetaBeforePost() {
    dbaccess::Field& amostra = Q_PreEtiqueta.fieldByName(QStringLiteral("AMOSTRA"));
    dbaccess::Field& automatica = Q_PreEtiqueta.fieldByName(QStringLiteral("AMOSTRA_AUTOMATICA"));
    dbaccess::Field& marcadaEm = Q_PreEtiqueta.fieldByName(QStringLiteral("DATA_SEPARACAO_AMOSTRA"));
    dbaccess::Field& usuario = Q_PreEtiqueta.fieldByName(QStringLiteral("USER_SEPARACAO_AMOSTRA"));
    if (amostra.asString().isEmpty()) amostra.setValue(Variant("N"));
    if (amostra.asString() == QLatin1String("S")) {
        automatica.setValue(Variant(0));
        marcadaEm.setValue(Variant(DataServidor()));
        usuario.setValue(Variant(UsuarioBanco()));
    } else if (!automatica.isNull() && automatica.asFloat() == 1) {
        platform::Application::instance().messageBox(amostraAutomatica(), platform::MessageKind::Information,
                                                     platform::MessageButton::Ok);
        amostra.setValue(Variant("S"));
        Q_PreEtiqueta.cancel();
        platform::abortSilently();
    } else {
        marcadaEm.clear();
        usuario.clear();
    }
    Q_PreEtiqueta.fieldByName(QStringLiteral("SELECIONADO_AMOSTRA"))
        .setValue(Variant(amostra.asString() == QLatin1String("S") ? 1 : 0));
}

void TF_SeparacaoLotesDetalhe::Q_PreEtiquetaAfterPost() {
    // Each mark is written on its own, at once. A write the database refuses puts the row
    // (and the footer with it) back to what is stored before the error goes on.
    try {
        Q_PreEtiqueta.applyUpdates();
    } catch (...) {
        Q_PreEtiqueta.cancelUpdates();
        throw;
    }
    Q_PreEtiqueta.commitUpdates();
}
