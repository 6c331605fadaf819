/*
 * Builds the shared frame of the list screens and drives it through window events. The constructor
 * wires the queries, tool bar, menu and texts; afterConstruction runs the creation handler, and
 * each showing requested by the program opens the criteria, reads the rights and opens the main
 * query. Opening, posting and deleting all end in Ativa_Desativa_Botoes, which sets the buttons
 * and copies their state to the menu items. Sorting rewrites the order of the query behind a grid,
 * while the filter and print steps each own a short-lived window whose pointer is published for
 * the length of the step.
 */
#include "framework/EntryGrid5.h"

#include "data/DatabaseHelpers.h"
#include "framework/FiltroGlobal2.h"
#include "framework/ScreenMenu.h"
#include "framework/SortSection.h"
#include "framework/ToolBarBand.h"
#include "framework/UserRights.h"
#include "platform/db/DatabaseError.h"
#include "platform/grid/DbGrid.h"
#include "platform/grid/GridBandedTableView.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WaitCursor.h"
#include "framework/Listagem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QScreen>
#include <QVBoxLayout>
#include <memory>

TF_Listagem5* F_Listagem5 = nullptr;

namespace {

// A plain child widget does not paint its own background, so the white colour shows only with the
// auto-fill switched on.
void paintWhite(QWidget& widget) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, Qt::white);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}

QFrame* makePanel(QWidget* parent, const QString& name, int height) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    panel->setFixedHeight(height);
    return panel;
}

// With divider set, a sunken vertical line is drawn; without it the frame is an empty gap of the
// given width. The height of 26 fits inside the tool bar's 29.
QFrame* makeSeparator(QWidget* parent, const QString& name, int width, bool divider) {
    auto* separator = new QFrame(parent);
    separator->setObjectName(name);
    separator->setFixedSize(width, 26);
    if (divider) {
        separator->setFrameShape(QFrame::VLine);
        separator->setFrameShadow(QFrame::Sunken);
    } else {
        separator->setFrameShape(QFrame::NoFrame);
    }
    return separator;
}

// The field a data grid's column shows.
QString fieldNameOfColumn(const platform::DbGrid& grid, int column) {
    // A model with a column list of its own is read by index; without one, the model itself maps
    // the column to a field. With a list of 3 columns, index 3 is not tried against the fields: it
    // goes straight to the exception below.
    platform::QueryModel* model = grid.queryModel();
    if (!model->columns().empty()) {
        if (column >= 0 && column < int(model->columns().size()))
            return model->columns()[std::size_t(column)].fieldName;
    } else if (const dbaccess::Field* field = model->fieldOfColumn(column)) {
        return field->name();
    }
    throw std::out_of_range("The grid has no column " + std::to_string(column));
}

} // namespace

TF_EntryGrid5::TF_EntryGrid5(QWidget* parent)
    : QWidget(parent, Qt::Window), MainTable(QStringLiteral("Data_Base")),
      Q_Criterio_Filtro2(QStringLiteral("Data_base")),
      siLang_F_EntryGrid5(this, &platform::Application::instance().languages()) {
    setObjectName(QStringLiteral("F_EntryGrid5"));
    setWindowTitle(QStringLiteral("EntryGrid5"));
    // Closing a list screen must not count as closing the application's last window.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPixelSize(11);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    resize(619, 323);
    setKeyPreview(false);

    MainTable.setCachedUpdates(true);
    MainTable.setUpdateObject(&UPD_MainTable);
    // The lambdas call the virtual handlers, so an override in a derived screen runs without being
    // bound again. An override that leaves out the base call also leaves out the refresh of the
    // buttons.
    MainTable.afterOpen = [this](dbaccess::Query& q) { MainTableAfterOpen(q); };
    MainTable.afterPost = [this](dbaccess::Query& q) { MainTableAfterPost(q); };
    MainTable.afterDelete = [this](dbaccess::Query& q) { MainTableAfterDelete(q); };
    DS_MainTable.setObjectName(QStringLiteral("DS_MainTable"));
    DS_MainTable.setDataSet(&MainTable);

    // Each statement is nothing but an SQL comment that names no table, so the criteria rows can
    // be changed in the cache with no statement here that would write them to the database.
    Upd_Criterio.modifySql = QStringList{QStringLiteral("/* inserido para permitir alterar */")};
    Upd_Criterio.insertSql = QStringList{QStringLiteral("/* inserido para permitir inserir */")};
    Upd_Criterio.deleteSql = QStringList{QStringLiteral("/* inserido para permitir excluir */")};
    Q_Criterio_Filtro2.setCachedUpdates(true);
    Q_Criterio_Filtro2.setUpdateObject(&Upd_Criterio);
    // copyCriteria pairs fields by position, so the column order of this SQL has to agree with
    // that of the dialog's Q_Criterio.
    Q_Criterio_Filtro2.setSql(TF_FiltroGlobal2::CriterioSql());

    // The texts are registered under the object names that the first two steps give to the buttons
    // and menu items, so a renamed component needs its key changed in buildTranslations too.
    buildToolBar();
    buildMenu();
    buildTranslations();
}

TF_EntryGrid5::~TF_EntryGrid5() = default;

void TF_EntryGrid5::buildToolBar() {
    Template_Panel1 = makePanel(this, QStringLiteral("Template_Panel1"), 41);
    Panel_ToolBar = makePanel(Template_Panel1, QStringLiteral("Panel_ToolBar"), 37);
    paintWhite(*Panel_ToolBar);
    Panel_TopToolBar = makePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"), 5);
    paintWhite(*Panel_TopToolBar);
    ToolBar1 = makePanel(Panel_ToolBar, QStringLiteral("ToolBar1"), 29);
    paintWhite(*ToolBar1);
    Bevel_Panel = framework::createBevel(Panel_ToolBar);

    auto button = [this](const char* name, const char* caption, const char* hint, bool showHint) {
        return new platform::SpeedButton(ToolBar1, QString::fromUtf8(name), QString::fromUtf8(caption),
                                         QString::fromUtf8(hint), showHint);
    };
    Template_Separator1 = makeSeparator(ToolBar1, QStringLiteral("Template_Separator1"), 5, false);
    B_Novo = button("B_Novo", "&Novo", "Cria um novo registro", false);
    B_Altera = button("B_Altera", "&Altera", "Altera o registro corrente", true);
    B_Exclui = button("B_Exclui", "&Exclui", "Exclui o registro corrente", true);
    Template_Separator2 = makeSeparator(ToolBar1, QStringLiteral("Template_Separator2"), 8, true);
    B_Localiza = button("B_Localiza", "&Localiza", "Localiza um registro", false);
    B_Pesquisa_Principal = button("B_Pesquisa_Principal", "&Pesquisa", "Localiza um registro", false);
    // An explicit hide outlasts the showing of the window: a derived screen that wants this button
    // has to show it.
    B_Pesquisa_Principal->hide();
    B_Filtro = button("B_Filtro", "&Filtro", "Filtra os dados", true);
    B_Print = button("B_Print", "&Imprime", "Imprime relatório de conferência", true);
    Template_Separator3 = makeSeparator(ToolBar1, QStringLiteral("Template_Separator3"), 8, true);
    B_Sair = button("B_Sair", "&Sair", "Fechar a janela", true);

    // B_Novo and B_Pesquisa_Principal get no handler here, so a derived screen that uses them sets
    // its own. The others reach virtual methods and are changed by overriding.
    B_Altera->setClickHandler([this] { B_AlteraClick(); });
    B_Exclui->setClickHandler([this] { B_ExcluiClick(); });
    B_Localiza->setClickHandler([this] { B_LocalizaClick(); });
    B_Filtro->setClickHandler([this] { B_FiltroClick(); });
    B_Print->setClickHandler([this] { B_PrintClick(); });
    B_Sair->setClickHandler([this] { B_SairClick(); });

    toolBarLayout_ = new QHBoxLayout(ToolBar1);
    toolBarLayout_->setContentsMargins(0, 0, 0, 0);
    toolBarLayout_->setSpacing(0);
    for (QWidget* w : std::initializer_list<QWidget*>{Template_Separator1, B_Novo, B_Altera, B_Exclui,
                                                      Template_Separator2, B_Localiza, B_Pesquisa_Principal,
                                                      B_Filtro, B_Print, Template_Separator3, B_Sair})
        toolBarLayout_->addWidget(w);
    // The stretch takes the spare width and keeps the buttons at the left. It has to stay the last
    // item, because addToolBarButton counts on it.
    toolBarLayout_->addStretch(1);

    framework::stackToolBarBand(Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);
    auto* templateLayout = new QVBoxLayout(Template_Panel1);
    templateLayout->setContentsMargins(0, 0, 0, 0);
    templateLayout->addWidget(Panel_ToolBar);
    // The outer panel is 41 high and the band 37, so the stretch leaves 4 pixels free below the
    // band.
    templateLayout->addStretch(1);

    clientArea_ = framework::addClientArea(*this, Template_Panel1);
}

void TF_EntryGrid5::buildMenu() {
    // Each entry passes the address of the member to fill: a menu item, or a plain action for N1
    // and N2, which have neither text nor handler. The shortcuts belong to the items, so enabling
    // or disabling an item governs its key as well.
    PopupMenu1 = framework::buildScreenMenu(
        this, QStringLiteral("PopupMenu1"),
        {{&Novo1, nullptr, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert), nullptr,
          [this] { Novo1Click(); }},
         {&Altera1, nullptr, QStringLiteral("Altera1"), QStringLiteral("&Altera"),
          QKeySequence(Qt::ALT | Qt::Key_Return), nullptr, [this] { Altera1Click(); }},
         {&Exclui1, nullptr, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
          QKeySequence(Qt::CTRL | Qt::Key_Delete), nullptr, [this] { Exclui1Click(); }},
         {nullptr, &N1, QStringLiteral("N1"), {}, {}, nullptr, {}},
         {&Filtro1, nullptr, QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
          QKeySequence(Qt::CTRL | Qt::Key_F), nullptr, [this] { Filtro1Click(); }},
         {&Imprime1, nullptr, QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
          QKeySequence(Qt::CTRL | Qt::Key_P), nullptr, [this] { Imprime1Click(); }},
         {nullptr, &N2, QStringLiteral("N2"), {}, {}, nullptr, {}},
         {&Sair1, nullptr, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::ALT | Qt::Key_F4),
          nullptr, [this] { Sair1Click(); }}});
    PopupMenu1->attachTo(this);
}

void TF_EntryGrid5::buildTranslations() {
    // Registers one set of texts for a button and its menu item, in the order Portuguese, Spanish,
    // English. An empty item name, as for B_Localiza, means that the button has no counterpart in
    // the menu.
    auto both = [this](const QString& button, const QString& item, const QString& pt, const QString& es,
                       const QString& en) {
        siLang_F_EntryGrid5.addComponent(button, pt, es, en);
        if (!item.isEmpty()) siLang_F_EntryGrid5.addComponent(item, pt, es, en);
    };
    siLang_F_EntryGrid5.addComponent(platform::TranslationTable::CaptionKey(), QStringLiteral("EntryGrid5"),
                                     QStringLiteral("EntryGrid5"));
    both(QStringLiteral("B_Altera"), QStringLiteral("Altera1"), QStringLiteral("&Altera"),
         QStringLiteral("&Edita"), QStringLiteral("&Edit"));
    both(QStringLiteral("B_Exclui"), QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
         QStringLiteral("&Borra"), QStringLiteral("&Delete"));
    both(QStringLiteral("B_Filtro"), QStringLiteral("Filtro1"), QStringLiteral("&Filtro"),
         QStringLiteral("&Filtro"), QStringLiteral("&Filter"));
    both(QStringLiteral("B_Localiza"), {}, QStringLiteral("&Localiza"), QStringLiteral("En&contra"),
         QStringLiteral("&Find"));
    both(QStringLiteral("B_Novo"), QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
         QStringLiteral("&New"));
    siLang_F_EntryGrid5.addComponent(QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"));
    both(QStringLiteral("B_Print"), QStringLiteral("Imprime1"), QStringLiteral("&Imprime"),
         QStringLiteral("&Imprime"), QStringLiteral("&Print"));
    both(QStringLiteral("B_Sair"), QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
         QStringLiteral("E&xit"));
    siLang_F_EntryGrid5.addString(IDS_0(), QStringLiteral("Listagem "), QStringLiteral("Listado"),
                                  QStringLiteral("Report"));
}

void TF_EntryGrid5::addToolBarButton(QWidget* button) {
    button->setParent(ToolBar1);
    // Inserts just before the closing stretch. With the 11 widgets of buildToolBar and the stretch
    // the count is 12, so the first added button gets index 11 and the stretch moves to 12.
    toolBarLayout_->insertWidget(toolBarLayout_->count() - 1, button);
}

void TF_EntryGrid5::afterConstruction() {
    if (created_) return;
    // Set before FormCreate runs, so a creation handler that shows the window does not start the
    // creation a second time through showEvent.
    created_ = true;
    // The texts are in place before FormCreate, which can therefore read or change translated
    // captions. The accessible names come last, so that controls added by FormCreate are covered.
    siLang_F_EntryGrid5.apply();
    platform::Application::instance().guard([this] { FormCreate(); });
    platform::assignAccessibleNames(*this);
}

// ---- window events ----

void TF_EntryGrid5::FormCreate() {}

void TF_EntryGrid5::FormShow() {
    // The order matters. Pending events are handled before the main query opens, so the window can
    // paint first, and the rights are read before the open because afterOpen already uses them to
    // set the buttons. The final call sets the buttons whether or not the open raised that event.
    Q_Criterio_Filtro2.open();
    platform::Application::instance().processMessages();
    readScreenRights();
    MainTable.open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(QCloseEvent&) {
    // The remembered criteria go with the window; the next showing starts with none.
    Q_Criterio_Filtro2.close();
}

void TF_EntryGrid5::FormDestroy() {
    // FormClose leaves the main query open, so its rows stay loaded between a close and the
    // release of the window.
    MainTable.close();
}

void TF_EntryGrid5::showEvent(QShowEvent* event) {
    // Makes sure that the creation handler has run before FormShow, even for a window shown
    // without createForm5.
    afterConstruction();
    QWidget::showEvent(event);
    // Centred at the first showing only; later the window reappears where the user left it.
    if (!centred_) {
        centred_ = true;
        if (QScreen* shownOn = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(shownOn->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. It must not open the queries and read the rights again.
    if (!event->spontaneous()) platform::Application::instance().guard([this] { FormShow(); });
}

void TF_EntryGrid5::closeEvent(QCloseEvent* event) {
    // The handler runs first; QWidget::closeEvent then accepts the event, whatever FormClose did
    // with it.
    platform::Application::instance().guard([&] { FormClose(*event); });
    QWidget::closeEvent(event);
}

bool TF_EntryGrid5::event(QEvent* event) {
    // FormDestroy is called here and not in the destructor because the derived part of the object
    // still exists at this point, so the virtual call reaches the override. It depends on
    // deleteLater: a direct delete sends no such event. The flag keeps it to one run.
    if (event->type() == QEvent::DeferredDelete && !destroyed_) {
        destroyed_ = true;
        platform::Application::instance().guard([this] { FormDestroy(); });
    }
    return QWidget::event(event);
}

// ---- keyboard ----

void TF_EntryGrid5::FormKeyPress(QChar& key) {
    if (key != QLatin1Char('\r')) return;
    QWidget* focus = QApplication::focusWidget();
    auto* grid = focus != nullptr && isAncestorOf(focus) ? qobject_cast<platform::DbGrid*>(focus) : nullptr;
    if (grid == nullptr) {
        // Clearing the key keeps the control being left from acting on the Enter that moves the
        // focus.
        key = QChar();
        focusNextChild();
        return;
    }
    // The key is not swallowed: a grid that moves its column on Enter itself does so when
    // it receives the key, so the column moves once either way.
    if (!grid->enterMovesColumn()) grid->selectNextColumn();
}

// Turns a key event into the single character FormKeyPress works with, and returns true when the
// handler swallowed it. Keys without text, such as the arrows, return false without reaching the
// handler.
bool TF_EntryGrid5::previewKeyPress(QKeyEvent& event) {
    // Shift is not in the mask, so Shift+Enter moves on like Enter. Both Enter keys become '\r',
    // whatever text the event carries.
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    QChar key;
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && plain)
        key = QLatin1Char('\r');
    else if (!event.text().isEmpty())
        key = event.text().at(0);
    else
        return false;
    // Kept for the comparison below: a character that was null from the start does not count as
    // swallowed.
    const QChar typed = key;
    platform::Application::instance().guard([&] { FormKeyPress(key); });
    return typed != QChar() && key == QChar();
}

// ---- tool bar and menu ----

void TF_EntryGrid5::B_AlteraClick() {}

// Altera and Exclui do nothing in the base; the derived screen knows the record window to open and
// overrides them.
void TF_EntryGrid5::B_ExcluiClick() {}

void TF_EntryGrid5::B_LocalizaClick() {
    // The exit handler of the field being left runs now, before the search.
    if (QWidget* focus = QApplication::focusWidget(); focus != nullptr && isAncestorOf(focus))
        focus->clearFocus();
}

void TF_EntryGrid5::B_SairClick() {
    // Goes through closeEvent, so FormClose runs just as when the user closes the window by its
    // frame.
    close();
}

void TF_EntryGrid5::Novo1Click() {
    // The menu goes through the button, so a handler that a derived screen sets on B_Novo serves
    // the menu item and the Insert key too.
    B_Novo->performClick();
}

void TF_EntryGrid5::Altera1Click() {
    B_Altera->performClick();
}

void TF_EntryGrid5::Exclui1Click() {
    B_Exclui->performClick();
}

void TF_EntryGrid5::Filtro1Click() {
    B_Filtro->performClick();
}

void TF_EntryGrid5::Imprime1Click() {
    B_Print->performClick();
}

void TF_EntryGrid5::Sair1Click() {
    B_Sair->performClick();
}

// ---- button rules ----

void TF_EntryGrid5::MainTableAfterOpen(dbaccess::Query&) {
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterPost(dbaccess::Query&) {
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::MainTableAfterDelete(dbaccess::Query&) {
    // Deleting the last row makes the list empty, which turns off Altera, Exclui and Imprime; the
    // first post into an empty list turns them on again, rights permitting.
    Ativa_Desativa_Botoes();
}

// With an empty list and full rights, Novo is enabled and Altera, Exclui and Imprime are not.
// Altera does not depend on the update right: TF_DetailGrid5 opens the row read-only for a user
// without it.
void TF_EntryGrid5::Ativa_Desativa_Botoes() {
    B_Novo->setEnabled(!NO_Insert);
    // The active check comes first, so a closed query counts as having no rows and is not asked
    // whether it is empty.
    const bool hasRows = MainTable.isActive() && !MainTable.isEmpty();
    // A hidden button keeps the state it had.
    if (!B_Altera->isHidden()) B_Altera->setEnabled(hasRows);
    if (!B_Exclui->isHidden()) B_Exclui->setEnabled(hasRows && !NO_Delete);
    if (!B_Print->isHidden()) B_Print->setEnabled(hasRows);
    // Runs after the buttons are settled, since the items copy their state. The item of a hidden
    // button therefore also keeps the state that button had.
    Novo1->setEnabled(B_Novo->isEnabled());
    Altera1->setEnabled(B_Altera->isEnabled());
    Exclui1->setEnabled(B_Exclui->isEnabled());
    Imprime1->setEnabled(B_Print->isEnabled());
}

// ---- sorting ----

void TF_EntryGrid5::CliqueTitulo(const platform::DbGrid& grid, int column) {
    platform::WaitCursor wait;
    const QString field = fieldNameOfColumn(grid, column);
    // A grid without a data source and a data source without a query both end in the error below.
    dbaccess::Query* query = grid.dataSource() != nullptr ? grid.dataSource()->dataSet() : nullptr;
    if (query == nullptr) throw dbaccess::DatabaseError(QStringLiteral("The grid is not bound to a query"));
    framework::sortQuery(*query, framework::orderByField(field), framework::WhereMarkerRule::WhenTextHasNone);
}

void TF_EntryGrid5::CliqueTituloCxGrid(const platform::GridTableView& pGrid, int column) {
    platform::WaitCursor wait;
    if (column < 0 || column >= pGrid.columnCount())
        throw std::out_of_range("The view has no column " + std::to_string(column));
    const platform::GridColumn& sorted = pGrid.column(column);
    // An unsorted or descending column gives ASC, an ascending one DESC. The view is only read
    // here, so the alternation between clicks depends on its sortOrder being updated elsewhere.
    const QString direction =
        IIf(dbaccess::Variant(sorted.sortOrder == platform::GridSortOrder::Ascending),
            dbaccess::Variant(QStringLiteral("DESC")), dbaccess::Variant(QStringLiteral("ASC")))
            .toText();
    // The view is looked up by name among this window's children, which also yields a non-const
    // pointer. An unnamed view is turned away first, because findChild with a null name would
    // return the first view it meets.
    auto* view =
        pGrid.objectName().isEmpty() ? nullptr : findChild<platform::GridTableView*>(pGrid.objectName());
    dbaccess::Query* query = view != nullptr ? view->dataSet() : nullptr;
    if (query == nullptr)
        throw dbaccess::DatabaseError(
            QStringLiteral("No grid view named '%1' bound to a query on this screen")
                .arg(pGrid.objectName()));
    framework::sortQuery(*query, framework::orderByField(sorted.fieldName) + QLatin1Char(' ') + direction,
                         framework::WhereMarkerRule::WhenTextHasNone);
}

// ---- filter ----

void TF_EntryGrid5::copyCriteria(dbaccess::Query& from, dbaccess::Query& to) {
    // Closing and reopening drops the rows held in the target's cache, so the copy replaces the
    // old criteria and does not add to them. An inactive source leaves the target open with just
    // what its SQL returns.
    to.close();
    to.open();
    if (!from.isActive()) return;
    // Walks the source's own cursor, which ends past the last row.
    for (from.first(); !from.eof(); from.next()) {
        to.append();
        // The shorter field list sets the limit: from 5 fields to 4, the first 4 are copied and
        // the fifth is left out.
        const int count = std::min(from.fieldCount(), to.fieldCount());
        for (int i = 0; i < count; ++i)
            to.field(i).setValue(from.field(i).value());
        to.post();
    }
}

void TF_EntryGrid5::B_FiltroClick() {
    auto dialog = std::make_unique<TF_FiltroGlobal2>(this);
    F_FiltroGlobal2 = dialog.get();
    // Clears the published pointer even when the filter throws. Being declared after the dialog,
    // it is destroyed before it, so the pointer does not outlive the window it names.
    struct Release {
        TF_FiltroGlobal2*& held;
        ~Release() { held = nullptr; }
    } release{F_FiltroGlobal2};
    // The dialog starts from the remembered criteria. They are copied back only after OK, so a
    // cancelled dialog leaves them as they were.
    copyCriteria(Q_Criterio_Filtro2, dialog->Q_Criterio);
    dialog->Filtro(MainTable);
    if (dialog->OK) copyCriteria(dialog->Q_Criterio, Q_Criterio_Filtro2);
}

// ---- print ----

void TF_EntryGrid5::B_PrintClick() {
    // Without a grid there is nothing to list, and the click ends quietly.
    if (Grid.isNull() && cxGridTV.isNull() && cxGridBandTV.isNull()) return;
    auto listing = std::make_unique<TF_Listagem5>();
    F_Listagem5 = listing.get();
    // Same order as in the filter step: the global pointer is cleared before the listing is
    // destroyed, also on an exception.
    struct Release {
        ~Release() { F_Listagem5 = nullptr; }
    } release;
    if (!Grid.isNull())
        listing->CriaRelatorio(*Grid);
    else if (!cxGridTV.isNull())
        listing->CriaRelatorio(*cxGridTV);
    else
        listing->CriaRelatorio(*cxGridBandTV);
    // The title must be set before the preview is shown. In Portuguese, a window titled Clientes
    // gives "Listagem Clientes".
    listing->QRLabel1->text = siLang_F_EntryGrid5.text(IDS_0()) + windowTitle();
    listing->Preview();
}
