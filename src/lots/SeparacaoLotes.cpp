/*
 * Builds and drives a filterable list of production lots. B_LocalizaClick() turns the filter boxes
 * into query parameters and state letters and reopens MainTable, which the grid shows through
 * DS_MainTable. The constructor opens no query; FormShow() loads the companies, sets the period,
 * runs the first search and then starts the change watch. Later changes reach the list in two
 * ways: a new search after a lot was opened from here, or lotesAlterados() rereading the rows that
 * other workstations changed. The lot screen and the printouts are created at first use and kept
 * for the next one.
 */
#include "lots/SeparacaoLotes.h"

#include "data/DatabaseHelpers.h"
#include "framework/NumEdit.h"
#include "framework/SingleForm5.h"
#include "lookup/PesquisaGlobal5.h"
#include "lots/ColdRoomWorklist.h"
#include "lots/KeyLookupComboBox.h"
#include "lots/LotChangeWatch.h"
#include "lots/LotGridStyle.h"
#include "lots/LotStatements.h"
#include "lots/PendingSamplesReport.h"
#include "lots/SeparacaoLotesDetalhe.h"
#include "lots/WeightLimitRule.h"
#include "platform/db/DatabaseError.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/SpeedButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>
#include <cmath>

namespace {

// Shared by the two weight columns, which MainTableAfterOpen() formats at each opening. The three
// zeros keep the decimals visible: a weight of 12.5 shows three decimals, not one.
QString DisplayFormatPeso() {
    return QStringLiteral("##,###,##0.000");
}

QLabel* makeLabel(QWidget* parent, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// The bold navy labels that show the chosen order and product.
QLabel* makeChoiceLabel(QWidget* parent, const QString& name) {
    QLabel* label = makeLabel(parent, name, TF_SeparacaoLotes::Todos());
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    QPalette navy = label->palette();
    navy.setColor(QPalette::WindowText, QColor(0, 0, 128));
    label->setPalette(navy);
    // The width is fixed so that a long description cannot push the filter grid wider when the
    // choice changes.
    label->setFixedWidth(299);
    return label;
}

// The caption colour doubles as the legend of the grid: the colours passed here for open, closed
// and inconsistent lots are the ones the custom draw handler gives to the rows. Change both places
// together.
QCheckBox* makeStateBox(QWidget* parent, const QString& name, const QString& caption, const QColor& color,
                        bool checked) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setChecked(checked);
    QPalette palette = box->palette();
    palette.setColor(QPalette::WindowText, color);
    box->setPalette(palette);
    return box;
}

// The small flat pick button beside a filter box: a picture, no caption.
platform::SpeedButton* makePickButton(QWidget* parent, const QString& name) {
    auto* button = new platform::SpeedButton(parent, name, {}, {}, false);
    button->setIcon(button->style()->standardIcon(QStyle::SP_FileDialogContentsView));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setFixedSize(23, 22);
    return button;
}

QDateEdit* makeDateEdit(QWidget* parent, const QString& name) {
    auto* edit = new platform::DateBox(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    return edit;
}

// Both ends of the period pass through here, so the query gets them built from a plain date, with
// no time of day taken from the boxes.
dbaccess::Variant dateOnly(const QDate& date) {
    return dbaccess::Variant(dbaccess::DateTime::fromQDate(date));
}

} // namespace

TF_SeparacaoLotes* createSeparacaoLotes() {
    return createForm5<TF_SeparacaoLotes>();
}

// Sets texts, SQL and handlers first and builds the widgets last, because the combo box and the
// grid are bound to DS_Empresa and DS_MainTable while they are built. Nothing is read from the
// database here; that waits for the show step.
TF_SeparacaoLotes::TF_SeparacaoLotes(QWidget* parent)
    : TF_EntryGrid5(parent), Q_Empresa(QStringLiteral("Data_Base")), Q_Lote(QStringLiteral("Data_Base")) {
    setObjectName(QStringLiteral("F_SeparacaoLotes"));
    setWindowTitle(QStringLiteral("Lotes de Produção"));
    siLang_F_EntryGrid5.addComponent(platform::TranslationTable::CaptionKey(), windowTitle());
    resize(863, 467);
    setKeyPreview(true);

    // These buttons come from the base form and are hidden, not deleted, so base code that refers
    // to them still finds them. Filtering is done by this screen's own panel.
    B_Novo->hide();
    B_Exclui->hide();
    B_Filtro->hide();
    btnPendencias =
        new platform::SpeedButton(ToolBar1, QStringLiteral("btnPendencias"), QStringLiteral("&Pendências"),
                                  QStringLiteral("Visualizar pendências (Amostras)"));
    btnPendencias->setIcon(btnPendencias->style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    // A 26-pixel button has no room for a picture above its caption: they stand side by side.
    btnPendencias->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnPendencias->setIconSize(QSize(16, 16));
    btnPendencias->setFixedSize(104, 26);
    addToolBarButton(btnPendencias);
    btnPendencias->setClickHandler([this] { btnPendenciasClick(); });
    // "R" is the access key of no other caption of this window, in any of its languages.
    btnRoteiro =
        new platform::SpeedButton(ToolBar1, QStringLiteral("btnRoteiro"), QStringLiteral("&Roteiro"),
                                  QStringLiteral("Visualizar roteiro de coleta das amostras pendentes"));
    btnRoteiro->setIcon(btnRoteiro->style()->standardIcon(QStyle::SP_FileDialogListView));
    btnRoteiro->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnRoteiro->setIconSize(QSize(16, 16));
    btnRoteiro->setFixedSize(104, 26);
    addToolBarButton(btnRoteiro);
    btnRoteiro->setClickHandler([this] { btnRoteiroClick(); });
    // What a screen reader says of the boxes and buttons without a caption of their own.
    siLang_F_EntryGrid5.addProperty(QStringLiteral("edtPeriodoFin"), "accessibleName",
                                    QStringLiteral("Data final"), QStringLiteral("Fecha final"),
                                    QStringLiteral("End date"));
    // The entries are keyed by object name, and the controls they name are created further down,
    // in buildFilterPanel(). Renaming a control there means renaming its entry here too.
    siLang_F_EntryGrid5.addProperty(
        QStringLiteral("btnOrdemProducao"), "accessibleName", QStringLiteral("Escolher a ordem de produção"),
        QStringLiteral("Elegir la orden de producción"), QStringLiteral("Choose the production order"));
    siLang_F_EntryGrid5.addProperty(
        QStringLiteral("btnProduto"), "accessibleName", QStringLiteral("Escolher o produto"),
        QStringLiteral("Elegir el producto"), QStringLiteral("Choose the product"));
    // In English "&Print" has the P: the pending samples take the N.
    siLang_F_EntryGrid5.addComponent(QStringLiteral("btnPendencias"), QStringLiteral("&Pendências"),
                                     QStringLiteral("&Pendientes"), QStringLiteral("Pe&nding"));
    siLang_F_EntryGrid5.addProperty(
        QStringLiteral("btnPendencias"), "hint", QStringLiteral("Visualizar pendências (Amostras)"),
        QStringLiteral("Visualizar pendientes (Muestras)"), QStringLiteral("Preview the pending samples"));
    siLang_F_EntryGrid5.addComponent(QStringLiteral("btnRoteiro"), QStringLiteral("&Roteiro"),
                                     QStringLiteral("&Ruta"), QStringLiteral("&Route"));
    siLang_F_EntryGrid5.addProperty(QStringLiteral("btnRoteiro"), "hint",
                                    QStringLiteral("Visualizar roteiro de coleta das amostras pendentes"),
                                    QStringLiteral("Visualizar ruta de recogida de las muestras pendientes"),
                                    QStringLiteral("Preview the collection route of the pending samples"));

    MainTable.setSql(lots::MainTableSql());
    UPD_MainTable.modifySql = lots::UPD_MainTableModifySql();
    UPD_MainTable.insertSql = lots::UPD_MainTableInsertSql();
    UPD_MainTable.deleteSql = lots::UPD_MainTableDeleteSql();
    // The base's show step opens the list before the filters are set: it runs with nulls.
    for (dbaccess::Param& param : MainTable.params())
        param.setValue(dbaccess::Variant());
    // The handlers capture this, so they depend on the screen living as long as MainTable can
    // still post or scroll. The first runs before a row is written, the second when the current
    // row changes.
    MainTable.beforePost = [this](dbaccess::Query& q) { MainTableBeforePost(q); };
    MainTable.afterScroll = [this](dbaccess::Query& q) { MainTableAfterScroll(q); };

    Q_Lote.setSql(lots::loteSql());
    // Created here but idle: FormShow() starts it once the list has been filled, and hiding or
    // destroying the screen stops it.
    Alteracoes = std::make_unique<lots::LotChangeWatch>();
    // Not while another dialog (a message, a lookup, a preview) waits for the user: what
    // changed stays announced until it is gone.
    Alteracoes->setReadyCheck([this] {
        // The lot screen is let through although it is a dialog, because lotesAlterados() can
        // bring its contents up to date through loteAlterado(). Before its first use the pointer
        // is null and cannot match, since a null modal has already been accepted by the first
        // test.
        const QWidget* modal = QApplication::activeModalWidget();
        return modal == nullptr || modal == this || modal == F_SeparacaoLotesDetalhe;
    });
    connect(Alteracoes.get(), &lots::LotChangeWatch::lotsChanged, this,
            [this](const std::set<std::int64_t>& lotes) {
                platform::Application::instance().guard([&] { lotesAlterados(lotes); });
            });
    Q_Empresa.setSql(lots::Q_EmpresaSql());
    DS_Empresa.setObjectName(QStringLiteral("DS_Empresa"));
    DS_Empresa.setDataSet(&Q_Empresa);

    auto* layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildFilterPanel();
    buildGrid();
    // The panel has a fixed height, so the stretch factor of 1 gives the grid all the remaining
    // room when the window is resized.
    layout->addWidget(Panel1);
    layout->addWidget(grdLoteSeparacao, 1);
}

// Members are destroyed after this body, but Qt would delete the child widgets later still, in the
// base class destructor. Without the explicit deletes, the combo box and the grid would outlive
// the queries and data sources they point to. The watch goes first so that no change is announced
// to a screen being taken apart.
TF_SeparacaoLotes::~TF_SeparacaoLotes() {
    Alteracoes.reset();
    // The views let go of the data sources before the queries and their sources go.
    delete F_SeparacaoLotesDetalhe;
    F_SeparacaoLotesDetalhe = nullptr;
    // Deleting the container also deletes the table view, its child, so both pointers are cleared.
    delete grdLoteSeparacao;
    grdLoteSeparacao = nullptr;
    grdLoteSeparacaoDBTableView1 = nullptr;
    delete cmbEmpresa;
    cmbEmpresa = nullptr;
}

// Creates the filter controls, lays them out and connects them last, so that setting the initial
// values cannot start a search. The two dates have no handler of their own: a new period takes
// effect at the next search.
void TF_SeparacaoLotes::buildFilterPanel() {
    Panel1 = new QFrame(clientArea());
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(134);
    auto* grid = new QGridLayout(Panel1);

    lblEmpresa = makeLabel(Panel1, QStringLiteral("lblEmpresa"), QStringLiteral("Empresa"));
    cmbEmpresa = new lots::KeyLookupComboBox(Panel1);
    cmbEmpresa->setObjectName(QStringLiteral("cmbEmpresa"));
    cmbEmpresa->setFixedWidth(409);
    cmbEmpresa->setKeyField(QStringLiteral("CODIGO_EMPRESA"));
    cmbEmpresa->setListField(QStringLiteral("RAZAO_SOCIAL"));
    cmbEmpresa->setListSource(&DS_Empresa);

    lblData = makeLabel(Panel1, QStringLiteral("lblData"), QStringLiteral("Data"));
    edtPeriodoIni = makeDateEdit(Panel1, QStringLiteral("edtPeriodoIni"));
    edtPeriodoFin = makeDateEdit(Panel1, QStringLiteral("edtPeriodoFin"));

    lblOrdem = makeLabel(Panel1, QStringLiteral("lblOrdem"), QStringLiteral("Ordem Produção"));
    edtOrdemProducao = new TNumEdit(Panel1, QStringLiteral("edtOrdemProducao"));
    edtOrdemProducao->setNumberAlignment(Qt::AlignRight);
    edtOrdemProducao->setDecimals(0);
    edtOrdemProducao->setShowSeparator(true);
    edtOrdemProducao->setValue(0);
    btnOrdemProducao = makePickButton(Panel1, QStringLiteral("btnOrdemProducao"));
    lblOrdemProducao = makeChoiceLabel(Panel1, QStringLiteral("lblOrdemProducao"));

    lblProdutoTitulo = makeLabel(Panel1, QStringLiteral("lblProdutoTitulo"), QStringLiteral("Produto"));
    edtProduto = new QLineEdit(QStringLiteral("0"), Panel1);
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    btnProduto = makePickButton(Panel1, QStringLiteral("btnProduto"));
    lblProduto = makeChoiceLabel(Panel1, QStringLiteral("lblProduto"));

    // The first search therefore shows inconsistent and open lots and leaves out the closed ones
    // until the user ticks their box.
    chkInconsistentes = makeStateBox(Panel1, QStringLiteral("chkInconsistentes"),
                                     QStringLiteral("Inconsistentes"), Qt::red, true);
    chkFechados =
        makeStateBox(Panel1, QStringLiteral("chkFechados"), QStringLiteral("Fechados"), Qt::black, false);
    chkAbertos =
        makeStateBox(Panel1, QStringLiteral("chkAbertos"), QStringLiteral("Abertos"), Qt::blue, true);

    grid->addWidget(lblEmpresa, 0, 0);
    grid->addWidget(cmbEmpresa, 0, 1, 1, 3, Qt::AlignLeft);
    grid->addWidget(lblData, 1, 0);
    auto* period = new QHBoxLayout();
    period->addWidget(edtPeriodoIni);
    period->addWidget(edtPeriodoFin);
    period->addStretch(1);
    grid->addLayout(period, 1, 1, 1, 3);
    grid->addWidget(lblOrdem, 2, 0);
    grid->addWidget(edtOrdemProducao, 2, 1);
    grid->addWidget(btnOrdemProducao, 2, 2);
    grid->addWidget(lblOrdemProducao, 2, 3, Qt::AlignLeft);
    grid->addWidget(lblProdutoTitulo, 3, 0);
    grid->addWidget(edtProduto, 3, 1);
    grid->addWidget(btnProduto, 3, 2);
    grid->addWidget(lblProduto, 3, 3, Qt::AlignLeft);
    auto* states = new QHBoxLayout();
    states->addWidget(chkFechados);
    states->addWidget(chkAbertos);
    states->addWidget(chkInconsistentes);
    states->addStretch(1);
    grid->addLayout(states, 4, 1, 1, 3);
    grid->setColumnStretch(4, 1);

    // The chain goes from one entry box to the next and does not name the pick buttons. The order
    // box offers F3 as the keyboard way to its lookup.
    QWidget::setTabOrder(cmbEmpresa, edtPeriodoIni);
    QWidget::setTabOrder(edtPeriodoIni, edtPeriodoFin);
    QWidget::setTabOrder(edtPeriodoFin, edtOrdemProducao);
    QWidget::setTabOrder(edtOrdemProducao, edtProduto);
    QWidget::setTabOrder(edtProduto, chkInconsistentes);
    QWidget::setTabOrder(chkInconsistentes, chkFechados);
    QWidget::setTabOrder(chkFechados, chkAbertos);

    using platform::connectGuarded;
    // The clicked signal comes from user action and not from setChecked(), so code can set a box
    // without causing a search.
    connectGuarded(chkFechados, &QCheckBox::clicked, this, [this] { chkFechadosClick(); });
    connectGuarded(chkAbertos, &QCheckBox::clicked, this, [this] { chkAbertosClick(); });
    connectGuarded(chkInconsistentes, &QCheckBox::clicked, this, [this] { chkInconsistentesClick(); });
    connectGuarded(cmbEmpresa, &lots::KeyLookupComboBox::closeUp, this, [this] { cmbEmpresaCloseUp(); });
    connectGuarded(edtOrdemProducao, &TNumEdit::keyDown, this,
                   [this](int& key, Qt::KeyboardModifiers shift) { edtOrdemProducaoKeyDown(key, shift); });
    connectGuarded(edtOrdemProducao, &TNumEdit::exited, this, [this] { edtOrdemProducaoExit(); });
    btnOrdemProducao->setClickHandler([this] { btnOrdemProducaoClick(); });
    btnProduto->setClickHandler([this] { btnProdutoClick(); });
    // A plain QLineEdit has no signal that tells why the focus left it, so the product check runs
    // from eventFilter(), which can see the reason.
    edtProduto->installEventFilter(this);
}

// Builds a read-only grid over DS_MainTable. Editing goes through the lot screen, which a double
// click opens.
void TF_SeparacaoLotes::buildGrid() {
    grdLoteSeparacao = new QWidget(clientArea());
    grdLoteSeparacao->setObjectName(QStringLiteral("grdLoteSeparacao"));
    auto* layout = new QVBoxLayout(grdLoteSeparacao);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new platform::GridTableView(grdLoteSeparacao);
    grdLoteSeparacaoDBTableView1 = view;
    view->setObjectName(QStringLiteral("grdLoteSeparacaoDBTableView1"));
    layout->addWidget(view);
    view->setEditable(false);
    view->setColumnAutoWidth(true);
    view->setHeaderAlignment(Qt::AlignCenter);
    view->setGridStyle(lots::defaultGridStyle());

    struct Column {
        const char* caption;
        const char* field;
        int width;
        bool visible;
    };
    // The last two columns are hidden and have no caption. The state column must stay in the table
    // even so, because the colouring reads its text from the grid row and not from the dataset.
    const Column columns[] = {
        {"Código Produto", "CODIGO_PRODUTO", 107, true},
        {"Descrição", "DESCRICAO", 178, true},
        {"Número Lote", "NUMERO_LOTE", 122, true},
        {"Peso Limite", "PESO_LIMITE_LOTE", 112, true},
        {"Peso Produzido", "PESO_PRODUZIDO", 94, true},
        {"Total Amostra", "TOTAL_AMOSTRAS", 119, true},
        {"Amostra a Separar", "TOTAL_AMOSTRAS_GERADAS", 129, true},
        {"", "LOTE_COMPLETO", 64, false},
        {"", "situacao", 64, false},
    };
    for (const Column& c : columns) {
        platform::GridColumn column;
        column.fieldName = QString::fromUtf8(c.field);
        column.name = QStringLiteral("grdLoteSeparacaoDBTableView1") + column.fieldName;
        column.caption = QString::fromUtf8(c.caption);
        column.width = c.width;
        column.visible = c.visible;
        column.readOnly = true;
        if (column.fieldName == QLatin1String("situacao"))
            column.name = QStringLiteral("grdLoteSeparacaoDBTableView1Situacao");
        // The index returned by the view is remembered for the draw handler, so columns can be
        // reordered in the table above without touching the colouring.
        const int index = view->addColumn(column);
        if (column.fieldName == QLatin1String("situacao")) grdLoteSeparacaoDBTableView1Situacao = index;
    }
    view->setDataSource(&DS_MainTable);
    view->setCustomDraw([this](platform::GridTableView& sender, platform::CustomDrawCell& cell) {
        grdLoteSeparacaoDBTableView1CustomDrawCell(sender, cell);
    });
    platform::connectGuarded(view, &platform::GridTableView::dblClick, this,
                             [this] { grdLoteSeparacaoDBTableView1DblClick(); });
}

// ---- window ----

void TF_SeparacaoLotes::FormCreate() {
    TF_EntryGrid5::FormCreate();
}

// The pre-label screen and the two printouts are made when first asked for: the list is
// shown without building windows and reports it may never open.
TF_SeparacaoLotesDetalhe& TF_SeparacaoLotes::detalhe() {
    // Creation and afterConstruction() belong together and happen once; later calls return the
    // same window. After FormDestroy() the pointer is null again, so callers that must not create
    // the window test the pointer instead of calling this.
    if (!F_SeparacaoLotesDetalhe) {
        F_SeparacaoLotesDetalhe = new TF_SeparacaoLotesDetalhe(&DS_Empresa, &DS_MainTable, this);
        F_SeparacaoLotesDetalhe->afterConstruction();
    }
    return *F_SeparacaoLotesDetalhe;
}

// The order matters: the search needs the company and both dates, and the watch needs a filled
// list to compare with. Each show resets the company and the period, while the order, product and
// state boxes keep what they had.
void TF_SeparacaoLotes::FormShow() {
    TF_EntryGrid5::FormShow();
    // Closing first makes each show read the permitted companies again instead of keeping the rows
    // of an earlier one.
    Q_Empresa.close();
    Q_Empresa.open();
    cmbEmpresa->setKeyValue(EmpresaAtual());
    // The box, the list, the lookups and the checks always refer to one company: when the
    // host's current company is not one the user may use, the first permitted one.
    if (cmbEmpresa->keyValue().isNull() && !Q_Empresa.isEmpty()) {
        Q_Empresa.first();
        cmbEmpresa->setKeyValue(Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value());
    }
    // This only informs the user. The steps below still run, and the search then passes a null
    // company.
    if (Q_Empresa.isEmpty())
        platform::Application::instance().messageBox(
            semEmpresaPermitida(), platform::MessageKind::Information, platform::MessageButton::Ok);
    // The date comes from the server and not from the workstation clock, so a wrong local clock
    // does not shift the period. Both ends get the same day, so the first list covers a single
    // day.
    const QDate hoje = DataServidor().date();
    edtPeriodoIni->setDate(hoje);
    edtPeriodoFin->setDate(hoje);
    B_LocalizaClick();
    Alteracoes->start();
}

void TF_SeparacaoLotes::hideEvent(QHideEvent* event) {
    // Closed or hidden by the program; a minimised screen keeps following (it is shown again
    // without its show step).
    if (!event->spontaneous()) Alteracoes->stop();
    TF_EntryGrid5::hideEvent(event);
}

void TF_SeparacaoLotes::FormDestroy() {
    // The watch stops before the lot screen is deleted, because its handler may pass a reread lot
    // to that screen.
    Alteracoes->stop();
    TF_EntryGrid5::FormDestroy();
    delete F_SeparacaoLotesDetalhe;
    F_SeparacaoLotesDetalhe = nullptr;
}

QDate TF_SeparacaoLotes::periodoIni() const {
    return edtPeriodoIni->date();
}

QDate TF_SeparacaoLotes::periodoFin() const {
    return edtPeriodoFin->date();
}

// An empty product box reads "<Todos>" and filters like "0", every product.
QString TF_SeparacaoLotes::produtoFiltro() const {
    const QString codigo = edtProduto->text();
    return codigo.isEmpty() ? QStringLiteral("0") : codigo;
}

// Returns 0 when no company is chosen. The pick list, the order check and the worklist use this
// number, whereas the main search passes a null instead.
qint64 TF_SeparacaoLotes::empresaSelecionada() const {
    const dbaccess::Variant key = cmbEmpresa->keyValue();
    return key.isNull() ? 0 : key.toInt();
}

// ---- the search ----

void TF_SeparacaoLotes::B_LocalizaClick() {
    TF_EntryGrid5::B_LocalizaClick();
    // Slot 1 holds the state letters of the previous search. It is emptied here and filled again
    // from the check boxes below; otherwise the letters of unticked boxes would stay in the
    // condition.
    LimpaClausulaIn(1);
    MainTable.close();
    MainTable.paramByName(QStringLiteral("data_inicial")).setValue(dateOnly(periodoIni()));
    MainTable.paramByName(QStringLiteral("data_final")).setValue(dateOnly(periodoFin()));
    MainTable.paramByName(QStringLiteral("codigo_empresa"))
        .setValue(Q_Empresa.isActive() && !Q_Empresa.isEmpty()
                      ? Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).value()
                      : dbaccess::Variant());
    // The box holds a floating-point value, so it is rounded and not truncated: 1233.9999999
    // becomes 1234, not 1233. An empty choice is sent as 0.
    MainTable.paramByName(QStringLiteral("id_tabela_pcp"))
        .setValue(dbaccess::Variant(std::int64_t(std::llround(edtOrdemProducao->value()))));
    MainTable.paramByName(QStringLiteral("codigo_produto")).setValue(produtoFiltro());
    if (chkFechados->isChecked()) InsereClausulaIn(1, QStringLiteral("F"));
    if (chkAbertos->isChecked()) InsereClausulaIn(1, QStringLiteral("A"));
    if (chkInconsistentes->isChecked()) InsereClausulaIn(1, QStringLiteral("I"));
    // A long period counts its rows and can be cancelled; the filter stays as typed and the
    // list stays closed, for the next search.
    platform::fetchWithProgress(this, [this] { MainTable.open(); });
}

void TF_SeparacaoLotes::chkFechadosClick() {
    B_LocalizaClick();
}

void TF_SeparacaoLotes::chkAbertosClick() {
    B_LocalizaClick();
}

void TF_SeparacaoLotes::chkInconsistentesClick() {
    B_LocalizaClick();
}

void TF_SeparacaoLotes::cmbEmpresaCloseUp() {
    B_LocalizaClick();
}

// ---- production order and product ----

void TF_SeparacaoLotes::btnOrdemProducaoClick() {
    if (F_PesquisaGlobal5 == nullptr)
        throw std::logic_error("The lookup dialog F_PesquisaGlobal5 does not exist");
    // The pick list is limited by the same company and period that edtOrdemProducaoExit() checks
    // against, so what is offered and what is accepted follow the same boxes.
    const QString sql = lots::ordemProducaoPickList(periodoIni(), periodoFin(), empresaSelecionada());
    const dbaccess::Variant chosen = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
    if (chosen.isNull()) return;
    edtOrdemProducao->setValue(chosen.toReal());
    // Setting the value from code does not leave the box, so the exit check is called by hand to
    // verify the order and show its description. A null choice returned earlier and changed
    // nothing.
    edtOrdemProducaoExit();
}

void TF_SeparacaoLotes::edtOrdemProducaoKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_F3) btnOrdemProducaoClick();
}

// Checks the typed order and shows its description; it does not search, so the list changes at the
// next search. An order outside the selected company or period counts as not found, even if it
// exists elsewhere.
void TF_SeparacaoLotes::edtOrdemProducaoExit() {
    const auto ordem = std::int64_t(std::llround(edtOrdemProducao->value()));
    if (ordem == 0) {
        lblOrdemProducao->setText(Todos());
        return;
    }
    const dbaccess::Variant descricao =
        BuscaCampo(lots::checkOrdemTable(), lots::checkOrdemField(), lots::checkOrdemKey(),
                   lots::checkOrdemCondition(empresaSelecionada(), periodoIni(), periodoFin()), ordem);
    if (descricao.isNull()) {
        platform::Application::instance().messageBox(ordemNaoCadastrada(), platform::MessageKind::Information,
                                                     platform::MessageButton::Ok);
        // The label and the box go back to the neutral state before the abort, because nothing
        // after the abort runs. The line below this block relies on that: it uses the description
        // as not null.
        lblOrdemProducao->setText(Todos());
        edtOrdemProducao->setValue(0);
        platform::abortSilently();
    }
    lblOrdemProducao->setText(descricao.toText());
}

void TF_SeparacaoLotes::btnProdutoClick() {
    if (F_PesquisaGlobal5 == nullptr)
        throw std::logic_error("The lookup dialog F_PesquisaGlobal5 does not exist");
    // The chosen order is passed on to the product pick list, so the order should be settled
    // before the product is looked up.
    const QString sql = lots::produtoPickList(std::llround(edtOrdemProducao->value()));
    const dbaccess::Variant chosen = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch, QString());
    if (chosen.isNull()) return;
    edtProduto->setText(chosen.toText());
    edtProdutoExit();
}

// Works like the order check, but on text: both "0" and an empty box mean every product and skip
// the lookup. An unknown code is reported, put back to "0" and ends the running action.
void TF_SeparacaoLotes::edtProdutoExit() {
    const QString codigo = edtProduto->text();
    if (codigo == QLatin1String("0") || codigo.isEmpty()) {
        lblProduto->setText(Todos());
        return;
    }
    const dbaccess::Variant descricao = BuscaCampo(lots::checkProdutoTable(), lots::checkProdutoField(),
                                                   lots::checkProdutoKey(), QString(), codigo);
    if (descricao.isNull()) {
        platform::Application::instance().messageBox(
            produtoNaoCadastrado(), platform::MessageKind::Information, platform::MessageButton::Ok);
        lblProduto->setText(Todos());
        edtProduto->setText(QStringLiteral("0"));
        platform::abortSilently();
    }
    lblProduto->setText(descricao.toText());
}

bool TF_SeparacaoLotes::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the box for another control of the screen runs its check; the window losing
    // the focus (a dialog opening, a menu popping up) does not.
    if (watched == edtProduto && event->type() == QEvent::FocusOut) {
        // The cast is valid because the event type was tested just above. The check runs inside
        // guard() because an exception must not travel through Qt's event dispatch.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            platform::Application::instance().guard([this] { edtProdutoExit(); });
    }
    // The event is passed on in every case, so the box still handles its own loss of focus.
    return TF_EntryGrid5::eventFilter(watched, event);
}

// ---- the list ----

void TF_SeparacaoLotes::MainTableAfterOpen(dbaccess::Query& dataSet) {
    TF_EntryGrid5::MainTableAfterOpen(dataSet);
    // A missing field is skipped, so the formatting does not depend on both columns being in the
    // result.
    for (const char* name : {"PESO_PRODUZIDO", "PESO_LIMITE_LOTE"}) {
        if (dbaccess::Field* field = dataSet.findField(QString::fromLatin1(name)))
            field->displayFormat = DisplayFormatPeso();
    }
    // Sets the button state explicitly for the new result, including an empty one, where there is
    // no row to scroll to.
    MainTableAfterScroll(dataSet);
}

// Allows the pending-samples button only on a lot in state I. The tests run in this order so that
// the field is read only when there is a row; a closed or empty list disables the button.
void TF_SeparacaoLotes::MainTableAfterScroll(dbaccess::Query& dataSet) {
    const bool inconsistente =
        dataSet.isActive() && !dataSet.isEmpty() &&
        dataSet.fieldByName(QStringLiteral("SITUACAO")).asString() == QLatin1String("I");
    btnPendencias->setEnabled(inconsistente);
}

void TF_SeparacaoLotes::MainTableBeforePost(dbaccess::Query& dataSet) {
    lots::applyWeightLimitRule(dataSet);
}

// Called while cells are painted, so it reads the state from the grid row being drawn and never
// moves the dataset. Numbers are in blue-green-red order: 16711680 is hex FF0000, which is blue,
// and 255 is red. A state other than A or F, even an empty one, is drawn red.
void TF_SeparacaoLotes::grdLoteSeparacaoDBTableView1CustomDrawCell(platform::GridTableView& sender,
                                                                   platform::CustomDrawCell& cell) {
    // Selection wins over state: the early return keeps white text on the dark background, where
    // black or blue would be hard to read.
    if (cell.selected) {
        cell.textColor = Qt::white;
        cell.background = platform::colorFromBgr(6956042);
        return;
    }
    const QString situacao = sender.displayText(cell.row, grdLoteSeparacaoDBTableView1Situacao);
    if (situacao == QLatin1String("A"))
        cell.textColor = platform::colorFromBgr(16711680);
    else if (situacao == QLatin1String("F"))
        cell.textColor = Qt::black;
    else
        cell.textColor = platform::colorFromBgr(255);
}

// ---- other workstations' changes ----

void TF_SeparacaoLotes::lotesAlterados(const std::set<std::int64_t>& lotes) {
    // A cancelled search leaves the list closed, and then there are no rows to bring up to date.
    if (!MainTable.isActive()) return;
    const int key = MainTable.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).index();
    std::vector<std::int64_t> listados;
    // Collects the changed lots that are in the list and stops once all are found. With changes to
    // lots 5 and 9 and rows 3, 5, 7, 9, 11, the walk ends after the fourth row. Lots outside the
    // list are ignored, so one that newly fits the filter appears only at the next search. The ids
    // are gathered first because refreshing alters the rows being walked.
    for (int row = 0; row < MainTable.viewRowCount() && listados.size() < lotes.size(); ++row) {
        const dbaccess::Variant id = MainTable.viewValue(row, key);
        if (!id.isNull() && lotes.count(std::int64_t(id.toReal())))
            listados.push_back(std::int64_t(id.toReal()));
    }
    // Remembers which lot the lot screen is showing, and stays null while that screen is hidden or
    // not yet created, so the loop below can use the pointer without testing it again.
    const dbaccess::Variant aberto =
        F_SeparacaoLotesDetalhe && F_SeparacaoLotesDetalhe->isVisible()
            ? MainTable.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).oldValue()
            : dbaccess::Variant();
    for (const std::int64_t id : listados) {
        Q_Lote.close();
        Q_Lote.paramByName(QStringLiteral("id_lote_separacao")).setValue(dbaccess::Variant(id));
        Q_Lote.open();
        MainTable.refreshRows(QStringLiteral("ID_LOTE_SEPARACAO"), Q_Lote);
        // The lot screen reads from Q_Lote, so this must come before the next turn of the loop
        // closes the query and opens it for another lot.
        if (!aberto.isNull() && std::int64_t(aberto.toReal()) == id)
            F_SeparacaoLotesDetalhe->loteAlterado(Q_Lote);
    }
    Q_Lote.close();
    // The current lot may have changed state without any scrolling, so the button state is worked
    // out again.
    if (!listados.empty()) MainTableAfterScroll(MainTable);
}

// ---- opening a lot ----

void TF_SeparacaoLotes::grdLoteSeparacaoDBTableView1DblClick() {
    if (MainTable.isActive() && !MainTable.isEmpty()) B_AlteraClick();
}

// Opens the current lot and then searches again, since the edit may have changed its state or
// weights. The empty test protects the field access below.
void TF_SeparacaoLotes::B_AlteraClick() {
    TF_EntryGrid5::B_AlteraClick();
    if (!MainTable.isActive() || MainTable.isEmpty()) return;
    // The key is copied before the new search closes the table, because the current row is lost
    // with it.
    const dbaccess::Variant lote = MainTable.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).value();
    detalhe().AlteraRegistro(MainTable);
    B_LocalizaClick();
    // A refresh the user cancelled leaves the list closed, with nothing to go back to.
    if (!MainTable.isActive()) return;
    // The lot may have dropped out of the list, for example when its new state is not ticked; the
    // first row is then taken.
    if (!MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {lote})) MainTable.first();
}

// ---- pending samples and printing ----

void TF_SeparacaoLotes::btnPendenciasClick() {
    if (!MainTable.isActive() || MainTable.isEmpty()) return;
    // The report object is kept between printouts, but its data is opened anew each time with the
    // current lot and filters.
    if (!Pendencias) Pendencias = std::make_unique<lots::PendingSamplesReport>();
    Pendencias->open(MainTable.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).value(), produtoFiltro(),
                     dbaccess::Variant(std::int64_t(std::llround(edtOrdemProducao->value()))));
    lots::previewPendingSamples(Pendencias->ppRelatorio, this);
}

// Every inconsistent lot of the company and period, whatever lot is current and whichever
// states the list shows.
void TF_SeparacaoLotes::abreRoteiro() {
    // Uses the same boxes as the list except the state check boxes. It reads them at the moment of
    // the call, so a period changed without a new search already counts here.
    lots::WorklistFilter filter;
    filter.codigoEmpresa = empresaSelecionada();
    filter.dataInicial = periodoIni();
    filter.dataFinal = periodoFin();
    filter.idTabelaPcp = std::int64_t(std::llround(edtOrdemProducao->value()));
    filter.codigoProduto = produtoFiltro();
    if (!Roteiro) Roteiro = std::make_unique<lots::ColdRoomWorklist>();
    Roteiro->open(filter);
}

void TF_SeparacaoLotes::btnRoteiroClick() {
    // A cancelled fetch ends here, without a preview. After a successful one Roteiro is set,
    // because abreRoteiro() creates it before opening it.
    if (!platform::fetchWithProgress(this, [this] { abreRoteiro(); })) return;
    lots::previewPendingSamples(Roteiro->ppRoteiro, this);
}

void TF_SeparacaoLotes::B_PrintClick() {
    // The base print step works on the view held in cxGridTV, so it must be set before the base is
    // called.
    cxGridTV = grdLoteSeparacaoDBTableView1;
    TF_EntryGrid5::B_PrintClick();
}
