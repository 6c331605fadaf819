#pragma once
// The base of the record screens: a modal window over one row of a query that belongs to
// the caller (usually a browse screen's MainTable), never a copy of it. It brings four
// ways in (insert, alter, delete, look), the save in one transaction with a hook that
// runs inside it, the question on closing with pending changes, a read-only mode for
// users without the update right, the exit check of the field being edited before any
// save, Enter moving between fields, and sorting a DB grid by a column title.
#include "framework/UserRights.h"
#include "platform/lang/TranslationTable.h"
#include "platform/ui/ContextMenu.h"

#include <QChar>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <vector>

class QFrame;

namespace dbaccess {
class Query;
}

namespace platform {
class DbGrid;
class SpeedButton;
} // namespace platform

class TF_DetailGrid5 : public QWidget, public platform::KeyPreview, public framework::ScreenRights {
    Q_OBJECT
public:
    // What closing the window does; caNone keeps it open.
    enum TCloseAction { caNone, caHide, caFree, caMinimize };
    // The answer Yes of a confirmation, as ExcluiRegistro's Retorno carries it.
    static constexpr int mrYes = 6;
    static constexpr int mrNo = 7;

    explicit TF_DetailGrid5(QWidget* parent = nullptr);
    ~TF_DetailGrid5() override;

    QFrame* Panel_ToolBar = nullptr;
    QFrame* Panel_TopToolBar = nullptr;
    QWidget* ToolBar1 = nullptr;
    QFrame* Bevel_Panel = nullptr;
    QFrame* Template_Separator1 = nullptr;
    QFrame* Template_Separator2 = nullptr;
    platform::SpeedButton* B_Novo = nullptr;
    platform::SpeedButton* B_Grava = nullptr;
    platform::SpeedButton* B_Sair = nullptr;

    platform::ContextMenu* PopupMenu1 = nullptr;
    platform::MenuItem* Novo1 = nullptr;
    platform::MenuItem* Grava1 = nullptr;
    QAction* N1 = nullptr;
    platform::MenuItem* Sair1 = nullptr;
    // Offered to a descendant for its detail grid; attached to nothing here.
    platform::ContextMenu* PopupMenu2 = nullptr;
    platform::MenuItem* Adiciona1 = nullptr;
    platform::MenuItem* Modifica1 = nullptr;
    platform::MenuItem* Exclui1 = nullptr;

    platform::TranslationTable siLang_F_DetailGrid5;

    // The caller's query, set by each way in; not owned.
    dbaccess::Query* MainTable = nullptr;
    // The control focused when the window is shown.
    QPointer<QWidget> FirstTabField;
    // Runs inside the save (false) and delete (true) transactions, after the cached change
    // has been applied and before the commit. A failure counts as a failure of the save.
    std::function<void(bool isDelete)> OnCommit;
    // The window's show handler (FormShow as designed). The read-only mode takes it away
    // for the rest of that opening; the next NovoRegistro or AlteraRegistro gives it back.
    std::function<void()> OnShow;

    // Where a descendant puts its controls, under the tool bar.
    QWidget* clientArea() const { return clientArea_; }

    // The four ways in; each takes the caller's query, which must use cached updates, have
    // an update object and be open on the row to work on. NovoRegistro and AlteraRegistro
    // read the user's rights and first give back whatever an earlier read-only opening
    // disabled, so each opening starts from the states as designed; AlteraRegistro without
    // the update right then enters the read-only mode. ExcluiRegistro deletes only when
    // Retorno is (or the question answers) mrYes. ConsultaRegistro shows the row with the
    // save actions disabled and leaves the query's state alone.
    void NovoRegistro(dbaccess::Query& MTable);
    void AlteraRegistro(dbaccess::Query& MTable);
    void ExcluiRegistro(dbaccess::Query& MTable, bool Pergunta, int Retorno);
    void ConsultaRegistro(dbaccess::Query& MTable);

    void Novo();
    void Altera();
    // The save step: post, apply and commit in one transaction; on failure the transaction
    // is rolled back, the row is in edit again and the error goes on.
    void Grava();
    // Discards every cached change of MainTable (an open edit first).
    void Cancela();
    // Writes and checks the field being edited: takes the focus off it and runs its exit
    // handler once; the handler's failure ends the action that asked.
    void ExecutaOnExit();

    virtual void B_NovoClick();
    virtual void B_GravaClick();
    virtual void B_SairClick();
    virtual void Novo1Click();
    virtual void Grava1Click();
    virtual void Sair1Click();
    virtual void FormCreate();
    virtual void FormShow();
    virtual void FormActivate();
    virtual void FormClose(TCloseAction& Action);
    // A typed character, before the focused control sees it; QChar() swallows it.
    virtual void FormKeyPress(QChar& Key);
    // Sorts the query behind a DB grid by the field of one of its columns.
    virtual void CliqueTitulo(platform::DbGrid& grid, int column);

    // Runs the creation handler once, after every constructor has run. createForm5 calls
    // it; showing the window runs it when nobody did.
    void afterConstruction();

    bool previewKeyPress(QKeyEvent& event) override;

protected:
    // The control a descendant designs as active at creation: FormCreate makes it the
    // first field.
    QPointer<QWidget> ActiveControl;

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;

private:
    // A control state the read-only mode changed; entry 0 keeps the show handler instead.
    struct TSavedObject {
        QPointer<QObject> SavedObject;
        QString SavedClass;
        bool Enabled = false;
        bool ReadOnly = false;
        std::function<void()> OnShow;
    };

    void readRights();
    void applyInsertRight();
    void giveBackSavedStates();
    void saveState(QObject& object, const QString& className, bool enabled, bool readOnly);
    bool inEditOrInsert() const;
    void cancelPendingEdit();

    QWidget* clientArea_ = nullptr;
    // Entry 0 and one entry per saved control; the table grows as needed, so no control of
    // a large window escapes the read-only mode.
    std::vector<TSavedObject> SavedObjects;
    int SavedObjectsCount = 0;
    bool SaveObjectsNow = false;
    bool SaveObjectsIns = false;
    bool SaveObjectsUpd = false;
    bool SaveObjectsDel = false;
    bool created_ = false;
    bool centred_ = false;
};
