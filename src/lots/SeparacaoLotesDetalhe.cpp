/*
 * Builds and runs the detail screen of one production lot: the weight limit is edited in the lot
 * list's own row, while the lot's pre-labels sit in a grid with a sample check box. FormShow opens
 * the pre-labels for the current lot. A changed mark goes through the grid's validation, then the
 * before-post step that stamps it, then the after-post step that writes it at once. Both kinds of
 * save can find that another workstation got there first; the stored rows are then read again
 * through Q_Lote or Q_PreEtiquetaAtual and the user is told what changed. The limit conflict ends
 * the save with a message box, a mark conflict only fills the red line under the grid.
 */
#include "lots/SeparacaoLotesDetalhe.h"

#include "data/DatabaseHelpers.h"
#include "lots/HistoricoLote.h"
#include "lots/LotGridStyle.h"
#include "lots/LotStatements.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"
#include "platform/ui/DisplayFormat.h"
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

// One mask for the grid column, its footer and the messages, so a weight reads the same everywhere
// on the screen: three decimals, with zero shown as 0.000.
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

// A text bound to one field of the source, bold and navy to stand apart from the plain captions.
// Font and palette are copied, changed and set back, since Qt hands out the widget's own ones as
// const references.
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

// A null weight gives an empty text, not 0.000, so a lot without a limit is not reported as having
// a limit of zero.
QString pesoText(const Variant& peso) {
    return peso.isNull()
               ? QString()
               : platform::formatFloat(pesoFormat(), peso.toReal(), dbaccess::formatSettings().locale);
}

// Short date, a space and the long time, all from the shared format settings; a null moment gives
// an empty text.
QString dataHoraText(const Variant& when) {
    if (when.isNull()) return QString();
    const dbaccess::FormatSettings& settings = dbaccess::formatSettings();
    return settings.locale.toString(when.toDateTime().toQDateTime(),
                                    settings.shortDateFormat + QLatin1Char(' ') + settings.longTimeFormat);
}

// The column name is the view's name followed by the field, as in
// grdPreEtiquetaDBTableView1PESO_LIQUIDO. Columns start read-only; the sample column lifts that
// for itself after the call.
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

// Creates the widgets and prepares the queries but opens none of them: the lot is not known until
// FormShow. The two data sources stay the caller's; this form only binds to them.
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
    // The cast is unchecked: it holds only while the base form lays its tool bar out with a
    // QHBoxLayout. The new button goes to the place right after B_Grava.
    auto* toolBar = static_cast<QHBoxLayout*>(ToolBar1->layout());
    toolBar->insertWidget(toolBar->indexOf(B_Grava) + 1, B_Historico);
    B_Historico->setClickHandler([this] { B_HistoricoClick(); });
    // The menu item is handed B_Historico, so the button has to exist before it.
    Historico1 = new ReadingMenuItem(PopupMenu1, QStringLiteral("Historico1"), QStringLiteral("&Histórico"),
                                     QKeySequence(Qt::Key_F9), B_Historico);
    PopupMenu1->insertAction(N1, Historico1);
    // Texts are given in the order Portuguese, Spanish, English. The Portuguese ones repeat those
    // passed to the constructors above and should change together with them.
    siLang_F_DetailGrid5
        .addComponent(QStringLiteral("B_Historico"), QStringLiteral("&Histórico"),
                      QStringLiteral("&Historial"), QStringLiteral("&History"))
        .addComponent(QStringLiteral("Historico1"), QStringLiteral("&Histórico"),
                      QStringLiteral("&Historial"), QStringLiteral("&History"))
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
    // The box edits PESO_LIMITE_LOTE in the lot list's row itself, not a copy. The field's value
    // is then what was typed and its oldValue what was read, a difference that loteAlterado relies
    // on.
    edtPesoLimite = new platform::DbEdit(Panel1);
    edtPesoLimite->setObjectName(QStringLiteral("edtPesoLimite"));
    edtPesoLimite->setDataSource(DS_MainTable);
    edtPesoLimite->setDataField(QStringLiteral("PESO_LIMITE_LOTE"));
    edtPesoLimite->setFixedWidth(120);

    // Three columns: captions, values, and a stretching third. Single values span the last two;
    // the product splits them between code and description, and the weight limit leaves the third
    // one free for lblPesoAlterado.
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
    lblPesoAlterado = new QLabel(Panel1);
    lblPesoAlterado->setObjectName(QStringLiteral("lblPesoAlterado"));
    // This red palette is used again for lblAviso further down, so both notices about other
    // workstations look alike.
    QPalette alerta = lblPesoAlterado->palette();
    alerta.setColor(QPalette::WindowText, Qt::red);
    lblPesoAlterado->setPalette(alerta);
    lblPesoAlterado->hide();
    header->addWidget(lblPesoAlterado, 4, 2);
    header->setColumnStretch(2, 1);
    ActiveControl = edtPesoLimite;

    lblAviso = new QLabel(clientArea());
    lblAviso->setObjectName(QStringLiteral("lblAviso"));
    lblAviso->setPalette(alerta);
    lblAviso->setWordWrap(true);
    lblAviso->hide();
    // Only the statements are set here; releLote and relePreEtiquetas open these two when a fresh
    // reading is needed. Q_PreEtiquetaAtual runs the same statement as the grid's query, so its
    // rows carry the same fields when refreshRows matches them up.
    Q_Lote.setSql(lots::loteSql());
    Q_PreEtiquetaAtual.setSql(lots::Q_PreEtiquetaSql());
    buildMessages();

    Q_PreEtiqueta.setSql(lots::Q_PreEtiquetaSql());
    // With cached updates a post only stores the change locally. Q_PreEtiquetaAfterPost then sends
    // it through updPreEtiqueta and either commits the cache or cancels it, which is what lets a
    // refused mark return to its stored state.
    Q_PreEtiqueta.setCachedUpdates(true);
    updPreEtiqueta.modifySql = lots::updPreEtiquetaModifySql();
    updPreEtiqueta.insertSql = lots::updPreEtiquetaInsertSql();
    updPreEtiqueta.deleteSql = lots::updPreEtiquetaDeleteSql();
    Q_PreEtiqueta.setUpdateObject(&updPreEtiqueta);
    // The handlers are in place before the first open, so the weight format and the stamping rules
    // apply from the first row on.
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
    // The order of these calls fixes the column indexes, counted from 0: PESO_LIQUIDO is 5 and
    // AMOSTRA is 6. A column put in before them, or moved, needs colPeso and colAmostra changed as
    // well, or the footers and the read-only switch in FormShow land on the wrong column.
    view.addColumn(column(QStringLiteral("SEQUENCIA_ETIQUETA"), QStringLiteral("Sequência"), 64));
    view.addColumn(column(QStringLiteral("ID_PRE_ETIQUETA"), QStringLiteral("Etiqueta Pré-Pesagem"), 126));
    view.addColumn(column(QStringLiteral("HORA_PESAGEM"), QStringLiteral("Hora Pesagem"), 95));
    view.addColumn(column(QStringLiteral("USUARIO_CRIACAO"), QStringLiteral("Usuário Pesagem"), 104));
    view.addColumn(column(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Testeira"), 115));
    view.addColumn(column(QStringLiteral("PESO_LIQUIDO"), QStringLiteral("Peso"), 90));
    // The one column the user can change. The check box stores the letters S and N, the same ones
    // the posting code and the conflict messages compare with.
    platform::GridColumn amostra = column(QStringLiteral("AMOSTRA"), QStringLiteral("Amostra"), 73);
    amostra.readOnly = false;
    amostra.checkBox = true;
    amostra.checkedValue = QStringLiteral("S");
    amostra.uncheckedValue = QStringLiteral("N");
    amostra.validate = [this](platform::GridTableView&, int, const Variant&) {
        grdPreEtiquetaDBTableView1Column7PropertiesValidate();
    };
    view.addColumn(amostra);
    // Weights are summed from their own column. AMOSTRA holds letters, so its footer sums
    // SELECIONADO_AMOSTRA instead, which is 1 for a marked row and 0 for the others: rows S, N, S
    // give 2.
    view.addFooterSummary(colPeso, platform::SummaryKind::Sum, pesoFormat());
    view.addFooterSummary(colAmostra, platform::SummaryKind::Sum, contagemFormat(),
                          QStringLiteral("SELECIONADO_AMOSTRA"));
    view.setFooterVisible(true);

    // The grid takes all the height left over by the fixed header. While lblAviso is hidden it
    // takes no room, so the grid shrinks only when there is a notice to show.
    auto* client = new QVBoxLayout(clientArea());
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    client->addWidget(Panel1);
    client->addWidget(grdPreEtiqueta, 1);
    client->addWidget(lblAviso);
}

// Registers the conflict messages in Portuguese, Spanish and English. Keys passed to carimbado
// need a twin ending in _SEM_CARIMBO: the full text takes %1 for the weight or label, %2 for the
// user and %3 for the time, the twin only %1. A translation has to keep the same placeholders, or
// a value gets lost from the message.
void TF_SeparacaoLotesDetalhe::buildMessages() {
    siLang_F_DetailGrid5
        .addString(
            QStringLiteral("MSG_LIMITE_ALTERADO"),
            QStringLiteral("Atenção! O peso limite deste lote foi alterado para %1 por %2 em %3, depois que "
                           "o lote foi aberto aqui. Nada foi gravado: o lote foi lido novamente e o valor "
                           "digitado continua no campo; grave de novo para substituí-lo."),
            QStringLiteral("¡Atención! El peso límite de este lote fue modificado a %1 por %2 el %3, después "
                           "de abrir el lote aquí. No se grabó nada: el lote se leyó de nuevo y el valor "
                           "digitado sigue en el campo; grabe de nuevo para reemplazarlo."),
            QStringLiteral("Attention! This lot's weight limit was changed to %1 by %2 on %3, after the lot "
                           "was opened here. Nothing was saved: the lot was read again and the value you "
                           "typed is still in the box; save again to replace it."))
        .addString(
            QStringLiteral("MSG_LIMITE_ALTERADO_SEM_CARIMBO"),
            QStringLiteral("Atenção! O peso limite deste lote foi alterado para %1 depois que o lote foi "
                           "aberto aqui. Nada foi gravado: o lote foi lido novamente e o valor digitado "
                           "continua no campo; grave de novo para substituí-lo."),
            QStringLiteral("¡Atención! El peso límite de este lote fue modificado a %1 después de abrir el "
                           "lote aquí. No se grabó nada: el lote se leyó de nuevo y el valor digitado sigue "
                           "en el campo; grabe de nuevo para reemplazarlo."),
            QStringLiteral("Attention! This lot's weight limit was changed to %1 after the lot was opened "
                           "here. Nothing was saved: the lot was read again and the value you typed is still "
                           "in the box; save again to replace it."))
        .addString(QStringLiteral("MSG_LOTE_EXCLUIDO"),
                   QStringLiteral("Atenção! Este lote não existe mais no banco de dados. Nada foi gravado."),
                   QStringLiteral("¡Atención! Este lote ya no existe en la base de datos. No se grabó nada."),
                   QStringLiteral("Attention! This lot no longer exists in the database. Nothing was saved."))
        .addString(
            QStringLiteral("MSG_MARCADA"),
            QStringLiteral("Etiqueta %1: já foi marcada como amostra por %2 em %3. A linha mostra o que "
                           "está gravado; nada foi gravado."),
            QStringLiteral("Etiqueta %1: ya fue marcada como muestra por %2 el %3. La fila muestra lo "
                           "grabado; no se grabó nada."),
            QStringLiteral("Pre-label %1: already marked as a sample by %2 on %3. The row shows what is "
                           "stored; nothing was saved."))
        .addString(
            QStringLiteral("MSG_MARCADA_SEM_CARIMBO"),
            QStringLiteral("Etiqueta %1: já foi marcada como amostra em outra estação. A linha mostra o "
                           "que está gravado; nada foi gravado."),
            QStringLiteral("Etiqueta %1: ya fue marcada como muestra en otra estación. La fila muestra lo "
                           "grabado; no se grabó nada."),
            QStringLiteral("Pre-label %1: already marked as a sample at another workstation. The row shows "
                           "what is stored; nothing was saved."))
        .addString(
            QStringLiteral("MSG_DESMARCADA"),
            QStringLiteral("Etiqueta %1: foi desmarcada em outra estação. A linha mostra o que está "
                           "gravado; nada foi gravado."),
            QStringLiteral("Etiqueta %1: fue desmarcada en otra estación. La fila muestra lo grabado; no se "
                           "grabó nada."),
            QStringLiteral("Pre-label %1: unmarked at another workstation. The row shows what is stored; "
                           "nothing was saved."))
        .addString(QStringLiteral("MSG_ETIQUETA_EXCLUIDA"),
                   QStringLiteral("Etiqueta %1: não existe mais no banco de dados; nada foi gravado."),
                   QStringLiteral("Etiqueta %1: ya no existe en la base de datos; no se grabó nada."),
                   QStringLiteral("Pre-label %1: no longer exists in the database; nothing was saved."))
        .addString(QStringLiteral("MSG_PESO_ALTERADO"), QStringLiteral("Gravado agora: %1 (%2, %3)"),
                   QStringLiteral("Grabado ahora: %1 (%2, %3)"), QStringLiteral("Stored now: %1 (%2, %3)"))
        .addString(QStringLiteral("MSG_PESO_ALTERADO_SEM_CARIMBO"), QStringLiteral("Gravado agora: %1"),
                   QStringLiteral("Grabado ahora: %1"), QStringLiteral("Stored now: %1"));
}

TF_SeparacaoLotesDetalhe::~TF_SeparacaoLotesDetalhe() {
    // The grid is a child widget and outlives the query member otherwise.
    grdPreEtiquetaDBTableView1->setDataSource(nullptr);
}

// Prepares the form for the lot that is current now. It can be shown again for another lot, so
// notices left from the previous one are cleared before anything is read.
void TF_SeparacaoLotesDetalhe::FormShow() {
    TF_DetailGrid5::FormShow();
    // Without the update right no sample mark can be changed either.
    platform::GridColumn amostra = grdPreEtiquetaDBTableView1->column(colAmostra);
    // The column was copied out of the view, so the change takes effect only when setColumn puts
    // it back.
    amostra.readOnly = NO_Update;
    grdPreEtiquetaDBTableView1->setColumn(colAmostra, amostra);
    lblAviso->clear();
    lblAviso->hide();
    lblPesoAlterado->hide();
    if (MainTable == nullptr) return; // shown before any lot was opened

    // Both queries are closed before the new lot's id is set. Only the grid's query is opened
    // here; the second one stays closed until a re-read, so it can't hold rows of the previous
    // lot.
    Q_PreEtiqueta.close();
    Q_PreEtiquetaAtual.close();
    Q_PreEtiqueta.paramByName(QStringLiteral("id_lote_separacao"))
        .setValue(Variant(MainTable->fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).asFloat()));
    Q_PreEtiqueta.open();
}

void TF_SeparacaoLotesDetalhe::B_NovoClick() {
    // Lots are never inserted here; the hidden button's shortcut does nothing.
}

// Saves the lot after finishing a mark still being edited, which goes through the same before-post
// and after-post steps as any other.
void TF_SeparacaoLotesDetalhe::B_GravaClick() {
    // Posted outside the try on purpose: a mark conflict is dealt with in Q_PreEtiquetaAfterPost,
    // so the RowNotUpdated caught below can only come from the lot's save. If the before-post step
    // aborts, the lot is not saved either.
    if (Q_PreEtiqueta.state() == Query::State::Edit) Q_PreEtiqueta.post();
    try {
        TF_DetailGrid5::B_GravaClick();
    } catch (const dbaccess::RowNotUpdated&) {
        // Never returns: it tells the user and then aborts, so the caller can't take the refused
        // save for a finished one.
        limiteAlteradoPorOutro();
    }
}

// Both user and time are needed for the full text; if either is null the twin key is used.
// MSG_PESO_ALTERADO with a null user becomes MSG_PESO_ALTERADO_SEM_CARIMBO and reads "Gravado
// agora: " plus the weight.
QString TF_SeparacaoLotesDetalhe::carimbado(const QString& key, const QString& what, const Variant& usuario,
                                            const Variant& quando) const {
    if (usuario.isNull() || quando.isNull())
        return siLang_F_DetailGrid5.text(key + QStringLiteral("_SEM_CARIMBO")).arg(what);
    // The three values go into a single arg call, so a % sequence inside a user name is not taken
    // for a placeholder, as it could be with chained calls.
    return siLang_F_DetailGrid5.text(key).arg(what, usuario.toText(), dataHoraText(quando));
}

// Reads the stored lot into Q_Lote and leaves it open for the caller; the lot list is not touched.
// The id comes from oldValue, the one the row was read with. MainTable must not be null.
void TF_SeparacaoLotesDetalhe::releLote() {
    Q_Lote.close();
    Q_Lote.paramByName(QStringLiteral("id_lote_separacao"))
        .setValue(Variant(MainTable->fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).oldValue().toReal()));
    Q_Lote.open();
}

// Runs after a refused save. Example: the limit was read as 500, another workstation stored 600
// and 550 was typed here. The message names 600, the box keeps 550, and the next save starts from
// the newly read lot, so 550 can then replace 600.
void TF_SeparacaoLotesDetalhe::limiteAlteradoPorOutro() {
    // The base rolled the save back and put the lot in edit again, the typed limit in it.
    releLote();
    auto& app = platform::Application::instance();
    // No row means the lot was deleted meanwhile. There is nothing to reread or compare, so the
    // save ends here and the code below can count on a stored row.
    if (Q_Lote.isEmpty()) {
        app.messageBox(siLang_F_DetailGrid5.text(QStringLiteral("MSG_LOTE_EXCLUIDO")),
                       platform::MessageKind::Information, platform::MessageButton::Ok);
        platform::abortSilently();
    }
    // The refused save's own stamp goes: the next save stamps again if the limit changes.
    for (const char* stamp : {"USUARIO_ALTERACAO_PESO", "DATA_ALTERACAO_PESO"}) {
        dbaccess::Field& field = MainTable->fieldByName(QString::fromLatin1(stamp));
        field.setValue(field.oldValue());
    }
    // Brings the lot list's row up to what is stored. It has to come after the stamps are put
    // back, so that no trace of the refused save is left in the row as an edit.
    MainTable->rereadCurrentRow(Q_Lote);
    // The message box below gives the same news, and the limit last read is now the stored one, so
    // the notice beside the box no longer applies.
    lblPesoAlterado->hide();
    const QString message =
        carimbado(QStringLiteral("MSG_LIMITE_ALTERADO"),
                  pesoText(Q_Lote.fieldByName(QStringLiteral("PESO_LIMITE_LOTE")).value()),
                  Q_Lote.fieldByName(QStringLiteral("USUARIO_ALTERACAO_PESO")).value(),
                  Q_Lote.fieldByName(QStringLiteral("DATA_ALTERACAO_PESO")).value());
    app.messageBox(message, platform::MessageKind::Information, platform::MessageButton::Ok);
    // Ends the save without a second message; the user has just been told why.
    platform::abortSilently();
}

// Reads the pre-labels again into Q_PreEtiquetaAtual and refreshes the grid's rows from it,
// matched by ID_PRE_ETIQUETA. Nothing happens if the grid's query is not open. The second query
// stays open afterwards, since marcaAlteradaPorOutro looks the row up in it.
void TF_SeparacaoLotesDetalhe::relePreEtiquetas() {
    if (!Q_PreEtiqueta.isActive()) return;
    Q_PreEtiquetaAtual.close();
    // The lot id is copied from the grid's own query, not from the lot list, so the rows read
    // belong to the lot the grid is showing.
    Q_PreEtiquetaAtual.paramByName(QStringLiteral("id_lote_separacao"))
        .setValue(Q_PreEtiqueta.paramByName(QStringLiteral("id_lote_separacao")).value());
    Q_PreEtiquetaAtual.open();
    Q_PreEtiqueta.refreshRows(QStringLiteral("ID_PRE_ETIQUETA"), Q_PreEtiquetaAtual);
}

// Explains a refused mark from what is stored now, so the re-read has to come first. The id is
// passed in by the caller, who took it before cancelling the update.
void TF_SeparacaoLotesDetalhe::marcaAlteradaPorOutro(const Variant& idPreEtiqueta) {
    relePreEtiquetas();
    const QString etiqueta = idPreEtiqueta.toText();
    QString message;
    // Three outcomes, tested in this order: the row is gone, the row is there but not marked, or
    // it is marked. locate also moves to the row, so the fields read in the later branches are
    // those of this pre-label.
    if (!Q_PreEtiquetaAtual.locate(QStringLiteral("ID_PRE_ETIQUETA"), {idPreEtiqueta})) {
        message = siLang_F_DetailGrid5.text(QStringLiteral("MSG_ETIQUETA_EXCLUIDA")).arg(etiqueta);
    } else if (Q_PreEtiquetaAtual.fieldByName(QStringLiteral("AMOSTRA")).asString() != QLatin1String("S")) {
        message = siLang_F_DetailGrid5.text(QStringLiteral("MSG_DESMARCADA")).arg(etiqueta);
    } else {
        message = carimbado(QStringLiteral("MSG_MARCADA"), etiqueta,
                            Q_PreEtiquetaAtual.fieldByName(QStringLiteral("USER_SEPARACAO_AMOSTRA")).value(),
                            Q_PreEtiquetaAtual.fieldByName(QStringLiteral("DATA_SEPARACAO_AMOSTRA")).value());
    }
    lblAviso->setText(message);
    lblAviso->show();
}

// Does nothing while the form is hidden or has no open lot. The pre-labels are refreshed before
// the test for an empty lote, so the grid is brought up to date even when the lot itself was not
// found.
void TF_SeparacaoLotesDetalhe::loteAlterado(const dbaccess::Query& lote) {
    if (!isVisible() || MainTable == nullptr || !MainTable->isActive()) return;
    relePreEtiquetas();
    if (lote.isEmpty()) return;
    // Compares with oldValue, the limit as it was read, so typing in the box does not count as a
    // change. Read 500, typed 550: stored 500 shows nothing, stored 600 shows 600 beside the box.
    const Variant lido = MainTable->fieldByName(QStringLiteral("PESO_LIMITE_LOTE")).oldValue();
    const Variant gravado = lote.fieldByName(QStringLiteral("PESO_LIMITE_LOTE")).value();
    if (lido == gravado) {
        // Also removes an earlier notice when the stored limit has gone back to the one read here.
        lblPesoAlterado->hide();
        return;
    }
    lblPesoAlterado->setText(carimbado(QStringLiteral("MSG_PESO_ALTERADO"), pesoText(gravado),
                                       lote.fieldByName(QStringLiteral("USUARIO_ALTERACAO_PESO")).value(),
                                       lote.fieldByName(QStringLiteral("DATA_ALTERACAO_PESO")).value()));
    lblPesoAlterado->show();
}

void TF_SeparacaoLotesDetalhe::B_HistoricoClick() {
    if (MainTable == nullptr) return; // no lot opened yet
    showLotHistory(Variant(MainTable->fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).asFloat()),
                   MainTable->fieldByName(QStringLiteral("NUMERO_LOTE")).asString(), this);
}

// Runs at each open, as FormShow closes and opens the query for every lot, and gives the weight
// column the same mask as its footer.
void TF_SeparacaoLotesDetalhe::Q_PreEtiquetaAfterOpen() {
    Q_PreEtiqueta.fieldByName(QStringLiteral("PESO_LIQUIDO")).displayFormat = pesoFormat();
}

// Called by the grid when the check box is changed, before the row is posted. A sample drawn
// automatically can't be unmarked: the user is told, S is put back and the edit is cancelled, so
// no stamp is set. Null or any value but 1 in AMOSTRA_AUTOMATICA lets the change through.
void TF_SeparacaoLotesDetalhe::grdPreEtiquetaDBTableView1Column7PropertiesValidate() {
    const dbaccess::Field& automatica = Q_PreEtiqueta.fieldByName(QStringLiteral("AMOSTRA_AUTOMATICA"));
    if (automatica.isNull() || automatica.asFloat() != 1) return;
    platform::Application::instance().messageBox(amostraAutomatica(), platform::MessageKind::Information,
                                                 platform::MessageButton::Ok);
    Q_PreEtiqueta.fieldByName(QStringLiteral("AMOSTRA")).setValue(Variant("S"));
    Q_PreEtiqueta.cancel();
}

// Completes the row just before it is posted, so that mark, stamp and counter always agree. It
// repeats the check on automatic samples, since a post can also come from B_GravaClick and not
// only from the check box.
void TF_SeparacaoLotesDetalhe::Q_PreEtiquetaBeforePost() {
    dbaccess::Field& amostra = Q_PreEtiqueta.fieldByName(QStringLiteral("AMOSTRA"));
    dbaccess::Field& automatica = Q_PreEtiqueta.fieldByName(QStringLiteral("AMOSTRA_AUTOMATICA"));
    dbaccess::Field& marcadaEm = Q_PreEtiqueta.fieldByName(QStringLiteral("DATA_SEPARACAO_AMOSTRA"));
    dbaccess::Field& usuario = Q_PreEtiqueta.fieldByName(QStringLiteral("USER_SEPARACAO_AMOSTRA"));
    // An empty mark is turned into N first, so the tests below and the stored row deal with two
    // letters only.
    if (amostra.asString().isEmpty()) amostra.setValue(Variant("N"));
    if (amostra.asString() == QLatin1String("S")) {
        // A row posted as S counts as marked by hand from now on: the automatic flag goes to 0,
        // and user and time come from one call, so they belong to the same stamp.
        automatica.setValue(Variant(0));
        const ServerStamp carimbo = CarimboServidor();
        marcadaEm.setValue(Variant(carimbo.data));
        usuario.setValue(Variant(carimbo.usuario));
    } else if (!automatica.isNull() && automatica.asFloat() == 1) {
        platform::Application::instance().messageBox(amostraAutomatica(), platform::MessageKind::Information,
                                                     platform::MessageButton::Ok);
        // The mark is restored and the edit cancelled before the abort, which stops the post
        // itself; Q_PreEtiquetaAfterPost is then not reached and nothing is written.
        amostra.setValue(Variant("S"));
        Q_PreEtiqueta.cancel();
        platform::abortSilently();
    } else {
        // An unmarked row keeps no stamp, which is why MSG_DESMARCADA has no user or time to name.
        marcadaEm.clear();
        usuario.clear();
    }
    // Set after all changes to the mark, because the footer's count of samples is the sum of this
    // field.
    Q_PreEtiqueta.fieldByName(QStringLiteral("SELECIONADO_AMOSTRA"))
        .setValue(Variant(amostra.asString() == QLatin1String("S") ? 1 : 0));
}

void TF_SeparacaoLotesDetalhe::Q_PreEtiquetaAfterPost() {
    // Each mark is written on its own, at once. A write the database refuses puts the row
    // (and the footer with it) back to what is stored before the error goes on.
    // A mark another workstation changed meanwhile is not written over: the row then shows
    // what is stored and the line under the grid says what happened.
    const Variant etiqueta = Q_PreEtiqueta.fieldByName(QStringLiteral("ID_PRE_ETIQUETA")).value();
    try {
        Q_PreEtiqueta.applyUpdates();
    } catch (const dbaccess::RowNotUpdated&) {
        // The pending change is dropped before the rows are read again, so the refresh does not
        // meet a row that still holds the refused mark. marcaAlteradaPorOutro uses the id saved
        // above the try, whatever row is current by then.
        Q_PreEtiqueta.cancelUpdates();
        marcaAlteradaPorOutro(etiqueta);
        return;
    } catch (...) {
        // Any other error also restores the row first and is then passed on unchanged to the
        // caller.
        Q_PreEtiqueta.cancelUpdates();
        throw;
    }
    // Clears the cache once the write went through, so the next post does not send this mark
    // again. A notice from an earlier conflict is hidden only now, after a mark was really
    // written.
    Q_PreEtiqueta.commitUpdates();
    lblAviso->hide();
}
