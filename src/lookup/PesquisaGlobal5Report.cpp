/*
 * Runs a modal lookup over a SELECT supplied by the caller and returns the confirmed row's values,
 * or one column of several marked rows, as a list of strings. The caller fills parametrosPesquisa
 * and then calls Open, which opens the statement once to learn its fields, fits the fixed set of
 * grid columns to them and shows the dialog. From then on each search rewrites the statement from
 * those same parameters, so they must stay filled until the result has been read. OK keeps them
 * for resultado, while any other way of closing clears them. Marks for multiple selection live in
 * the query's own rows and are lost with each new search.
 */
#include "lookup/PesquisaGlobal5Report.h"

#include "lookup/LookupParts.h"
#include "lookup/MarkerLines.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WaitCursor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <stdexcept>

TF_PesquisaGlobal5Report* F_PesquisaGlobal5Report = nullptr;

namespace {

// Upper case is required: the name is looked for in the upper-cased statement and compared with
// upper-cased field names.
QString campoAtivoDerivado() {
    return QStringLiteral("ATIVO");
}
// The field that holds a row's mark in multiple selection: 1 is marked, and resultado treats every
// other value as not marked.
QString nomeCampoSel() {
    return QStringLiteral("SEL");
}
QString mensagemSituacao() {
    return QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !");
}

// The grid's normal and dimmed text, and the selected row's colours.
constexpr QColor textoAtivo = QColorConstants::Black;
constexpr QColor textoInativo = QColorConstants::Red;
constexpr QColor fundoSelecionado(10, 36, 106);
constexpr QColor textoSelecionado = QColorConstants::White;

int inteiro(const dbaccess::Variant& value) {
    return int(value.toInt());
}

QFrame* panel(QWidget* parent, const QString& name) {
    auto* frame = new QFrame(parent);
    frame->setObjectName(name);
    return frame;
}

} // namespace

TF_PesquisaGlobal5Report::TF_PesquisaGlobal5Report(QWidget* parent)
    : QWidget(parent), Query(QStringLiteral("Data_Base")) {
    setObjectName(QStringLiteral("F_PesquisaGlobal5Report"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                   Qt::WindowMaximizeButtonHint);
    // Closing this dialog as the last visible window must not end the application, which is Qt's
    // default for top-level windows.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QStringLiteral("Pesquisa "));
    resize(526, 380);

    // Marks are kept in the cache only: the update statements are comments.
    UpdateSql1.modifySql = {QStringLiteral("/* marcas da seleção ficam no cache */")};
    UpdateSql1.insertSql = UpdateSql1.modifySql;
    UpdateSql1.deleteSql = UpdateSql1.modifySql;
    Query.setCachedUpdates(true);
    Query.setUpdateObject(&UpdateSql1);
    DataSource1.setObjectName(QStringLiteral("DataSource1"));
    DataSource1.setDataSet(&Query);

    // The order matters: bindHandlers dereferences widgets that buildForm creates, and the
    // accessible names need the finished set of child widgets.
    buildForm();
    bindHandlers();
    platform::assignAccessibleNames(*this);
    FormCreate();
}

// Qt would delete the child widgets in the base class destructor, which runs after the members
// Query and DataSource1 are gone. Deleting the grid here keeps it from outliving the data it is
// bound to.
TF_PesquisaGlobal5Report::~TF_PesquisaGlobal5Report() {
    // The grid lets go of the data source before the query and its source go.
    delete cxGrid1;
    cxGrid1 = nullptr;
    cxGrid1DBTableView1 = nullptr;
}

void TF_PesquisaGlobal5Report::buildForm() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    const lookup::ToolBar tools = lookup::createToolBar(this, true);
    tools.layout->setContentsMargins(2, 4, 2, 4);
    tools.layout->setSpacing(0);
    tools.divider->setFixedSize(8, 26);
    ToolBar1 = tools.bar;
    B_OK = tools.ok;
    B_Cancela = tools.cancel;
    ToolButton1 = tools.divider;
    B_Localiza = tools.locate;
    B_Tabela = tools.table;
    layout->addWidget(ToolBar1);

    Panel1 = panel(this, QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setFixedHeight(57);
    auto* search = new QGridLayout(Panel1);
    search->setContentsMargins(4, 2, 4, 2);
    search->setHorizontalSpacing(4);
    search->setVerticalSpacing(0);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    // The order is part of the interface: DefaultOperator is a 1-based position in this list, so 1
    // is "Iniciado" and 4 is "=". The texts themselves are handed to the search as operators, so
    // renaming an entry changes more than its caption.
    ComboBox2->addItems({QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                         QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"),
                         QStringLiteral(">="), QStringLiteral("<>")});
    Word_Search = new QLineEdit(Panel1);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    lookup::nameSearchBoxes(Word_Search, ComboBox1, ComboBox2);
    search->addWidget(ComboBox1, 0, 0);
    search->addWidget(ComboBox2, 0, 1);
    search->addWidget(Word_Search, 0, 2);

    pnlAtivo = panel(Panel1, QStringLiteral("pnlAtivo"));
    auto* ativo = new QHBoxLayout(pnlAtivo);
    ativo->setContentsMargins(0, 0, 0, 0);
    chkAtivos = new QCheckBox(QStringLiteral("Ativos"), pnlAtivo);
    chkAtivos->setObjectName(QStringLiteral("chkAtivos"));
    chkAtivos->setChecked(true);
    chkInativos = new QCheckBox(QStringLiteral("Inativos"), pnlAtivo);
    chkInativos->setObjectName(QStringLiteral("chkInativos"));
    ativo->addWidget(chkAtivos);
    ativo->addWidget(chkInativos);
    ativo->addStretch();
    search->addWidget(pnlAtivo, 1, 0, 1, 3);

    auto* caseBox = new QWidget(Panel1);
    caseBox->setObjectName(QStringLiteral("GroupCase"));
    auto* cases = new QVBoxLayout(caseBox);
    cases->setContentsMargins(0, 0, 0, 0);
    cases->setSpacing(0);
    cases_ = lookup::createCaseButtons(caseBox);
    RadioMaiuscula = cases_.upper;
    RadioMinuscula = cases_.lower;
    RadioIdentico = cases_.exact;
    for (QRadioButton* r : {RadioMaiuscula, RadioMinuscula, RadioIdentico})
        cases->addWidget(r);
    search->addWidget(caseBox, 0, 3, 2, 1);
    search->setColumnStretch(2, 1);
    layout->addWidget(Panel1);

    buildGrid();
    layout->addWidget(cxGrid1, 1);

    pnlMultiplasSelecao = panel(this, QStringLiteral("pnlMultiplasSelecao"));
    auto* marks = new QHBoxLayout(pnlMultiplasSelecao);
    marks->setContentsMargins(2, 2, 2, 2);
    marks->setSpacing(2);
    // Holds the address of the form's pointer, so that the loop below can create each button and
    // store it in its own member.
    struct MarkButton {
        platform::SpeedButton** button;
        const char* name;
        const char* hint;
        QStyle::StandardPixmap icon;
    };
    const MarkButton buttons[] = {
        {&b_SelecionarTodos, "b_SelecionarTodos", "Selecionar Todos", QStyle::SP_DialogApplyButton},
        {&b_DesmarcarTodos, "b_DesmarcarTodos", "Desmarcar Todos", QStyle::SP_DialogDiscardButton},
        {&b_InverterSelecao, "b_InverterSelecao", "Inverter Seleção", QStyle::SP_BrowserReload},
    };
    for (const MarkButton& m : buttons) {
        // The hints are read as UTF-8 because "Seleção" has accented letters; the object names are
        // plain ASCII.
        auto* button = new platform::SpeedButton(pnlMultiplasSelecao, QString::fromLatin1(m.name), QString(),
                                                 QString::fromUtf8(m.hint));
        button->setIcon(style()->standardIcon(m.icon));
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setFixedSize(26, 26);
        *m.button = button;
        marks->addWidget(button);
    }
    marks->addStretch();
    layout->addWidget(pnlMultiplasSelecao);

    const lookup::Menus menus = lookup::createMenus(this, QStringLiteral("&Localizar"),
                                                    QStringLiteral("Localizar1"), QStringLiteral("Localizar"));
    PopupMenu1 = menus.main;
    Pesquisar1 = menus.search;
    OK1 = menus.ok;
    Cancela1 = menus.cancel;
    PopupMenu2 = menus.panel;
    Localizar1 = menus.find;
    PopupMenu1->attachTo(this);
    PopupMenu2->attachTo(Word_Search);

    Word_Search->setFocus();
}

void TF_PesquisaGlobal5Report::buildGrid() {
    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto* gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto* view = new platform::GridTableView(cxGrid1);
    cxGrid1DBTableView1 = view;
    view->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
    gridLayout->addWidget(view);

    // Columns are addressed by index everywhere else, so they must be added in this order: the
    // check box, the data columns, then the hidden column with the active flag.
    platform::GridColumn selecao;
    selecao.name = QStringLiteral("grdColunSelecionado");
    selecao.checkBox = true;
    // These match the numbers marcaTodos writes and the value 1 that resultado looks for, so a
    // tick made by hand and one made by a button count alike.
    selecao.checkedValue = QStringLiteral("1");
    selecao.uncheckedValue = QStringLiteral("0");
    selecao.width = 41;
    view->addColumn(selecao);
    for (int c = primeiraColunaDados; c <= ultimaColunaDados; ++c) {
        platform::GridColumn dados;
        // The name is one ahead of the index: the column at index 1 is called
        // cxGrid1DBTableView1Column2.
        dados.name = QStringLiteral("cxGrid1DBTableView1Column%1").arg(c + 1);
        dados.readOnly = true;
        view->addColumn(dados);
    }
    platform::GridColumn ativo;
    ativo.name = QStringLiteral("grdAtivo");
    ativo.readOnly = true;
    ativo.visible = false;
    view->addColumn(ativo);

    view->setHeaderAlignment(Qt::AlignCenter);
    // The view as a whole must be editable for the check box to accept a click; the data and
    // active columns are read-only one by one.
    view->setEditable(true);
    view->setDataSource(&DataSource1);
}

void TF_PesquisaGlobal5Report::bindHandlers() {
    using platform::connectGuarded;
    B_OK->setClickHandler([this] { B_OKClick(); });
    B_Cancela->setClickHandler([this] { B_CancelaClick(); });
    B_Localiza->setClickHandler([this] { B_LocalizaClick(); });
    b_SelecionarTodos->setClickHandler([this] { b_SelecionarTodosClick(); });
    b_DesmarcarTodos->setClickHandler([this] { b_DesmarcarTodosClick(); });
    b_InverterSelecao->setClickHandler([this] { b_InverterSelecaoClick(); });
    Pesquisar1->setClickHandler([this] { Pesquisar1Click(); });
    OK1->setClickHandler([this] { OK1Click(); });
    Cancela1->setClickHandler([this] { Cancela1Click(); });
    Localizar1->setClickHandler([this] { Localizar1Click(); });
    connectGuarded(Word_Search, &QLineEdit::textChanged, this, [this] { Word_SearchChange(); });
    // The line edit has no signal for a raw key press, so Enter is picked up in eventFilter.
    Word_Search->installEventFilter(this);
    // Only a user's click searches; ticking a box from code does not.
    connectGuarded(chkAtivos, &QCheckBox::clicked, this, [this] { chkAtivosClick(); });
    connectGuarded(chkInativos, &QCheckBox::clicked, this, [this] { chkInativosClick(); });
    connectGuarded(cxGrid1DBTableView1, &platform::GridTableView::dblClick, this,
                   [this] { cxGrid1DBTableView1DblClick(); });
    cxGrid1DBTableView1->setCustomDraw([this](platform::GridTableView&, platform::CustomDrawCell& cell) {
        cxGrid1DBTableView1CustomDrawCell(cell);
    });
}

// --- The call -----------------------------------------------------------------------

TPredicado TF_PesquisaGlobal5Report::Predicado(const QString& operador, const QString& valor) {
    // The parameter name must be the one B_LocalizaClick binds, otherwise the condition would
    // refer to a parameter without a value.
    return lookup::searchPredicate(operador, valor, QString::fromLatin1(ParametroValor));
}

void TF_PesquisaGlobal5Report::LimpaParametros() {
    parametrosPesquisa = TParametrosPesquisa();
}

// Writes the statement without any condition. Because the caller's SELECT becomes the inline view
// T, later conditions can use its result column names, aliases included; in return it has to be
// valid as a subquery, so it may not end in a semicolon. The two marker lines reserve the places
// for a condition and an ordering.
void TF_PesquisaGlobal5Report::escreveSql() {
    Query.close();
    Query.setSql({QStringLiteral("SELECT T.*  FROM ("), parametrosPesquisa.Sql, QStringLiteral(") T "),
                  lookup::whereMarker(), lookup::orderByMarker()});
}

void TF_PesquisaGlobal5Report::MontaSql() {
    escreveSql();
    Query.open();
}

// Returns nothing on cancel or on any exception, including an error in the statement, which is met
// before the dialog appears. An empty list is a different answer: OK in multiple selection with no
// row marked. The parameters are cleared on every path, so the caller has to fill them again
// before each call.
std::optional<QStringList> TF_PesquisaGlobal5Report::Open() {
    std::optional<QStringList> result;
    try {
        TParametrosPesquisa& p = parametrosPesquisa;
        const bool multipla = p.utilizaMultiplasSelecao;
        pnlMultiplasSelecao->setVisible(multipla);

        // A plain text search: ATIVO anywhere in the statement, in any letter case, turns the
        // active filter on when the caller named no field. The statement then has to return a
        // column of that name, since the search condition refers to it.
        if (p.nomeCampoAtivo.isEmpty() && p.Sql.toUpper().contains(campoAtivoDerivado()))
            p.nomeCampoAtivo = campoAtivoDerivado();
        const bool comAtivo = !p.nomeCampoAtivo.isEmpty();
        pnlAtivo->setVisible(comAtivo);
        platform::GridColumn ativo = cxGrid1DBTableView1->column(grdAtivo);
        ativo.fieldName = comAtivo ? p.nomeCampoAtivo : QString();
        ativo.visible = false;
        cxGrid1DBTableView1->setColumn(grdAtivo, ativo);
        if (comAtivo) {
            // Hiding the boxes does not switch the filter off. The panel still counts as shown and
            // FormShow ticks only "Ativos", so with hidden boxes the user gets active rows only.
            chkAtivos->setVisible(!p.EscondeCheckAtivoInativo);
            chkInativos->setVisible(!p.EscondeCheckAtivoInativo);
        }

        // The query has to be open before configuraColunas, which reads the field names from it.
        MontaSql();

        B_Localiza->setVisible(true);
        Panel1->setVisible(true);
        Pesquisar1->setEnabled(true);

        configuraColunas();

        // The positions are 1-based and count the list as configuraColunas leaves it, without the
        // mark and active fields. With SEL, CODIGO, NOME, ATIVO in multiple selection,
        // DefaultField 2 gives index 1, which is NOME. A value of 0 gives -1 and leaves nothing
        // selected.
        ComboBox1->setCurrentIndex(inteiro(p.DefaultField) - 1);
        ComboBox2->setCurrentIndex(inteiro(p.DefaultOperator) - 1);

        modalResult_ = mrNone;
        const int modal = platform::Application::instance().showModal(*this);
        if (modal == mrOk) {
            // Must come before LimpaParametros, because resultado still reads the selection mode
            // and ResultField.
            result = resultado();
            LimpaParametros();
        }
    } catch (...) {
        // The call ends quietly: the caller sees no list, never part of one.
        result.reset();
        LimpaParametros();
    }
    // Closed only now, since resultado reads from the open query; the marks go with it.
    Query.close();
    return result;
}

// Binds the fields to the fixed grid columns by position, hides the columns left over and refills
// the list of searchable fields. Both modes share the same columns; only the offset differs.
void TF_PesquisaGlobal5Report::configuraColunas() {
    const TParametrosPesquisa& p = parametrosPesquisa;
    const bool multipla = p.utilizaMultiplasSelecao;
    platform::GridTableView& view = *cxGrid1DBTableView1;
    const int campos = Query.fieldCount();
    // With multiple selection field i goes to column i, otherwise to column i + 1.
    const int limite = multipla ? grdAtivo + 1 : grdAtivo;
    // Keeps the indexing below in range: in either mode the last permitted field lands in column
    // grdAtivo. The exception ends in Open, so the caller gets no result and the dialog is not
    // shown.
    if (campos > limite)
        throw std::runtime_error("The lookup statement has " + std::to_string(campos) +
                                 " columns; the grid holds at most " + std::to_string(limite));

    std::vector<platform::GridColumn> columns;
    for (int c = 0; c < view.columnCount(); ++c) {
        platform::GridColumn column = view.column(c);
        // Bindings of an earlier lookup are dropped, except the active column's, which Open has
        // just set.
        if (c != grdAtivo) column.fieldName.clear();
        columns.push_back(column);
    }

    ComboBox1->clear();
    int posAtivo = -1;
    int posSel = -1;
    campoSel_.clear();
    for (int i = 0; i < campos; ++i) {
        const QString nome = Query.field(i).name();
        ComboBox1->addItem(nome);
        // Only the field's name is upper-cased here, so a nomeCampoAtivo given by the caller
        // matches only if it is in upper case.
        if (nome.toUpper() == p.nomeCampoAtivo) posAtivo = i;
        if (multipla) {
            // Field 0 falls on the check box column, so SEL has to come first in the select list.
            // The name is kept as the query spells it for the later lookups by name.
            if (nome.toUpper() == nomeCampoSel()) {
                posSel = i;
                campoSel_ = nome;
            }
            columns[std::size_t(i)].fieldName = nome;
        } else {
            // Field 0 goes to column 1, which leaves the check box column without a field.
            columns[std::size_t(i) + 1].fieldName = nome;
        }
    }
    if (posAtivo >= 0) {
        ComboBox1->removeItem(posAtivo);
        // Removing an entry moves the later ones up by one: with the active field at 0 and SEL at
        // 1, SEL is now at 0.
        if (posSel > posAtivo) --posSel;
    }

    // One more than the index of the last visible column. For CODIGO, NOME, ATIVO in single
    // selection two entries remain, n is 3 and columns 1 and 2 show. For SEL, CODIGO, NOME, ATIVO
    // in multiple selection three remain and n is again 3. The count goes by position, so it
    // relies on the active field being the last one.
    const int n = ComboBox1->count() + (multipla ? 0 : 1);
    for (int c = primeiraColunaDados; c <= ultimaColunaDados; ++c)
        columns[std::size_t(c)].visible = c <= n - 1;
    columns[grdAtivo].visible = false;
    columns[grdColunSelecionado].visible = multipla;
    // A blank caption: the selection column has no title.
    columns[grdColunSelecionado].caption = multipla ? QStringLiteral(" ") : QString();
    columns[grdColunSelecionado].spokenCaption = multipla ? QStringLiteral("Selecionado") : QString();
    for (int c = 0; c < int(columns.size()); ++c)
        view.setColumn(c, columns[std::size_t(c)]);

    // Few columns are stretched over the grid's width; more than three are sized to their contents
    // instead. In multiple selection SEL is still in the list and counts as one of the three.
    const bool preenche = ComboBox1->count() <= 3;
    view.setColumnAutoWidth(preenche);
    if (!preenche) {
        QTableView& table = *view.table();
        for (int c = primeiraColunaDados; c <= ultimaColunaDados; ++c) {
            if (columns[std::size_t(c)].visible) table.resizeColumnToContents(c);
        }
        table.setColumnWidth(primeiraColunaDados, std::max(50, table.columnWidth(primeiraColunaDados)));
        table.setColumnWidth(grdColunSelecionado, 41);
    }

    // Removed last because the two counts above include it; from here on the user cannot search by
    // the mark.
    if (posSel >= 0) ComboBox1->removeItem(posSel);
}

// Gives two kinds of list. In single selection, or when the list has exactly one row, it holds
// every field of the current row, marked or not. Otherwise it holds the ResultField value of each
// marked row, in list order, and is empty when none is marked.
QStringList TF_PesquisaGlobal5Report::resultado() {
    // Without a current row (an empty list, or a query left closed by a failed search)
    // there is nothing the user could have confirmed.
    if (!Query.isActive()) throw std::runtime_error("The lookup's list is closed");
    QStringList valores;
    const bool multipla = parametrosPesquisa.utilizaMultiplasSelecao;
    if (!multipla || Query.recordCount() == 1) {
        if (Query.isEmpty()) throw std::runtime_error("The lookup's list has no current row");
        for (const auto& field : Query.fields())
            valores << field->asString();
        return valores;
    }
    // Counted from 0 here, unlike DefaultField: with SEL, CODIGO, NOME the value 1 reads CODIGO.
    // SEL counts as a field.
    const int campo = inteiro(parametrosPesquisa.ResultField);
    if (campo < 0 || campo >= Query.fieldCount())
        throw std::runtime_error("ResultField " + std::to_string(campo) + " is not a column of the lookup");
    // The reference is taken once and reads whichever row is current, so it follows the loop.
    dbaccess::Field& sel = Query.fieldByName(campoSel_.isEmpty() ? nomeCampoSel() : campoSel_);
    for (Query.first(); !Query.eof(); Query.next()) {
        if (sel.value().toInt() == 1) valores << Query.field(campo).asString();
    }
    return valores;
}

// --- Showing and closing -------------------------------------------------------------

void TF_PesquisaGlobal5Report::FormCreate() {
    LimpaParametros();
}

void TF_PesquisaGlobal5Report::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and must not start a new search.
    if (event->spontaneous()) return;
    // Centred on the first show only; later calls keep the place the user moved it to.
    if (!centrado_) {
        centrado_ = true;
        if (const QScreen* screen = this->screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(screen->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // The first search may close the dialog at once (a single match): it runs once the
    // window is fully shown, from the modal loop, never inside the show itself.
    const int call = ++showCount_;
    QTimer::singleShot(0, this, [this, call] {
        // Drops a timer that outlived its own show: if the dialog was closed and shown again
        // first, call is 1 while showCount_ is already 2, and only the second timer may search.
        if (call != showCount_ || isHidden()) return;
        platform::Application::instance().guard([this] { FormShow(); });
    });
}

// The check boxes are reset before the search because the search reads them. Text left from an
// earlier call is used for this first search, and it is selected so that typing replaces it.
void TF_PesquisaGlobal5Report::FormShow() {
    activateWindow();
    Word_Search->setFocus();
    Word_Search->selectAll();
    chkAtivos->setChecked(true);
    chkInativos->setChecked(false);
    B_LocalizaClick();
}

// Reads modalResult_, so both closing paths set that first. On OK the parameters survive until
// Open has built the result.
void TF_PesquisaGlobal5Report::FormCloseQuery() {
    if (modalResult_ != mrOk) LimpaParametros();
}

void TF_PesquisaGlobal5Report::closeEvent(QCloseEvent* event) {
    modalResult_ = mrNone;
    FormCloseQuery();
    event->accept();
}

void TF_PesquisaGlobal5Report::fecha(int modalResult) {
    modalResult_ = modalResult;
    FormCloseQuery();
    platform::Application::setModalResult(*this, modalResult);
}

void TF_PesquisaGlobal5Report::B_OKClick() {
    fecha(mrOk);
}

void TF_PesquisaGlobal5Report::B_CancelaClick() {
    fecha(mrCancel);
}

// Goes through the button, so the menu entry and the button share one path.
void TF_PesquisaGlobal5Report::OK1Click() {
    B_OK->performClick();
}

void TF_PesquisaGlobal5Report::Cancela1Click() {
    B_Cancela->performClick();
}

// --- The search ---------------------------------------------------------------------

void TF_PesquisaGlobal5Report::B_LocalizaClick() {
    // Runs one search from the text, field, operator, letter case and active filter on the form.
    // FormShow and the check boxes call it directly, so it also runs while the text is empty and
    // the button is disabled.
    auto& app = platform::Application::instance();
    // isHidden reports what Open decided for the panel itself and does not depend on whether the
    // window is on screen.
    const bool comAtivo = !pnlAtivo->isHidden();
    if (comAtivo && !chkAtivos->isChecked() && !chkInativos->isChecked()) {
        app.messageBox(mensagemSituacao(), platform::MessageKind::Information, platform::MessageButton::Ok);
        return;
    }
    {
        // The block ends the hourglass before the code below may close the dialog.
        platform::WaitCursor wait;
        // A fresh statement each time: the condition replaces any earlier one and the
        // marks of the earlier list are gone.
        escreveSql();
        lookup::SearchCondition condition =
            lookup::searchCondition(Query.sql(), ComboBox1->currentText(), ComboBox2->currentText(),
                                    Word_Search->text(), cases_.chosen(), QString::fromLatin1(ParametroValor));
        QStringList& sql = condition.lines;
        if (comAtivo) {
            // The filter lines start with AND, so they need the WHERE condition already in the
            // lines and have to follow it directly. With both boxes ticked only an empty line is
            // added and rows of either kind are listed.
            const QString coluna = lookup::quotedIdentifier(parametrosPesquisa.nomeCampoAtivo);
            if (chkAtivos->isChecked() && !chkInativos->isChecked())
                sql.append(QStringLiteral("AND ") + coluna + QStringLiteral(" = 1"));
            else if (chkInativos->isChecked() && !chkAtivos->isChecked())
                sql.append(QStringLiteral("AND ") + coluna + QStringLiteral(" = 0"));
            else
                sql.append(QString());
        }
        Query.setSql(sql);
        // Bound after setSql because a new text resets the parameters, and before open, which
        // needs the value.
        Query.paramByName(QString::fromLatin1(ParametroValor)).setValue(condition.value);
        Query.open();
    }

    // A single match is taken at once; two or more leave the first row current.
    if (Query.isEmpty()) return;
    Query.first();
    int linhas = 0;
    while (!Query.eof()) {
        // Stops at the second row instead of counting them all, so a long list is not read to its
        // end. With one row linhas stays at 1, the loop runs out and OK is clicked; with two or
        // more it returns here.
        if (++linhas == 2) {
            Query.first();
            return;
        }
        Query.next();
    }
    // This holds for every search, so ticking a check box that leaves a single row also confirms
    // it and closes the dialog.
    B_OK->performClick();
}

void TF_PesquisaGlobal5Report::Word_SearchChange() {
    B_Localiza->setEnabled(!Word_Search->text().isEmpty());
}

void TF_PesquisaGlobal5Report::Word_SearchKeyDown(QKeyEvent& event) {
    if (lookup::isEnter(event)) B_Localiza->performClick();
}

bool TF_PesquisaGlobal5Report::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Word_Search && event->type() == QEvent::KeyPress) {
        auto& key = *static_cast<QKeyEvent*>(event);
        // The key is not consumed: the base class lets the event go on to the line edit. The
        // handler runs under guard because Qt does not support exceptions thrown through its event
        // delivery.
        platform::Application::instance().guard([&] { Word_SearchKeyDown(key); });
    }
    return QWidget::eventFilter(watched, event);
}

void TF_PesquisaGlobal5Report::Localizar1Click() {
    B_Localiza->performClick();
    cxGrid1DBTableView1->table()->setFocus();
}

void TF_PesquisaGlobal5Report::Pesquisar1Click() {
    B_Localiza->performClick();
}

void TF_PesquisaGlobal5Report::chkAtivosClick() {
    B_LocalizaClick();
}

void TF_PesquisaGlobal5Report::chkInativosClick() {
    B_LocalizaClick();
}

// --- The grid -----------------------------------------------------------------------

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1DblClick() {
    if (!Query.isActive() || Query.isEmpty()) return;
    if (parametrosPesquisa.utilizaMultiplasSelecao) {
        // The row under the double click is marked first, so OK returns it together with any rows
        // marked earlier.
        Query.edit();
        Query.fieldByName(campoSel_.isEmpty() ? nomeCampoSel() : campoSel_).setValue(1);
        Query.post();
    }
    B_OK->performClick();
}

// Rewrites the mark of each listed row; novo receives the present mark and returns the new one.
// The three buttons differ only in that function.
void TF_PesquisaGlobal5Report::marcaTodos(const std::function<bool(bool marcado)>& novo) {
    if (!Query.isActive() || Query.isEmpty()) return;
    dbaccess::Field& sel = Query.fieldByName(campoSel_.isEmpty() ? nomeCampoSel() : campoSel_);
    const int atual = Query.recNo();
    {
        // The grid lets go of the rows while they change and reads them again once after.
        struct Desliga {
            TF_PesquisaGlobal5Report& form;
            explicit Desliga(TF_PesquisaGlobal5Report& f) : form(f) { form.DataSource1.setDataSet(nullptr); }
            // As a destructor it also reconnects the grid when an edit or post throws. The data
            // set must be back before the signal makes the view read it again.
            ~Desliga() {
                form.DataSource1.setDataSet(&form.Query);
                emit form.DataSource1.dataChanged(nullptr);
            }
            Desliga(const Desliga&) = delete;
            Desliga& operator=(const Desliga&) = delete;
        } desliga(*this);
        for (Query.first(); !Query.eof(); Query.next()) {
            Query.edit();
            sel.setValue(novo(sel.value().toInt() == 1) ? 1 : 0);
            Query.post();
        }
    }
    // The loop leaves the cursor past the last row. Going back after the grid is reconnected
    // restores the user's row there too.
    Query.moveTo(atual);
}

void TF_PesquisaGlobal5Report::b_SelecionarTodosClick() {
    marcaTodos([](bool) { return true; });
}

void TF_PesquisaGlobal5Report::b_DesmarcarTodosClick() {
    marcaTodos([](bool) { return false; });
}

void TF_PesquisaGlobal5Report::b_InverterSelecaoClick() {
    marcaTodos([](bool marcado) { return !marcado; });
}

void TF_PesquisaGlobal5Report::cxGrid1DBTableView1CustomDrawCell(platform::CustomDrawCell& cell) {
    if (cell.selected) {
        cell.textColor = textoSelecionado;
        cell.background = fundoSelecionado;
        return;
    }
    // The active flag is read through its hidden column, as displayed text. Without an active
    // field the panel is hidden and every row counts as active; otherwise anything but "1" is
    // drawn in red.
    const bool ativo =
        pnlAtivo->isHidden() || cxGrid1DBTableView1->displayText(cell.row, grdAtivo) == QStringLiteral("1");
    cell.textColor = ativo ? textoAtivo : textoInativo;
}
