/*
 * Shows the recorded changes of one lot, newest first, in a read-only grid, and prints them
 * through a listing made from that grid. The constructor builds the texts, then the grid, and
 * opens the query last, so a failing query leaves as an exception from the constructor. The
 * translation table supplies the captions and also the descriptions of the changes, which reach
 * the statement as parameters; it therefore has to be filled before the grid and the query use it.
 * showLotHistory covers the form's whole life, from creation to release.
 */
#include "lots/HistoricoLote.h"

#include "lots/LotGridStyle.h"
#include "platform/db/DatabaseError.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "framework/Listagem.h"

#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>
#include <stdexcept>

namespace {

// Three decimals as the screens show weights, and the digits beyond them a change had: a
// limit saved as 1234,5004 over 1234,500 reads so, not as the same number twice.
QString pesoFormat() {
    // Zeros are fixed places and hashes optional ones: 12.5 shows three decimals, 12.5004 shows
    // four, and nothing past the sixth is shown.
    return QStringLiteral("##,###,##0.000###");
}

struct ColumnSpec {
    // A column of the result of historicoSql; DESCRICAO is the alias of its case expression. The
    // statement also selects id_historico, which has no grid column.
    const char* field;
    const char* key; // the caption's string key
    int width;
};

// Every column shows (the listing prints hidden columns too).
const ColumnSpec columns[] = {
    {"DATA_ALTERACAO", "colData", 130},        {"USUARIO", "colUsuario", 100},
    {"DESCRICAO", "colAlteracao", 210},        {"ID_PRE_ETIQUETA", "colPreEtiqueta", 110},
    {"PESO_ANTERIOR", "colPesoAnterior", 100}, {"PESO_NOVO", "colPesoNovo", 100},
};

} // namespace

TF_HistoricoLote::TF_HistoricoLote(const dbaccess::Variant& idLoteSeparacao, const QString& numeroLote,
                                   QWidget* parent)
    : TF_Single_Form5(parent), siLang_F_HistoricoLote(this, &platform::Application::instance().languages()) {
    setObjectName(QStringLiteral("F_HistoricoLote"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    resize(780, 420);

    B_Imprime = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                          QStringLiteral("Imprimir o histórico"));
    addToolBarWidget(B_Imprime);
    B_Imprime->setClickHandler([this] { B_ImprimeClick(); });
    Imprime1 = PopupMenu3->addItem(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
                                   QKeySequence(Qt::CTRL | Qt::Key_P), B_Imprime);

    // The texts must exist before apply, which needs the button and the menu item already created,
    // and before buildGrid and open, which look up captions and descriptions by key.
    buildTranslations();
    siLang_F_HistoricoLote.apply();
    // Lot 123 gives "Histórico do Lote - 123" in Portuguese. The listing reuses this title as part
    // of its heading.
    setWindowTitle(siLang_F_HistoricoLote.text(QStringLiteral("caption")) + QStringLiteral(" - ") +
                   numeroLote);

    Q_Historico.setSql(historicoSql());
    DS_Historico.setObjectName(QStringLiteral("DS_Historico"));
    DS_Historico.setDataSet(&Q_Historico);
    buildGrid();
    platform::assignAccessibleNames(*this);
    // Comes last because it needs the statement set above and the translated descriptions. Its
    // exceptions are not caught here, so the caller of the constructor receives them.
    open(idLoteSeparacao);
}

// The query and its data source are members and go right after this body, while the grid is a
// child widget and goes later, with the QWidget base. Without the call below the grid would still
// refer to a destroyed data source in between.
TF_HistoricoLote::~TF_HistoricoLote() {
    // The grid lets go of the data source before the query and its source go.
    grdHistoricoDBTableView1->setDataSource(nullptr);
}

// The order of the case branches matters. A row of type 'P' is a weight change whatever its sample
// columns hold; the automatic mark is tested before the plain one, which would otherwise take its
// rows; and everything else, nulls included, reads as unmarked. Changes with the same date and
// time are ordered by id_historico, the highest first.
QStringList TF_HistoricoLote::historicoSql() {
    return {QStringLiteral("select h.id_historico,"),
            QStringLiteral("       h.data_alteracao,"),
            QStringLiteral("       h.usuario,"),
            QStringLiteral("       case when h.tipo = 'P' then :txt_peso"),
            QStringLiteral("            when h.amostra_nova = 'S' and h.amostra_automatica = 1 then "
                           ":txt_marcada_automatica"),
            QStringLiteral("            when h.amostra_nova = 'S' then :txt_marcada"),
            QStringLiteral("            else :txt_desmarcada end descricao,"),
            QStringLiteral("       h.id_pre_etiqueta,"),
            QStringLiteral("       h.peso_anterior,"),
            QStringLiteral("       h.peso_novo"),
            QStringLiteral("  from tarvo_pcp.historico_lote h"),
            QStringLiteral(" where h.id_lote_separacao = :id_lote_separacao"),
            QStringLiteral(" order by h.data_alteracao desc, h.id_historico desc")};
}

// The text open throws when the database error names the history table.
QString TF_HistoricoLote::historicoNaoInstalado() const {
    return siLang_F_HistoricoLote.text(QStringLiteral("naoInstalado"));
}

// Each entry gives its texts in the order Portuguese, Spanish, English. The "col" keys are the
// ones the columns table refers to, and the "txt_" keys are also the parameter names in
// historicoSql, so renaming one means changing it there and in open too. The "listagem" texts end
// in a blank because the window title is appended to them. B_Sair and Sair1 are translated here
// although this class does not create them.
void TF_HistoricoLote::buildTranslations() {
    platform::TranslationTable& t = siLang_F_HistoricoLote;
    t.addComponent(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Imprime"),
                   QStringLiteral("&Print"))
        .addComponent(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), QStringLiteral("&Imprime"),
                      QStringLiteral("&Print"))
        .addProperty(QStringLiteral("B_Imprime"), "hint", QStringLiteral("Imprimir o histórico"),
                     QStringLiteral("Imprimir el historial"), QStringLiteral("Print the history"))
        .addComponent(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
                      QStringLiteral("E&xit"))
        .addComponent(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
                      QStringLiteral("E&xit"))
        .addString(QStringLiteral("caption"), QStringLiteral("Histórico do Lote"),
                   QStringLiteral("Historial del Lote"), QStringLiteral("Lot History"))
        .addString(QStringLiteral("listagem"), QStringLiteral("Listagem "), QStringLiteral("Listado "),
                   QStringLiteral("Report "))
        .addString(QStringLiteral("colData"), QStringLiteral("Data/Hora"), QStringLiteral("Fecha/Hora"),
                   QStringLiteral("Date/Time"))
        .addString(QStringLiteral("colUsuario"), QStringLiteral("Usuário"), QStringLiteral("Usuario"),
                   QStringLiteral("User"))
        .addString(QStringLiteral("colAlteracao"), QStringLiteral("Alteração"),
                   QStringLiteral("Modificación"), QStringLiteral("Change"))
        .addString(QStringLiteral("colPreEtiqueta"), QStringLiteral("Pré Etiqueta"),
                   QStringLiteral("Pre Etiqueta"), QStringLiteral("Pre-label"))
        .addString(QStringLiteral("colPesoAnterior"), QStringLiteral("Peso Anterior"),
                   QStringLiteral("Peso Anterior"), QStringLiteral("Previous Weight"))
        .addString(QStringLiteral("colPesoNovo"), QStringLiteral("Peso Novo"), QStringLiteral("Peso Nuevo"),
                   QStringLiteral("New Weight"))
        .addString(QStringLiteral("txt_peso"), QStringLiteral("Peso limite alterado"),
                   QStringLiteral("Peso límite modificado"), QStringLiteral("Weight limit changed"))
        .addString(QStringLiteral("txt_marcada"), QStringLiteral("Marcada como amostra"),
                   QStringLiteral("Marcada como muestra"), QStringLiteral("Marked as sample"))
        .addString(QStringLiteral("txt_marcada_automatica"),
                   QStringLiteral("Marcada como amostra (automática)"),
                   QStringLiteral("Marcada como muestra (automática)"),
                   QStringLiteral("Marked as sample (automatic)"))
        .addString(QStringLiteral("txt_desmarcada"), QStringLiteral("Desmarcada como amostra"),
                   QStringLiteral("Desmarcada como muestra"), QStringLiteral("Unmarked as sample"))
        .addString(
            QStringLiteral("naoInstalado"),
            QStringLiteral("O histórico de lotes não está instalado neste banco de dados. O administrador "
                           "o instala com: lotes-db create <banco> --upgrade"),
            QStringLiteral("El historial de lotes no está instalado en esta base de datos. El "
                           "administrador lo instala con: lotes-db create <base> --upgrade"),
            QStringLiteral("The lot history is not installed in this database. The administrator "
                           "installs it with: lotes-db create <database> --upgrade"));
}

// Needs the translation table filled, since each caption is looked up while its column is built.
// The container grdHistorico fills the client area and the view fills the container, both without
// margins.
void TF_HistoricoLote::buildGrid() {
    grdHistorico = new QWidget(clientArea());
    grdHistorico->setObjectName(QStringLiteral("grdHistorico"));
    auto* gridLayout = new QVBoxLayout(grdHistorico);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    auto* client = new QVBoxLayout(clientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->addWidget(grdHistorico);

    grdHistoricoDBTableView1 = new platform::GridTableView(grdHistorico);
    grdHistoricoDBTableView1->setObjectName(QStringLiteral("grdHistoricoDBTableView1"));
    gridLayout->addWidget(grdHistoricoDBTableView1);
    platform::GridTableView& view = *grdHistoricoDBTableView1;
    view.setGridStyle(lots::defaultGridStyle());
    view.setColumnAutoWidth(true);
    view.setHeaderAlignment(Qt::AlignCenter);
    view.setEditable(false);
    for (const ColumnSpec& c : columns) {
        platform::GridColumn column;
        column.fieldName = QString::fromLatin1(c.field);
        // Gives names such as "grdHistoricoDBTableView1USUARIO", so two entries with the same
        // field would get the same column name.
        column.name = QStringLiteral("grdHistoricoDBTableView1") + column.fieldName;
        column.caption = siLang_F_HistoricoLote.text(QString::fromLatin1(c.key));
        column.width = c.width;
        column.readOnly = true;
        view.addColumn(column);
    }
    view.setDataSource(&DS_Historico);
}

void TF_HistoricoLote::open(const dbaccess::Variant& idLoteSeparacao) {
    Q_Historico.close();
    Q_Historico.paramByName(QStringLiteral("id_lote_separacao")).setValue(idLoteSeparacao);
    // Each key serves twice, as the parameter's name and as the key of its text, so the
    // descriptions come back from the database already in the user's language.
    for (const char* key : {"txt_peso", "txt_marcada", "txt_marcada_automatica", "txt_desmarcada"})
        Q_Historico.paramByName(QString::fromLatin1(key))
            .setValue(dbaccess::Variant(siLang_F_HistoricoLote.text(QString::fromLatin1(key))));
    try {
        Q_Historico.open();
    } catch (const dbaccess::DatabaseError& e) {
        // A database that was never upgraded has no history table: say what to do.
        if (e.message().contains(QLatin1String("historico_lote"), Qt::CaseInsensitive))
            throw std::runtime_error(historicoNaoInstalado().toStdString());
        // Passes on the same exception with its own type, so unrelated database errors keep their
        // message.
        throw;
    }
    // Set after the query is open, when its fields can be looked up, and set again on each call.
    for (const char* field : {"PESO_ANTERIOR", "PESO_NOVO"})
        Q_Historico.fieldByName(QString::fromLatin1(field)).displayFormat = pesoFormat();
}

// Builds a new listing on each call and hands it to the caller, who owns it. Its columns come from
// the grid, so a change to the columns table reaches the printout too.
std::unique_ptr<TF_Listagem5> TF_HistoricoLote::listagem() const {
    auto listing = std::make_unique<TF_Listagem5>();
    listing->CriaRelatorio(*grdHistoricoDBTableView1);
    // For lot 123 in Portuguese the heading reads "Listagem Histórico do Lote - 123".
    listing->QRLabel1->text = siLang_F_HistoricoLote.text(QStringLiteral("listagem")) + windowTitle();
    return listing;
}

void TF_HistoricoLote::B_ImprimeClick() {
    // The temporary pointer lives until the end of this statement, so the listing exists for the
    // whole Preview call and is destroyed when it returns.
    listagem()->Preview();
}

void showLotHistory(const dbaccess::Variant& idLoteSeparacao, const QString& numeroLote, QWidget* owner) {
    platform::Application& app = platform::Application::instance();
    auto* form = app.createForm<TF_HistoricoLote>(idLoteSeparacao, numeroLote, owner);
    // Releases the form on each way out of the function, including an exception from
    // afterConstruction or showModal. If createForm itself throws, this guard does not exist yet
    // and there is no form pointer to release.
    struct Release {
        TF_HistoricoLote* form;
        ~Release() { platform::Application::instance().releaseForm(form); }
    } release{form};
    form->afterConstruction();
    app.showModal(*form);
}
