/*
 * Drives a modal window that inserts, edits, deletes or shows a record of a query the caller owns.
 * An opening routine stores that query in MainTable, settles rights and control states, puts the
 * row in insert or edit state where needed and runs the window. Saving goes through Grava, which
 * posts, applies and commits in one transaction, while closing goes through FormClose, which may
 * ask first. Without the update right, FormActivate makes the window read-only and records the
 * earlier states in SavedObjects, and the next NovoRegistro or AlteraRegistro puts them back
 * before anything else relies on them.
 */
#include "framework/DetailGrid5.h"

#include "data/DatabaseHelpers.h"
#include "framework/ScreenMenu.h"
#include "framework/SortSection.h"
#include "framework/ToolBarBand.h"
#include "framework/UserRights.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/grid/DbGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <QVBoxLayout>
#include <typeinfo>
#include <utility>

using dbaccess::Query;
using platform::Application;
using platform::MessageButton;

namespace {

// The classes whose states the read-only mode saves, by the names it records.
QString speedButtonClass() {
    return QStringLiteral("TSpeedButton");
}
QString menuItemClass() {
    return QStringLiteral("TMenuItem");
}
QString dbGridClass() {
    return QStringLiteral("TDBGrid");
}
QString dbEditClass() {
    return QStringLiteral("TDBEdit");
}

QFrame* makePanel(QWidget* parent, const QString& name, int height) {
    auto* panel = new QFrame(parent);
    panel->setObjectName(name);
    panel->setFrameShape(QFrame::NoFrame);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    panel->setAutoFillBackground(true);
    // A height of 0 or less leaves the height to the layout.
    if (height > 0) panel->setFixedHeight(height);
    return panel;
}

QFrame* makeSeparator(QWidget* parent, const QString& name, int width, bool divider) {
    auto* separator = new QFrame(parent);
    separator->setObjectName(name);
    separator->setFrameShape(divider ? QFrame::VLine : QFrame::NoFrame);
    separator->setFrameShadow(QFrame::Sunken);
    separator->setFixedSize(width, 26);
    return separator;
}

// Rolls back the connection's transaction if one is active; the error being handled is
// the one to report, so a failing rollback is not.
void rollbackQuietly(dbaccess::Database& db) noexcept {
    try {
        if (db.inTransaction()) db.rollback();
    } catch (...) {
    }
}

} // namespace

// Builds the controls, menus and texts of the base window. FormCreate is not called here: it waits
// for afterConstruction, which runs on the first show at the latest.
TF_DetailGrid5::TF_DetailGrid5(QWidget* parent)
    : QWidget(parent, Qt::Window), siLang_F_DetailGrid5(this, &Application::instance().languages()) {
    setObjectName(QStringLiteral("F_DetailGrid5"));
    setWindowTitle(QStringLiteral("F_DetailGrid5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    // Closing this window must not count as closing the application's last one.
    setAttribute(Qt::WA_QuitOnClose, false);
    QFont font(QStringLiteral("MS Sans Serif"));
    // Sized in pixels, not points, so the text keeps its height inside the fixed window size
    // whatever the screen's logical resolution.
    font.setPixelSize(11);
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setFixedSize(525, 347);

    // Of the 37 pixels, 5 go to the strip on top and 29 to the buttons, which leaves 3 for the
    // bevel.
    Panel_ToolBar = makePanel(this, QStringLiteral("Panel_ToolBar"), 37);
    Panel_TopToolBar = makePanel(Panel_ToolBar, QStringLiteral("Panel_TopToolBar"), 5);
    ToolBar1 = makePanel(Panel_ToolBar, QStringLiteral("ToolBar1"), 29);
    Bevel_Panel = framework::createBevel(Panel_ToolBar);

    Template_Separator1 = makeSeparator(ToolBar1, QStringLiteral("Template_Separator1"), 5, false);
    B_Novo = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"),
                                       QStringLiteral("Gravar e inserir um registro"));
    B_Grava = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"),
                                        QStringLiteral("Gravar e fechar a tela"));
    Template_Separator2 = makeSeparator(ToolBar1, QStringLiteral("Template_Separator2"), 8, true);
    B_Sair = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                       QStringLiteral("Fechar a janela"));
    B_Novo->setClickHandler([this] { B_NovoClick(); });
    B_Grava->setClickHandler([this] { B_GravaClick(); });
    B_Sair->setClickHandler([this] { B_SairClick(); });

    auto* toolBarLayout = new QHBoxLayout(ToolBar1);
    toolBarLayout->setContentsMargins(0, 0, 0, 0);
    toolBarLayout->setSpacing(0);
    for (QWidget* w :
         std::initializer_list<QWidget*>{Template_Separator1, B_Novo, B_Grava, Template_Separator2, B_Sair})
        toolBarLayout->addWidget(w);
    toolBarLayout->addStretch(1);

    framework::stackToolBarBand(Panel_ToolBar, Panel_TopToolBar, ToolBar1, Bevel_Panel);

    clientArea_ = framework::addClientArea(*this, Panel_ToolBar);

    // The item handlers click the matching buttons, so Insert, Ctrl+S and Escape take the same
    // path as the mouse.
    PopupMenu1 = framework::buildScreenMenu(
        this, QStringLiteral("PopupMenu1"),
        {{&Novo1, nullptr, QStringLiteral("Novo1"), QStringLiteral("&Novo"), QKeySequence(Qt::Key_Insert), B_Novo,
          [this] { Novo1Click(); }},
         {&Grava1, nullptr, QStringLiteral("Grava1"), QStringLiteral("&Grava"), QKeySequence(Qt::CTRL | Qt::Key_S),
          B_Grava, [this] { Grava1Click(); }},
         {nullptr, &N1, QStringLiteral("N1"), {}, {}, nullptr, {}},
         {&Sair1, nullptr, QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape), B_Sair,
          [this] { Sair1Click(); }}});
    PopupMenu1->attachTo(this);

    // These items get no handler and the menu is not attached to the window here. FormActivate
    // sets their enabled states from the insert, update and delete rights when the window turns
    // read-only.
    PopupMenu2 = framework::buildScreenMenu(
        this, QStringLiteral("PopupMenu2"),
        {{&Adiciona1, nullptr, QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"),
          QKeySequence(Qt::Key_Insert), nullptr, {}},
         {&Modifica1, nullptr, QStringLiteral("Modifica1"), QStringLiteral("&Modifica"),
          QKeySequence(Qt::Key_Return), nullptr, {}},
         {&Exclui1, nullptr, QStringLiteral("Exclui1"), QStringLiteral("&Exclui"),
          QKeySequence(Qt::CTRL | Qt::Key_Delete), nullptr, {}}});

    // IDS_0 is the question ExcluiRegistro asks before deleting, IDS_1 the one FormClose asks
    // about unsaved data.
    siLang_F_DetailGrid5
        .addComponent(platform::TranslationTable::CaptionKey(), QStringLiteral("F_DetailGrid5"))
        .addComponent(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
                      QStringLiteral("&New"))
        .addComponent(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
                      QStringLiteral("&New"))
        .addComponent(QStringLiteral("B_Grava"), QStringLiteral("&Grava"))
        .addComponent(QStringLiteral("Grava1"), QStringLiteral("&Grava"))
        .addComponent(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
                      QStringLiteral("E&xit"))
        .addComponent(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QStringLiteral("&Salir"),
                      QStringLiteral("E&xit"))
        .addComponent(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), QStringLiteral("&Añade"),
                      QStringLiteral("&Adds"))
        .addComponent(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"))
        .addComponent(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), QStringLiteral("&Borra"),
                      QStringLiteral("&Delete"))
        .addString(QStringLiteral("IDS_0"), QStringLiteral("Deseja excluir registro?"),
                   QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?"))
        .addString(QStringLiteral("IDS_1"), QStringLiteral("Dados alterados. Deseja gravar o registro?"),
                   QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?"));
    siLang_F_DetailGrid5.apply();

    OnShow = [this] { FormShow(); };
    // Does nothing, so that Grava and ExcluiRegistro can call OnCommit without testing it first.
    OnCommit = [](bool) {};
}

TF_DetailGrid5::~TF_DetailGrid5() = default;

void TF_DetailGrid5::afterConstruction() {
    if (created_) return;
    // The flag goes up before the work, so the steps below run once per window even if one of them
    // fails.
    created_ = true;
    // Again once the screen's own constructor added its texts, so they show in the active
    // language from the start, not only after the next change of language.
    siLang_F_DetailGrid5.apply();
    Application::instance().guard([this] { FormCreate(); });
    // Its boxes named by their captions also when it is made after the screen that owns it.
    assignAccessibleNames(*this);
}

// --- The four ways in -------------------------------------------------------------------

void TF_DetailGrid5::readRights() {
    readScreenRights();
    applyInsertRight();
}

// Keeps the button and its menu item in step. It has to run after giveBackSavedStates, which may
// bring back states saved under earlier rights.
void TF_DetailGrid5::applyInsertRight() {
    B_Novo->setEnabled(!NO_Insert);
    Novo1->setEnabled(!NO_Insert);
}

// Undoes FormActivate's read-only mode. Entry 0 holds the show handler alone and the entries after
// it hold one control each; with nothing saved the loop does not run and OnShow stays as it is.
void TF_DetailGrid5::giveBackSavedStates() {
    for (int i = 0; i < SavedObjectsCount; ++i) {
        TSavedObject& saved = SavedObjects[std::size_t(i)];
        if (i == 0) {
            OnShow = saved.OnShow;
            continue;
        }
        QObject* object = saved.SavedObject;
        if (object == nullptr) continue;
        // The recorded class name decides both the cast and the property: enabled for buttons and
        // menu items, read-only for grids, locked for edit boxes. A class added to FormActivate
        // needs its branch here too.
        if (saved.SavedClass == speedButtonClass())
            static_cast<platform::SpeedButton*>(object)->setEnabled(saved.Enabled);
        else if (saved.SavedClass == menuItemClass())
            static_cast<platform::MenuItem*>(object)->setEnabled(saved.Enabled);
        else if (saved.SavedClass == dbGridClass())
            static_cast<platform::DbGrid*>(object)->setReadOnly(saved.ReadOnly);
        else if (saved.SavedClass == dbEditClass())
            static_cast<platform::DbEdit*>(object)->setLocked(saved.ReadOnly);
    }
    // With the list empty a repeated call changes nothing, so callers need not check whether
    // anything was saved.
    SavedObjects.clear();
    SavedObjectsCount = 0;
}

bool TF_DetailGrid5::inEditOrInsert() const {
    return MainTable != nullptr &&
           (MainTable->state() == Query::State::Edit || MainTable->state() == Query::State::Insert);
}

// Ends an edit left open when the window closed. After a successful save the row is normally
// posted already and there is nothing to cancel.
void TF_DetailGrid5::cancelPendingEdit() {
    if (inEditOrInsert()) MainTable->cancel();
}

void TF_DetailGrid5::NovoRegistro(Query& MTable) {
    MainTable = &MTable;
    readRights();
    giveBackSavedStates();
    // With SaveObjectsNow false FormActivate returns at once, so a new record opens with its
    // controls usable.
    SaveObjectsNow = SaveObjectsIns = SaveObjectsUpd = SaveObjectsDel = false;
    applyInsertRight();
    // Starts the insert before the window shows, so the show step already finds the new row. If
    // the insert fails, the window does not open.
    Novo();
    try {
        Application::instance().showModal(*this);
    } catch (...) {
        cancelPendingEdit();
        throw;
    }
    cancelPendingEdit();
}

void TF_DetailGrid5::AlteraRegistro(Query& MTable) {
    MainTable = &MTable;
    readRights();
    // An earlier read-only opening is undone whole, show handler and control states alike,
    // so every opening starts from the states as designed and the rights read now decide.
    giveBackSavedStates();
    applyInsertRight();
    // This flag alone starts the read-only mode at the next activation; the three below only
    // decide the items of PopupMenu2. With NO_Update set the row still enters edit state, but the
    // controls refuse changes.
    SaveObjectsNow = NO_Update;
    SaveObjectsIns = NO_Insert;
    SaveObjectsUpd = NO_Update;
    SaveObjectsDel = NO_Delete;
    Altera();
    try {
        Application::instance().showModal(*this);
    } catch (...) {
        cancelPendingEdit();
        throw;
    }
    cancelPendingEdit();
}

// Pergunta true asks the user and overwrites Retorno; false takes the caller's Retorno as the
// answer. So Pergunta false with Retorno mrYes deletes without a question, and any other Retorno
// does nothing.
void TF_DetailGrid5::ExcluiRegistro(Query& MTable, bool Pergunta, int Retorno) {
    if (Pergunta) {
        const int answer = Application::instance().messageBox(
            siLang_F_DetailGrid5.text(QStringLiteral("IDS_0")), platform::MessageKind::Confirmation,
            MessageButton::Yes | MessageButton::No);
        Retorno = answer == MessageButton::Yes ? mrYes : mrNo;
    }
    if (Retorno != mrYes) return;
    MainTable = &MTable;
    dbaccess::Database& db = MainTable->database();
    // A transaction already active is joined, not nested, and the commit below then ends it
    // together with whatever the caller had done in it.
    if (!db.inTransaction()) db.startTransaction();
    try {
        MainTable->remove();
        MainTable->applyUpdates();
        // Runs inside the transaction, after the deletion reached the database, so an exception
        // from the handler undoes both. The argument is true for a deletion and false for a save.
        OnCommit(true);
        if (db.inTransaction()) db.commit();
    } catch (...) {
        rollbackQuietly(db);
        // The rollback restores the database only; this drops the deletion still held in the
        // query's cached updates.
        Cancela();
        throw;
    }
    // Waits for the commit: until the database has kept the change, the cached updates must stay
    // available to be cancelled.
    MainTable->commitUpdates();
}

// Opens the record for viewing: the row is not put in edit state, and the two buttons that save
// are disabled with their menu items. The rights are not read again.
void TF_DetailGrid5::ConsultaRegistro(Query& MTable) {
    MainTable = &MTable;
    platform::SpeedButton* const buttons[] = {B_Grava, B_Novo};
    platform::MenuItem* const items[] = {Grava1, Novo1};
    // Remembers the states as found instead of enabling everything afterwards: a B_Novo disabled
    // by an earlier rights check stays disabled after the viewing.
    const bool buttonStates[] = {B_Grava->isEnabled(), B_Novo->isEnabled()};
    const bool itemStates[] = {Grava1->isEnabled(), Novo1->isEnabled()};
    for (int i = 0; i < 2; ++i) {
        buttons[i]->setEnabled(false);
        items[i]->setEnabled(false);
    }
    auto giveBack = [&] {
        for (int i = 0; i < 2; ++i) {
            buttons[i]->setEnabled(buttonStates[i]);
            items[i]->setEnabled(itemStates[i]);
        }
    };
    try {
        Application::instance().showModal(*this);
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
}

// --- Steps --------------------------------------------------------------------------------

void TF_DetailGrid5::Novo() {
    MainTable->insert();
}

void TF_DetailGrid5::Altera() {
    MainTable->edit();
}

// Saves the current row in one transaction. The order matters: post moves the typed values into
// the cached updates, applyUpdates sends them, OnCommit adds the screen's own work, and only then
// is all of it committed.
void TF_DetailGrid5::Grava() {
    dbaccess::Database& db = MainTable->database();
    if (!db.inTransaction()) db.startTransaction();
    try {
        MainTable->post();
        MainTable->applyUpdates();
        OnCommit(false);
        if (db.inTransaction()) db.commit();
    } catch (...) {
        rollbackQuietly(db);
        try {
            // Puts the row back in edit state, so the user can correct the values and save again
            // in the same window.
            Altera();
        } catch (...) {
            // the save's error is the one to report
        }
        throw;
    }
    MainTable->commitUpdates();
}

void TF_DetailGrid5::Cancela() {
    MainTable->cancelUpdates();
}

// Finishes the focused control as if the user had left it, so that its last text and its exit
// handler's work are in the row before a save. An exception from the handler passes on and stops
// the caller's save.
void TF_DetailGrid5::ExecutaOnExit() {
    // Guarded pointers, because an exit handler may destroy the very control it runs for.
    QPointer<QWidget> active = focusWidget();
    QPointer<platform::DbEdit> edit = qobject_cast<platform::DbEdit*>(active.data());
    platform::DbEdit::ExitHandler handler;
    if (edit) {
        handler = edit->onExit();
        // Taken off while the focus is cleared, so leaving the box does not run the handler; the
        // explicit call below runs it once.
        edit->setOnExit({});
    }
    auto giveBack = [&] {
        if (edit) edit->setOnExit(handler);
        // The handler may have hidden or disabled the control, and then the focus is not forced
        // back to it.
        if (active && active->isEnabled() && active->isVisible() && active->focusPolicy() != Qt::NoFocus)
            active->setFocus(Qt::OtherFocusReason);
    };
    try {
        // The text being typed goes into its field before the focus leaves, so it is written
        // also while the window is not the active one.
        if (edit) edit->exitCheck();
        if (active) active->clearFocus();
        if (edit && handler) handler(*edit);
    } catch (...) {
        giveBack();
        throw;
    }
    giveBack();
}

// --- Handlers -----------------------------------------------------------------------------

void TF_DetailGrid5::B_NovoClick() {
    // If this step or the save throws, Novo is not reached and the row on screen stays the one
    // being edited.
    ExecutaOnExit();
    Grava();
    Novo();
    if (OnShow) {
        // Called through a copy, because the handler may assign OnShow, and a function object must
        // not be replaced while it runs. The show step is repeated so the new record starts like a
        // fresh opening, by default on the first field.
        const std::function<void()> show = OnShow;
        show();
    }
}

void TF_DetailGrid5::B_GravaClick() {
    // An exception here or in Grava skips close, so the window stays open with the typed data.
    ExecutaOnExit();
    Grava();
    close();
}

void TF_DetailGrid5::B_SairClick() {
    // The question about unsaved data belongs to FormClose, so this button and the title bar's
    // close button ask alike.
    close();
}

void TF_DetailGrid5::Novo1Click() {
    B_Novo->performClick();
}

void TF_DetailGrid5::Grava1Click() {
    B_Grava->performClick();
}

void TF_DetailGrid5::Sair1Click() {
    B_Sair->performClick();
}

void TF_DetailGrid5::FormCreate() {
    // Replaces whatever OnCommit held, so a handler has to be assigned after this step to survive.
    OnCommit = [](bool) {};
    // A control named in ActiveControl wins over the one that has the focus at this moment. The
    // choice is made once and serves all later openings.
    FirstTabField = ActiveControl ? ActiveControl.data() : focusWidget();
}

void TF_DetailGrid5::FormShow() {
    if (FirstTabField && FirstTabField->isEnabled() && FirstTabField->isVisible() &&
        FirstTabField->focusPolicy() != Qt::NoFocus)
        FirstTabField->setFocus(Qt::OtherFocusReason);
}

// Keeps the list and its counter in step. The show entry must already be in place, since
// giveBackSavedStates takes entry 0 for it.
void TF_DetailGrid5::saveState(QObject& object, const QString& className, bool enabled, bool readOnly) {
    TSavedObject saved;
    saved.SavedObject = &object;
    saved.SavedClass = className;
    saved.Enabled = enabled;
    saved.ReadOnly = readOnly;
    SavedObjects.push_back(std::move(saved));
    ++SavedObjectsCount;
}

// Turns the window read-only when AlteraRegistro asked for it. It is called on show and on window
// activation, so the flag test comes first and makes the other calls cheap.
void TF_DetailGrid5::FormActivate() {
    if (!SaveObjectsNow) return;
    raise();
    activateWindow();
    // A second read-only opening without NovoRegistro or AlteraRegistro in between keeps
    // the states saved first, which are the ones as designed.
    giveBackSavedStates();
    TSavedObject showEntry;
    showEntry.OnShow = OnShow;
    // Left empty while the window is read-only, so a later show event finds no show step to run;
    // the handler itself waits in entry 0.
    OnShow = nullptr;
    SavedObjects.push_back(std::move(showEntry));
    SavedObjectsCount = 1;

    // Exact classes only: descendants of these classes are left alone. The menu items the
    // rights decide get their states once every item has been saved as it was.
    bool menuItemSaved = false;
    // The search goes through all levels below the window, so controls a derived screen places on
    // inner panels are covered too.
    const QList<QObject*> owned = findChildren<QObject*>();
    for (QObject* object : owned) {
        const std::type_info& kind = typeid(*object);
        if (kind == typeid(platform::SpeedButton)) {
            // The exit button, like the exit item below, stays usable, or the user would have no
            // command left to leave the window.
            if (object == B_Sair) continue;
            auto* button = static_cast<platform::SpeedButton*>(object);
            saveState(*button, speedButtonClass(), button->isEnabled(), false);
            button->setEnabled(false);
        } else if (kind == typeid(platform::MenuItem)) {
            if (object == Sair1) continue;
            auto* item = static_cast<platform::MenuItem*>(object);
            saveState(*item, menuItemClass(), item->isEnabled(), false);
            item->setEnabled(false);
            menuItemSaved = true;
        } else if (kind == typeid(platform::DbGrid)) {
            auto* grid = static_cast<platform::DbGrid*>(object);
            saveState(*grid, dbGridClass(), grid->isEnabled(), grid->isReadOnly());
            // The grid is not disabled, only made read-only, so its rows can still be looked
            // through.
            grid->setReadOnly(true);
        } else if (kind == typeid(platform::DbEdit)) {
            // A box nobody may save takes no typing either, rather than a value it then refuses.
            auto* edit = static_cast<platform::DbEdit*>(object);
            saveState(*edit, dbEditClass(), edit->isEnabled(), edit->isLocked());
            edit->setLocked(true);
        }
    }
    if (menuItemSaved) {
        // With inserting allowed but updating and deleting denied, Adiciona1 is enabled while
        // Modifica1 and Exclui1 are disabled.
        Adiciona1->setEnabled(!SaveObjectsIns);
        Modifica1->setEnabled(!SaveObjectsUpd);
        Exclui1->setEnabled(!SaveObjectsDel);
    }
    // Marks the request as served, so further activations of the same opening return at the first
    // line.
    SaveObjectsNow = SaveObjectsIns = SaveObjectsUpd = SaveObjectsDel = false;
}

// Decides whether the window may close. Setting Action to caNone keeps it open, and so does an
// exception, because closeEvent then never sees the step finish.
void TF_DetailGrid5::FormClose(TCloseAction& Action) {
    if (MainTable == nullptr || NO_Update) return;
    // Text still being typed must reach its field first, or the checks below would miss it.
    if (inEditOrInsert()) ExecutaOnExit();
    // Without cached updates no question is asked; the opening routine cancels an edit still open
    // once the window has closed.
    if (!MainTable->cachedUpdates()) return;
    // Two kinds of change count: rows posted but not yet sent, and values in the current row not
    // posted yet.
    if (!MainTable->updatesPending() && !HouveAlteracao(MainTable)) return;
    const int answer = Application::instance().messageBox(
        siLang_F_DetailGrid5.text(QStringLiteral("IDS_1")), platform::MessageKind::Confirmation,
        MessageButton::Yes | MessageButton::No | MessageButton::Cancel);
    // Anything but Yes or No, such as Cancel, leaves the data alone and the window open.
    if (answer == MessageButton::Yes)
        Grava();
    else if (answer == MessageButton::No)
        Cancela();
    else
        Action = caNone;
}

// Makes Enter move on to the next control. Setting Key to the null character tells previewKeyPress
// that the key is used up.
void TF_DetailGrid5::FormKeyPress(QChar& Key) {
    if (Key != QLatin1Char('\r')) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && isAncestorOf(focus)) {
        // In a multi-line editor Enter has to insert a line break, so the key passes through
        // unchanged.
        if (qobject_cast<QTextEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr)
            return;
        if (auto* grid = qobject_cast<platform::DbGrid*>(focus)) {
            grid->selectNextColumn();
            Key = QChar(); // moved here; the grid must not move once more
            return;
        }
    }
    Key = QChar();
    focusNextChild();
}

// Sorts the grid's query by the clicked title's column; a column without a field is ignored.
void TF_DetailGrid5::CliqueTitulo(platform::DbGrid& grid, int column) {
    platform::WaitCursor wait;
    const dbaccess::Field* field = grid.queryModel()->fieldOfColumn(column);
    Query* query = grid.queryModel()->dataSet();
    if (field == nullptr || query == nullptr) return;
    framework::sortQuery(*query, framework::orderByField(field->name()),
                         framework::WhereMarkerRule::OnFirstSort);
}

// Translates a key event into the single character FormKeyPress works on, and returns true when
// that character was consumed and must not reach the control. Enter in an edit box goes in as a
// carriage return and comes back null, giving true; in a text editor it comes back unchanged,
// giving false.
bool TF_DetailGrid5::previewKeyPress(QKeyEvent& event) {
    QChar key;
    // Shift is not among the tested modifiers, so Shift+Enter counts as plain Enter.
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && plain)
        key = QLatin1Char('\r');
    else if (!event.text().isEmpty())
        key = event.text().at(0);
    else
        return false; // keys without a character reach the control only
    const QChar typed = key;
    Application::instance().guard([&] { FormKeyPress(key); });
    return typed != QChar() && key == QChar();
}

// --- Window events ------------------------------------------------------------------------

void TF_DetailGrid5::showEvent(QShowEvent* event) {
    // Comes first because the show step below depends on FirstTabField, which FormCreate sets.
    afterConstruction();
    QWidget::showEvent(event);
    // Centred on the first show only, so a window the user has moved reopens where it was left.
    if (!centred_) {
        centred_ = true;
        if (QScreen* shownOn = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(shownOn->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    // A spontaneous event comes from the window system, as when a minimized window is restored.
    // That is no new opening, so the show step must not move the focus again.
    if (event->spontaneous()) return;
    Application& app = Application::instance();
    if (OnShow) {
        const std::function<void()> show = OnShow;
        app.guard(show);
    }
    // The window is active once shown; the activation step follows the show step.
    app.guard([this] { FormActivate(); });
}

void TF_DetailGrid5::closeEvent(QCloseEvent* event) {
    TCloseAction action = caHide;
    bool done = false;
    Application::instance().guard([&] {
        FormClose(action);
        // Reached only if FormClose returned normally. When it fails inside the guard, for
        // instance because the save failed, done stays false and the window does not close over
        // unsaved data.
        done = true;
    });
    if (!done || action == caNone) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

bool TF_DetailGrid5::event(QEvent* event) {
    // Also covers activations without a show event, as when the user returns from another window.
    if (event->type() == QEvent::WindowActivate) Application::instance().guard([this] { FormActivate(); });
    return QWidget::event(event);
}
