// The translation dispatcher and per-screen tables, on a small real form.
#include "platform/lang/TranslationTable.h"
#include "platform/lang/LanguageDispatcher.h"

#include "support/ModuleGuiEnvironment.h"
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "platform/db/FormatSettings.h"
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>

using platform::LanguageDispatcher;
using platform::TranslationTable;
namespace Language = platform::Language;

namespace {

// A form with the kinds of components screens translate, and its table.
class SampleForm : public QWidget {
public:
    // The table is the last member, so the widgets already exist when it is built, and it is
    // destroyed before the base class deletes them. The constructor works in a fixed order: name
    // the components, register their texts, then apply.
    explicit SampleForm(LanguageDispatcher* dispatcher) : siLang_F_Sample(this, dispatcher) {
        setObjectName(QStringLiteral("F_Sample"));
        setWindowTitle(QStringLiteral("Lotes"));
        // Entries refer to components by object name, so the names must be set before apply()
        // looks them up.
        B_Novo->setObjectName(QStringLiteral("B_Novo"));
        B_Pesquisa->setObjectName(QStringLiteral("B_Pesquisa"));
        L_Nome->setObjectName(QStringLiteral("L_Nome"));
        G_Estado->setObjectName(QStringLiteral("G_Estado"));
        Novo1->setObjectName(QStringLiteral("Novo1"));
        // An action is no widget; its entry has the same texts as B_Novo but its own key, so both
        // must be rewritten.
        addAction(Novo1);

        // Texts are given in the order Portuguese, Spanish, English. One that is left out or
        // nullopt falls back to Portuguese: the caption has no English, so English shows "Lotes",
        // and B_Pesquisa reads "&Pesquisa" in all three. B_Inexistente names no component of the
        // form, and apply() has to pass over it. The IDS strings belong to no component and are
        // read through text().
        siLang_F_Sample
            .addComponent(TranslationTable::CaptionKey(), QStringLiteral("Lotes"), QStringLiteral("Lotes ES"),
                          std::nullopt)
            .addComponent(QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
                          QStringLiteral("&New"))
            .addComponent(QStringLiteral("Novo1"), QStringLiteral("&Novo"), QStringLiteral("&Nuevo"),
                          QStringLiteral("&New"))
            .addComponent(QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisa"))
            .addComponent(QStringLiteral("L_Nome"), QStringLiteral("Nome"), QStringLiteral("Nombre"),
                          QStringLiteral("Name"))
            .addComponent(QStringLiteral("G_Estado"), QStringLiteral("Situação"), QStringLiteral("Estado"),
                          QStringLiteral("State"))
            .addProperty(QStringLiteral("B_Novo"), "toolTip", QStringLiteral("Inclui um lote"))
            .addComponent(QStringLiteral("B_Inexistente"), QStringLiteral("sem componente"))
            .addString(QStringLiteral("IDS_0"), QStringLiteral("Listagem "), QStringLiteral("Listado"),
                       QStringLiteral("Report"))
            .addString(QStringLiteral("IDS_1"), QStringLiteral("Dados alterados"));
        // Writes the texts of the dispatcher's current language, which is how a form built after a
        // switch starts out right.
        siLang_F_Sample.apply();
    }

    QPushButton* B_Novo = new QPushButton(this);
    QPushButton* B_Pesquisa = new QPushButton(this);
    QLabel* L_Nome = new QLabel(this);
    QGroupBox* G_Estado = new QGroupBox(this);
    QAction* Novo1 = new QAction(this);
    TranslationTable siLang_F_Sample;
};

// The texts expected in one language. They are UTF-8 and hold accented letters, so they are
// compared through fromUtf8().
struct LanguageCase {
    int language;
    const char* caption;
    const char* novo;
    const char* pesquisa;
    const char* nome;
    const char* estado;
    const char* ids0;
};

TEST(TranslationTableTest, SwitchingLanguagesRewritesTheFormAndFallsBackToPortuguese) {
    LanguageDispatcher dispatcher;
    SampleForm form(&dispatcher);
    // Portuguese comes first and last, so the final step shows that the original texts return
    // after two other languages have overwritten them.
    const LanguageCase steps[] = {
        {Language::Portuguese, "Lotes", "&Novo", "&Pesquisa", "Nome", "Situação", "Listagem "},
        {Language::Spanish, "Lotes ES", "&Nuevo", "&Pesquisa", "Nombre", "Estado", "Listado"},
        {Language::English, "Lotes", "&New", "&Pesquisa", "Name", "State", "Report"},
        {Language::Portuguese, "Lotes", "&Novo", "&Pesquisa", "Nome", "Situação", "Listagem "},
    };
    for (const LanguageCase& step : steps) {
        SCOPED_TRACE(step.language);
        dispatcher.setActiveLanguage(step.language);
        EXPECT_EQ(dispatcher.activeLanguage(), step.language);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(step.caption));
        EXPECT_EQ(form.B_Novo->text(), QString::fromUtf8(step.novo));
        EXPECT_EQ(form.Novo1->text(), QString::fromUtf8(step.novo));
        EXPECT_EQ(form.B_Pesquisa->text(), QString::fromUtf8(step.pesquisa));
        EXPECT_EQ(form.L_Nome->text(), QString::fromUtf8(step.nome));
        EXPECT_EQ(form.G_Estado->title(), QString::fromUtf8(step.estado));
        EXPECT_EQ(form.siLang_F_Sample.text(QStringLiteral("IDS_0")), QString::fromUtf8(step.ids0));
        // IDS_1 and the tool tip were registered in Portuguese only, so they stay the same at
        // every step.
        EXPECT_EQ(form.siLang_F_Sample.text(QStringLiteral("IDS_1")), QStringLiteral("Dados alterados"));
        EXPECT_EQ(form.B_Novo->toolTip(), QStringLiteral("Inclui um lote"));
    }
}

// The language is set before the form exists and not again, so only the apply() in the form's
// constructor can produce "&New".
TEST(TranslationTableTest, AFormCreatedLaterStartsInTheActiveLanguage) {
    LanguageDispatcher dispatcher;
    dispatcher.setActiveLanguage(Language::English);
    SampleForm form(&dispatcher);
    EXPECT_EQ(form.B_Novo->text(), QStringLiteral("&New"));
}

TEST(TranslationTableTest, ALanguageOutsideOneToThreeSelectsPortuguese) {
    LanguageDispatcher dispatcher;
    SampleForm form(&dispatcher);
    for (int language : {0, 4, -1, 99}) {
        SCOPED_TRACE(language);
        // Going to English first makes the check meaningful: if an out-of-range number were merely
        // ignored, the button would still read "&New".
        dispatcher.setActiveLanguage(Language::English);
        dispatcher.setActiveLanguage(language);
        EXPECT_EQ(dispatcher.activeLanguage(), Language::Portuguese);
        EXPECT_EQ(form.B_Novo->text(), QStringLiteral("&Novo"));
    }
}

TEST(TranslationTableTest, LanguageNames) {
    EXPECT_EQ(LanguageDispatcher::languageName(1), QStringLiteral("Portuguese"));
    EXPECT_EQ(LanguageDispatcher::languageName(2), QStringLiteral("Spanish"));
    EXPECT_EQ(LanguageDispatcher::languageName(3), QStringLiteral("English"));
    EXPECT_TRUE(LanguageDispatcher::languageName(4).isEmpty());
}

TEST(TranslationTableTest, AnUnknownKeyIsAnError) {
    // Without a form or a dispatcher the table still serves its strings, in Portuguese.
    TranslationTable table;
    table.addString(QStringLiteral("IDS_0"), QStringLiteral("a"));
    EXPECT_TRUE(table.hasString(QStringLiteral("IDS_0")));
    // A missing key throws instead of giving an empty text.
    EXPECT_THROW(table.text(QStringLiteral("IDS_9")), std::invalid_argument);
    EXPECT_EQ(table.language(), Language::Portuguese); // no dispatcher
}

// Neither side owns the other, so either may go first: a table takes itself off the dispatcher's
// list, and a dispatcher clears the pointer its tables hold.
TEST(TranslationTableTest, TablesLeaveTheDispatcherWhenDestroyedAndSurviveIt) {
    auto dispatcher = std::make_unique<LanguageDispatcher>();
    auto first = std::make_unique<SampleForm>(dispatcher.get());
    SampleForm second(dispatcher.get());
    EXPECT_EQ(dispatcher->tables().size(), 2u);

    first.reset();
    EXPECT_EQ(dispatcher->tables(), std::vector<TranslationTable*>{&second.siLang_F_Sample});
    // This walks the list after the first form is gone; a table left in it would be used after its
    // destruction.
    dispatcher->setActiveLanguage(Language::Spanish);
    EXPECT_EQ(second.B_Novo->text(), QStringLiteral("&Nuevo"));

    dispatcher.reset();
    EXPECT_EQ(second.siLang_F_Sample.dispatcher(), nullptr);
    // Spanish was active and would give "Listado"; with no dispatcher the table is back to
    // Portuguese.
    EXPECT_EQ(second.siLang_F_Sample.text(QStringLiteral("IDS_0")), QStringLiteral("Listagem "));
}

TEST(TranslationTableTest, AFormDeletedBeforeItsTableIsSkipped) {
    LanguageDispatcher dispatcher;
    auto* form = new QWidget;
    auto* button = new QPushButton(form);
    button->setObjectName(QStringLiteral("B_Sair"));
    TranslationTable table(form, &dispatcher);
    table.addComponent(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("&Salir"));
    // The button is a child and goes with the form, while the table stays registered. The switch
    // below therefore reaches a table whose form no longer exists, and it must notice that and
    // write nothing.
    delete form;
    dispatcher.setActiveLanguage(Language::Spanish);
    EXPECT_EQ(table.form(), nullptr);
}

} // namespace

namespace {

// A window of the process that counts the language changes it is sent.
class CountingWindow : public QWidget {
public:
    int languageChanges = 0;

protected:
    // Counts the event and still passes it on, so the widget handles it as usual.
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) ++languageChanges;
        QWidget::changeEvent(event);
    }
};

// translate() returns the source text when no installed translator has the entry, so "Cancel" is
// also what Qt gives with no translation loaded.
QString qtCancel() {
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

// The access layer's messages follow the active language at once; Qt's own texts follow it
// only inside a scope (around the module's own dialogs) and are Qt's default for everyone
// else, before, between and after the scopes. No window of the process is told of a language
// change on the way, and the texts go back to English when the dispatcher goes.
TEST(LanguageDispatcherTest, QtsOwnTextsFollowTheLanguageOnlyInsideAScope) {
    // Created before the dispatcher and outliving it, so it would see a language change sent at
    // any point of the dispatcher's life.
    CountingWindow window;
    window.show();
    QCoreApplication::processEvents();
    {
        // Lives only in this block, so the checks after it see what its destructor leaves behind.
        LanguageDispatcher dispatcher;
        const struct {
            int language;
            const char* cancel;
        } cases[] = {{1, "Cancelar"}, {2, "Cancelar"}, {3, "Cancel"}};
        for (const auto& c : cases) {
            dispatcher.setActiveLanguage(c.language);
            // The access layer needs no scope: its language changes within setActiveLanguage().
            EXPECT_EQ(dbaccess::formatSettings().language, c.language);
            EXPECT_EQ(qtCancel(), QStringLiteral("Cancel")) << c.language;
            {
                const platform::ScopedQtTexts outer(dispatcher);
                EXPECT_EQ(qtCancel(), QString::fromUtf8(c.cancel)) << c.language;
                {
                    const platform::ScopedQtTexts nested(dispatcher);
                    EXPECT_EQ(qtCancel(), QString::fromUtf8(c.cancel)) << c.language;
                }
                // Ending the inner scope must not take the texts away from the outer one, which is
                // still open.
                EXPECT_EQ(qtCancel(), QString::fromUtf8(c.cancel)) << c.language << " after a nested scope";
            }
            // Qt posts language changes to top-level windows, so the queue is run for one to
            // arrive and be counted.
            QCoreApplication::processEvents();
            EXPECT_EQ(qtCancel(), QStringLiteral("Cancel")) << c.language;
        }
        // A change of language while a scope is open takes effect inside it.
        const platform::ScopedQtTexts open(dispatcher);
        // The scope is declared after the dispatcher, so it closes first. Going from 3 to 1 turns
        // "Cancel" into "Cancelar" with no new scope opened.
        dispatcher.setActiveLanguage(3);
        EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
        dispatcher.setActiveLanguage(1);
        EXPECT_EQ(qtCancel(), QStringLiteral("Cancelar"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(qtCancel(), QStringLiteral("Cancel"));
    // The last language set was 1, so the 3 here comes from the dispatcher's end, not from the
    // calls above.
    EXPECT_EQ(dbaccess::formatSettings().language, 3);
    EXPECT_EQ(window.languageChanges, 0);
}

} // namespace
