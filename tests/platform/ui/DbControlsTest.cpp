// Data-aware controls over a real database in memory, driven with keys and clicks: what the
// user types or chooses goes into the dataset, and dataset changes show in the controls.
#include "platform/ui/DbCheckBox.h"
#include "platform/ui/DbComboBox.h"
#include "platform/ui/DbDateEdit.h"
#include "platform/ui/DbEdit.h"
#include "platform/ui/DbLookupComboBox.h"
#include "platform/ui/DbText.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/FormatSettings.h"
#include "support/MemoryDatabase.h"
#include "support/ModuleGuiEnvironment.h"

#include <QTest>
#include <QVBoxLayout>

#include "support/BrazilianSettings.h"

#include <gtest/gtest.h>

using dbaccess::Query;

namespace {

// Lots with a company code looked up in a company list.
class DbControlsTest : public ::testing::Test {
protected:
    // Opens two datasets on the in-memory database: the lots the controls edit and the companies
    // the lookup lists. The tests add their controls once the window is on screen; a failed
    // assertion here skips the test body.
    void SetUp() override {
        // The handler captures this fixture while the application object lives on, so TearDown
        // must take it off again.
        platform::Application::instance().setExceptionHandler(
            [this](const std::exception& e) { errors << QString::fromUtf8(e.what()); });
        m.exec(QStringLiteral("create table EMPRESA (CODIGO number, NOME varchar2(20))"));
        m.exec(QStringLiteral("insert into EMPRESA values (10, 'Matriz')"));
        m.exec(QStringLiteral("insert into EMPRESA values (20, 'Filial')"));
        // The two rows differ in every column, so a control that misses a move to the next record
        // shows a wrong value. The null date in the second row is typed, since the union takes its
        // type from the first.
        lots = m.query(
            QStringLiteral("select 1 ID, 'Lote A' DESCRICAO, 1500.5 PESO, 'S' COMPLETO, 'A' SITUACAO, "
                           "10 EMPRESA, to_date('15/03/2024', 'dd/mm/yyyy') DATA from DUAL union all "
                           "select 2, 'Lote B', 20, 'N', 'F', 20, null from DUAL"));
        lotSource.setDataSet(lots.get());
        lots->open();
        companies = m.query(QStringLiteral("select CODIGO, NOME from EMPRESA order by CODIGO"));
        // The hook is in place before the open, so a scroll caused by opening counts too. A test
        // must compare with a count it took itself, not with zero.
        companies->afterScroll = [this](Query&) { ++companyScrolls; };
        companySource.setDataSet(companies.get());
        companies->open();
        window.setLayout(new QVBoxLayout);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    void TearDown() override {
        platform::Application::instance().setExceptionHandler(nullptr);
    }

    // Makes a control of the given type, binds it to the lots and returns it; the window owns it.
    // The show() is needed because the window is already visible, and Qt does not show a child
    // added later by itself.
    template <class T> T* add(const QString& field) {
        auto* control = new T(&window);
        window.layout()->addWidget(control);
        control->setDataSource(&lotSource);
        control->setDataField(field);
        control->show();
        return control;
    }

    // Reads the current record straight from the dataset, so a check does not depend on what the
    // control displays.
    QString value(const char* field) { return lots->fieldByName(QString::fromUtf8(field)).asString(); }

    dbtest::MemoryDatabase m;
    // Members are destroyed in reverse order: the window with its controls goes first, then the
    // data sources, then these queries and last the database they read. Keep that order when
    // adding members.
    std::unique_ptr<Query> lots, companies;
    dbaccess::DataSource lotSource, companySource;
    QWidget window;
    QStringList errors;
    int companyScrolls = 0;
    testsupport::BrazilianSettings brazilian;
};

TEST_F(DbControlsTest, TypingIntoAnEditEditsTheField) {
    auto* edit = add<platform::DbEdit>(QStringLiteral("DESCRICAO"));
    EXPECT_EQ(edit->text(), QStringLiteral("Lote A"));
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Novo"));
    // No test code calls for edit mode: the first key typed has to bring the dataset into it.
    EXPECT_EQ(lots->state(), Query::State::Edit);
    EXPECT_EQ(value("DESCRICAO"), QStringLiteral("Novo"));
    EXPECT_EQ(edit->text(), QStringLiteral("Novo"));

    // Cancelling drops the typed text from the record, and the control must show the stored value
    // again without being touched.
    lots->cancel();
    EXPECT_EQ(edit->text(), QStringLiteral("Lote A"));
    lots->next();
    EXPECT_EQ(edit->text(), QStringLiteral("Lote B"));
}

TEST_F(DbControlsTest, NumberIsWrittenWithTheLocaleAndShownInTheDisplayFormat) {
    lots->fieldByName(QStringLiteral("PESO")).displayFormat = QStringLiteral("##,###,##0.000");
    auto* edit = add<platform::DbEdit>(QStringLiteral("PESO"));
    EXPECT_EQ(edit->text(), QStringLiteral("1.500,500"));
    edit->setFocus();
    edit->selectAll();
    // The number is typed with a decimal comma and no thousands separator, unlike the display
    // format, which turns 1500.5 into 1.500,500. exitCheck() then runs the leaving step without
    // moving the focus, and the field must hold 2345.25.
    QTest::keyClicks(edit, QStringLiteral("2345,25"));
    edit->exitCheck();
    EXPECT_DOUBLE_EQ(lots->fieldByName(QStringLiteral("PESO")).asFloat(), 2345.25);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DbControlsTest, ExitHandlerCanBeTakenOffAndPutBack) {
    auto* edit = add<platform::DbEdit>(QStringLiteral("DESCRICAO"));
    int exits = 0;
    edit->setOnExit([&](platform::DbEdit&) { ++exits; });
    auto* other = add<platform::DbEdit>(QStringLiteral("SITUACAO"));
    edit->setFocus();
    other->setFocus();
    EXPECT_EQ(exits, 1);

    // Kept as a copy, so clearing the handler on the next line does not empty it. The count stays
    // at 1 while no handler is set and reaches 2 once the copy is back.
    const platform::DbEdit::ExitHandler saved = edit->onExit();
    edit->setOnExit(nullptr);
    edit->exitCheck();
    EXPECT_EQ(exits, 1);
    edit->setOnExit(saved);
    edit->exitCheck();
    EXPECT_EQ(exits, 2);
}

TEST_F(DbControlsTest, TextShowsTheFieldAndFollowsTheDataset) {
    auto* text = add<platform::DbText>(QStringLiteral("PESO"));
    lots->fieldByName(QStringLiteral("PESO")).displayFormat = QStringLiteral("#,0.000");
    // The format was set after the control had been bound, so the dataset is moved before the text
    // is read.
    lots->first();
    EXPECT_EQ(text->text(), QStringLiteral("1.500,500"));
    lots->next();
    EXPECT_EQ(text->text(), QStringLiteral("20,000"));
}

TEST_F(DbControlsTest, CheckBoxStoresItsCheckedAndUncheckedValues) {
    auto* box = add<platform::DbCheckBox>(QStringLiteral("COMPLETO"));
    box->setValueChecked(QStringLiteral("S"));
    box->setValueUnchecked(QStringLiteral("N"));
    EXPECT_TRUE(box->isChecked());
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(lots->state(), Query::State::Edit);
    EXPECT_EQ(value("COMPLETO"), QStringLiteral("N"));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_EQ(value("COMPLETO"), QStringLiteral("S"));
    // The pending edit is dropped before the move, so the second row is reached with nothing left
    // to save. That row holds N, the unchecked value.
    lots->cancel();
    lots->next();
    EXPECT_FALSE(box->isChecked());
}

TEST_F(DbControlsTest, ComboBoxWritesTheChosenItem) {
    auto* combo = add<platform::DbComboBox>(QStringLiteral("SITUACAO"));
    combo->setItems({QStringLiteral("A"), QStringLiteral("F"), QStringLiteral("I")});
    EXPECT_EQ(combo->currentText(), QStringLiteral("A"));
    combo->setFocus();
    // Down moves from A to F with the list closed, and the choice must reach the field at once,
    // without leaving the control.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(value("SITUACAO"), QStringLiteral("F"));
    EXPECT_EQ(lots->state(), Query::State::Edit);
}

TEST_F(DbControlsTest, LookupComboShowsTheListFieldAndWritesTheKey) {
    auto* combo = add<platform::DbLookupComboBox>(QStringLiteral("EMPRESA"));
    combo->setListSource(&companySource);
    combo->setKeyField(QStringLiteral("CODIGO"));
    combo->setListField(QStringLiteral("NOME"));
    // Taken after the list is set up, so only scrolls caused by following the lots or by choosing
    // an item would change the count.
    const int scrollsBefore = companyScrolls;
    ASSERT_EQ(combo->count(), 2);
    EXPECT_EQ(combo->currentText(), QStringLiteral("Matriz"));
    lots->next();
    EXPECT_EQ(combo->currentText(), QStringLiteral("Filial"));

    combo->setFocus();
    // The second lot has company 20, shown as Filial. Up selects Matriz, the item above, and the
    // field must receive its key 10, not its name.
    QTest::keyClick(combo, Qt::Key_Up);
    EXPECT_EQ(lots->fieldByName(QStringLiteral("EMPRESA")).asInteger(), 10);
    EXPECT_EQ(companyScrolls, scrollsBefore); // the list's dataset never moved
    EXPECT_EQ(companies->recNo(), 1);
}

TEST_F(DbControlsTest, DateEditTypesThroughItsMask) {
    auto* date = add<platform::DbDateEdit>(QStringLiteral("DATA"));
    // In a Qt mask 0 stands for a digit that may be missing, which lets the box be emptied for a
    // null date; the character after the semicolon fills the blanks.
    EXPECT_EQ(date->inputMask(), QStringLiteral("00/00/0000;_"));
    EXPECT_EQ(date->text(), QStringLiteral("15/03/2024"));

    struct Case {
        const char* typed;
        const char* stored; // yyyy-MM-dd, "" for null, nullptr for refused
    };
    // The order counts: the empty case follows a stored date, so it proves that null replaces a
    // value. The last entry fits the mask but names 31 February, so commit() must throw.
    const Case cases[] = {{"25122024", "2024-12-25"}, {"", ""}, {"31022024", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        date->setFocus();
        date->selectAll();
        // Clears the digits of the previous case. Without it the empty case, which types nothing,
        // would commit the old date again.
        QTest::keyClick(date, Qt::Key_Delete);
        QTest::keyClicks(date, QString::fromUtf8(c.typed));
        if (!c.stored) {
            EXPECT_THROW(date->commit(), dbaccess::ConversionError);
            continue;
        }
        date->commit();
        const dbaccess::Field& f = lots->fieldByName(QStringLiteral("DATA"));
        // A null QString equals an empty one in Qt, so a null field matches the empty expected
        // text.
        EXPECT_EQ(f.isNull() ? QString() : f.asDateTime().date().toString(Qt::ISODate),
                  QString::fromUtf8(c.stored));
    }
}

} // namespace
