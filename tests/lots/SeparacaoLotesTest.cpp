// The lot list screen driven as a user would, on the lot cases' host database attached
// through the module frame: the opening filters, the state boxes and the company that
// rerun the search, the order and product boxes with their picks, checks and messages,
// the colours by state, "&Pendências" following the current lot, "&Roteiro" over every
// inconsistent lot of the boxes, opening a lot in the pre-label screen with the weight-limit
// rule, and the printout of the list.
#include "lots/SeparacaoLotes.h"

#include "data/DatabaseHelpers.h"
#include "framework/FiltroGlobal2.h"
#include "framework/NumEdit.h"
#include "lookup/PesquisaGlobal5.h"
#include "lots/ColdRoomWorklist.h"
#include "lots/KeyLookupComboBox.h"
#include "lots/PendingSamplesReport.h"
#include "lots/SeparacaoLotesDetalhe.h"
#include "module/Module.h"
#include "platform/db/Session.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "framework/Listagem.h"
#include "reports/Preview.h"
#include "support/ModuleGuiEnvironment.h"

#include "ModuleOnLotDatabase.h"

#include "support/HostileValues.h"
#include "support/StatementWatch.h"
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMap>

#include "platform/db/FormatSettings.h"
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <functional>

#include <gtest/gtest.h>
#include <iostream>

using dbaccess::Variant;
using platform::Application;
using platform::MessageButton;

namespace {

constexpr double agora = lotstest::dayD + 9.5 / 24; // 13/12/2024 09:30 on the server

class SeparacaoLotesTest : public ::testing::Test {
protected:
    void SetUp() override {
        module.emplace(*host, handle);
        app().scriptMessageAnswers({});
        app().setModalScript([this](QWidget& window) { return modal ? modal(window) : 0; });
    }
    void TearDown() override {
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        module.reset();
    }
    static Application& app() { return Application::instance(); }

    TF_SeparacaoLotes* open() {
        screen = createSeparacaoLotes();
        screen->show();
        screen->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(screen));
        return screen;
    }
    // The ids of the listed lots, in order.
    std::vector<int> lots() const {
        std::vector<int> ids;
        dbaccess::Query& q = screen->MainTable;
        if (!q.isActive()) return ids;
        const int id = q.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).index();
        for (int r = 0; r < q.viewRowCount(); ++r)
            ids.push_back(int(q.viewValue(r, id).toInt()));
        return ids;
    }
    int currentLot() const {
        return int(screen->MainTable.fieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).asInteger());
    }
    QStringList messages() const {
        QStringList texts;
        for (const platform::ShownMessage& m : app().shownMessages())
            texts << m.text;
        return texts;
    }
    void typeInto(QWidget* box, const QString& text) {
        box->setFocus(Qt::TabFocusReason);
        if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
        QTest::keyClicks(box, text);
    }
    // In the lookup dialog: the rows offered (first column as text), then OK on the row
    // whose first column reads chosen, or cancel when chosen is empty.
    std::function<int(QWidget&)> pick(const QString& chosen, QStringList* offered = nullptr) {
        return [chosen, offered](QWidget& window) {
            auto& dialog = dynamic_cast<TF_PesquisaGlobal5&>(window);
            dbaccess::Query& q = dialog.Query();
            QStringList rows;
            for (q.first(); !q.eof(); q.next())
                rows << q.field(0).asString();
            if (offered) *offered = rows;
            if (chosen.isEmpty() || !rows.contains(chosen)) {
                dialog.B_Cancela->performClick();
                return dialog.result();
            }
            for (q.first(); q.field(0).asString() != chosen; q.next()) {
            }
            dialog.B_OK->performClick();
            return dialog.result();
        };
    }
    Variant lotValue(int id, const char* column) {
        return host->scalar(
            QStringLiteral("select %1 from tarvo_pcp.lote_separacao where id_lote_separacao = :id")
                .arg(QString::fromLatin1(column)),
            {{"id", id}});
    }

    // Runs check on the open lot screen and on lot 4's pre-label screen, in each language.
    void inEachLanguageOnBothScreens(const std::function<void(QWidget& window, const char* which)>& check) {
        for (int language : {1, 2, 3}) {
            SCOPED_TRACE(language);
            app().languages().setActiveLanguage(language);
            check(*screen, "the lot screen");
            ASSERT_TRUE(screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(4)}));
            int shown = 0;
            modal = [&](QWidget& detail) {
                ++shown;
                check(detail, "the pre-label screen");
                return 0;
            };
            screen->B_Altera->click();
            EXPECT_EQ(shown, 1);
            modal = nullptr;
        }
        app().languages().setActiveLanguage(1);
    }

    std::unique_ptr<hosttest::HostTestDatabase> host = lotstest::lotDatabase();
    std::shared_ptr<dbaccess::FaultyConnection> faults =
        std::make_shared<dbaccess::FaultyConnection>(host->connection);
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), faults};
    TF_SeparacaoLotes* screen = nullptr;
    std::function<int(QWidget&)> modal;
    std::optional<lotstest::ModuleOnLotDatabase> module;
};

TEST_F(SeparacaoLotesTest, OpensOnTodaysOpenAndInconsistentLotsOfTheCurrentCompany) {
    open();
    EXPECT_EQ(screen->windowTitle(), "Lotes de Produção");
    EXPECT_EQ(screen->cmbEmpresa->keyValue().toInt(), 1);
    EXPECT_TRUE(screen->cmbEmpresa->currentText().startsWith("1 - "));
    EXPECT_EQ(screen->Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
    EXPECT_EQ(screen->edtPeriodoIni->date(), QDate(2024, 12, 13));
    EXPECT_EQ(screen->edtPeriodoFin->date(), QDate(2024, 12, 13));
    EXPECT_EQ(screen->edtOrdemProducao->value(), 0.0);
    EXPECT_EQ(screen->edtProduto->text(), "0");
    EXPECT_EQ(screen->lblOrdemProducao->text(), "<Todos>");
    EXPECT_EQ(screen->lblProduto->text(), "<Todos>");
    EXPECT_TRUE(screen->chkAbertos->isChecked());
    EXPECT_TRUE(screen->chkInconsistentes->isChecked());
    EXPECT_FALSE(screen->chkFechados->isChecked());
    // Newest sequence first; lot 6 is dated today after midnight: the period holds its whole last day.
    EXPECT_EQ(lots(), (std::vector<int>{9, 8, 4, 2, 1, 6}));
    EXPECT_EQ(currentLot(), 9);

    EXPECT_TRUE(screen->B_Novo->isHidden());
    EXPECT_TRUE(screen->B_Exclui->isHidden());
    EXPECT_TRUE(screen->B_Filtro->isHidden());
    for (platform::SpeedButton* b : {screen->B_Altera, screen->B_Localiza, screen->B_Print, screen->B_Sair})
        EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
    EXPECT_GT(screen->btnPendencias->x(), screen->B_Sair->x());
    EXPECT_EQ(screen->btnPendencias->text(), "&Pendências");
    EXPECT_EQ(screen->btnPendencias->toolTip(), "Visualizar pendências (Amostras)");

    platform::GridTableView& view = *screen->grdLoteSeparacaoDBTableView1;
    const QStringList captions{"Código Produto",
                               "Descrição",
                               "Número Lote",
                               "Peso Limite",
                               "Peso Produzido",
                               "Total Amostra",
                               "Amostra a Separar",
                               "",
                               ""};
    const QStringList fields{"CODIGO_PRODUTO",         "DESCRICAO",      "NUMERO_LOTE",
                             "PESO_LIMITE_LOTE",       "PESO_PRODUZIDO", "TOTAL_AMOSTRAS",
                             "TOTAL_AMOSTRAS_GERADAS", "LOTE_COMPLETO",  "situacao"};
    ASSERT_EQ(view.columnCount(), 9);
    for (int c = 0; c < 9; ++c) {
        EXPECT_EQ(view.column(c).caption, captions[c]);
        EXPECT_EQ(view.column(c).fieldName, fields[c]);
        EXPECT_EQ(view.column(c).visible, c < 7);
    }
    EXPECT_EQ(view.column(8).name, "grdLoteSeparacaoDBTableView1Situacao");
    // Lot 4's limit in the weight format, with the regional settings' separators.
    EXPECT_EQ(view.displayText(2, 3), dbaccess::formatSettings().locale.toString(300.0, 'f', 3));
}

TEST_F(SeparacaoLotesTest, StateBoxesAndTheCompanyRerunTheSearchButADateDoesNot) {
    open();
    screen->chkAbertos->click();
    EXPECT_EQ(lots(), (std::vector<int>{9, 8, 2}));
    screen->chkInconsistentes->click();
    EXPECT_TRUE(lots().empty());
    EXPECT_FALSE(screen->B_Altera->isEnabled());
    EXPECT_FALSE(screen->B_Print->isEnabled());
    EXPECT_FALSE(screen->btnPendencias->isEnabled());
    screen->chkFechados->click();
    EXPECT_EQ(lots(), (std::vector<int>{3}));
    screen->chkAbertos->click();
    EXPECT_EQ(lots(), (std::vector<int>{4, 3, 1, 6}));

    // A date changes nothing until "&Localiza" or the company list closes: then yesterday's
    // lot 5 joins.
    screen->edtPeriodoIni->setDate(QDate(2024, 12, 12));
    EXPECT_EQ(lots(), (std::vector<int>{4, 3, 1, 6}));
    screen->cmbEmpresa->showPopup();
    QTest::keyClick(screen->cmbEmpresa->view(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->cmbEmpresa->keyValue().toInt(), 1);
    EXPECT_EQ(lots(), (std::vector<int>{4, 3, 1, 6, 5}));
    screen->edtPeriodoIni->setDate(QDate(2024, 12, 13));
    EXPECT_EQ(lots(), (std::vector<int>{4, 3, 1, 6, 5}));
    screen->B_Localiza->click();
    EXPECT_EQ(lots(), (std::vector<int>{4, 3, 1, 6}));

    // Picking company 2 in the drop-down reruns the search on its lots.
    screen->cmbEmpresa->setFocus();
    screen->cmbEmpresa->showPopup();
    QAbstractItemView* list = screen->cmbEmpresa->view();
    const int row = screen->cmbEmpresa->findText(QStringLiteral("2 - "), Qt::MatchStartsWith);
    ASSERT_GE(row, 0);
    const QRect item = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    EXPECT_EQ(screen->cmbEmpresa->keyValue().toInt(), 2);
    EXPECT_EQ(lots(), (std::vector<int>{7}));

    // Choosing with the arrow keys while the list is closed is a pick too: the list follows
    // the company the box shows, which is the company a lot opened from it shows.
    QTest::keyClick(screen->cmbEmpresa, Qt::Key_Up);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->cmbEmpresa->keyValue().toInt(), 1);
    EXPECT_EQ(lots(), (std::vector<int>{4, 3, 1, 6}));
    QTest::keyClick(screen->cmbEmpresa, Qt::Key_Down);
    QCoreApplication::processEvents();
    EXPECT_EQ(screen->cmbEmpresa->keyValue().toInt(), 2);
    EXPECT_EQ(lots(), (std::vector<int>{7}));
}

TEST_F(SeparacaoLotesTest, TheOrderBoxChecksTheOrderWhenLeftAndNarrowsTheSearch) {
    open();
    typeInto(screen->edtOrdemProducao, QStringLiteral("1001"));
    QTest::keyClick(screen->edtOrdemProducao, Qt::Key_Return); // Enter moves on, the check runs
    EXPECT_EQ(QApplication::focusWidget(), screen->edtProduto);
    EXPECT_EQ(screen->lblOrdemProducao->text(), "OP 1001 - Desossa traseiro");
    EXPECT_EQ(lots(), (std::vector<int>{9, 8, 4, 2, 1, 6})); // no search yet
    screen->B_Localiza->click();
    EXPECT_EQ(lots(), (std::vector<int>{9, 8, 4, 2, 1}));

    // Order 1002 is yesterday's: unknown for today's period. "&Localiza" with the focus in the
    // box runs the check first; its message resets the box and the search goes on with 0.
    app().scriptMessageAnswers({MessageButton::Ok});
    typeInto(screen->edtOrdemProducao, QStringLiteral("1002"));
    screen->B_Localiza->click();
    EXPECT_EQ(messages(), QStringList{TF_SeparacaoLotes::ordemNaoCadastrada()});
    EXPECT_EQ(app().shownMessages().at(0).kind, platform::MessageKind::Information);
    EXPECT_EQ(screen->edtOrdemProducao->value(), 0.0);
    EXPECT_EQ(screen->lblOrdemProducao->text(), "<Todos>");
    EXPECT_EQ(lots(), (std::vector<int>{9, 8, 4, 2, 1, 6}));

    // With yesterday in the period it is known, and only lot 2 holds its pre-labels.
    screen->edtPeriodoIni->setDate(QDate(2024, 12, 12));
    typeInto(screen->edtOrdemProducao, QStringLiteral("1002"));
    screen->B_Localiza->click();
    EXPECT_EQ(screen->lblOrdemProducao->text(), "OP 1002 - Exportação");
    EXPECT_EQ(lots(), (std::vector<int>{2}));
}

// The shared table of hostile values pasted into the order and the product boxes, then
// "&Localiza": each box takes the value as an order number or a product code, or answers
// with its own message and goes back to "all"; the search runs no statement but those a
// plain value runs, and no row changes.
TEST_F(SeparacaoLotesTest, TheHostileTableInTheOrderAndProductBoxesIsTakenOrAnswered) {
    open();
    const std::vector<int> all = lots();
    const int lotCount =
        host->scalar(QStringLiteral("select count(*) from tarvo_pcp.lote_separacao")).toInt();
    struct Box {
        const char* what;
        QLineEdit* edit;
        QString plain;
        QString refusal;
    };
    const Box boxes[] = {
        {"order", screen->edtOrdemProducao, QStringLiteral("1001"), TF_SeparacaoLotes::ordemNaoCadastrada()},
        {"product", screen->edtProduto, QStringLiteral("1007"), TF_SeparacaoLotes::produtoNaoCadastrado()},
    };
    auto search = [&](QLineEdit* edit, const QString& typed, QStringList& texts) {
        app().clearShownMessages();
        app().scriptMessageAnswers({MessageButton::Ok});
        hostile::StatementWatch watch(*faults);
        edit->setFocus(Qt::TabFocusReason);
        edit->setText(typed);
        screen->B_Localiza->click();
        texts = watch.texts();
    };
    int tried = 0;
    for (const Box& box : boxes) {
        QStringList intended;
        search(box.edit, box.plain, intended);
        ASSERT_TRUE(messages().isEmpty());
        for (const hostile::Value& v : hostile::values()) {
            SCOPED_TRACE(testing::Message() << box.what << ": " << v.what);
            ++tried;
            QStringList texts;
            search(box.edit, v.text(), texts);
            for (const QString& t : texts)
                EXPECT_TRUE(intended.contains(t)) << "not a statement of the search:\n" << t.toStdString();
            const QStringList shown = messages();
            EXPECT_TRUE(shown.isEmpty() || shown == QStringList{box.refusal})
                << shown.join('|').toStdString();
            for (int id : lots())
                EXPECT_NE(std::find(all.begin(), all.end(), id), all.end());
            EXPECT_TRUE(std::isfinite(screen->edtOrdemProducao->value()));
        }
        box.edit->setText(QStringLiteral("0"));
    }
    EXPECT_EQ(host->scalar(QStringLiteral("select count(*) from tarvo_pcp.lote_separacao")).toInt(),
              lotCount);
    std::cout << "[hostile] order and product boxes: " << tried << " values tried\n";
}

TEST_F(SeparacaoLotesTest, F3PicksAnOrderAndCancellingLeavesTheBoxAsItWas) {
    open();
    QStringList offered;
    modal = pick(QString(), &offered);
    typeInto(screen->edtOrdemProducao, QStringLiteral("1001"));
    QTest::keyClick(screen->edtOrdemProducao, Qt::Key_F3);
    EXPECT_EQ(offered, QStringList{"1001"}); // company 1's orders of today
    EXPECT_EQ(screen->edtOrdemProducao->value(), 1001.0);
    EXPECT_EQ(screen->lblOrdemProducao->text(), "<Todos>");

    screen->edtOrdemProducao->setValue(0);
    modal = pick(QStringLiteral("1001"));
    QTest::keyClick(screen->edtOrdemProducao, Qt::Key_F3);
    EXPECT_EQ(screen->edtOrdemProducao->value(), 1001.0);
    EXPECT_EQ(screen->lblOrdemProducao->text(), "OP 1001 - Desossa traseiro");
    EXPECT_TRUE(messages().isEmpty());
}

TEST_F(SeparacaoLotesTest, TheProductPickOffersTheOrdersProductsAndAllAndTheCheckResetsAnUnknownCode) {
    open();
    // Any order: every product plus "<Todos>" (code "0").
    QStringList all;
    modal = pick(QStringLiteral("1014"), &all);
    screen->btnProduto->click();
    EXPECT_TRUE(all.contains("0"));
    EXPECT_TRUE(all.contains("1042"));
    EXPECT_EQ(screen->edtProduto->text(), "1014");
    EXPECT_FALSE(screen->lblProduto->text().startsWith('<'));
    screen->B_Localiza->click();
    EXPECT_EQ(lots(), (std::vector<int>{4}));

    // "<Todos>" writes "0".
    modal = pick(QStringLiteral("0"));
    screen->btnProduto->click();
    EXPECT_EQ(screen->edtProduto->text(), "0");
    EXPECT_EQ(screen->lblProduto->text(), "<Todos>");

    // With order 1001 chosen only its products are offered.
    screen->edtOrdemProducao->setValue(1001);
    QStringList ofTheOrder;
    modal = pick(QString(), &ofTheOrder);
    screen->btnProduto->click();
    EXPECT_LT(ofTheOrder.size(), all.size());
    EXPECT_EQ(ofTheOrder.size(), 4); // products 1, 2 and 6 of its items, and "0"
    EXPECT_TRUE(ofTheOrder.contains("0"));

    // A code that does not exist: the message, the box back to "0".
    app().scriptMessageAnswers({MessageButton::Ok});
    typeInto(screen->edtProduto, QStringLiteral("XYZ"));
    QTest::keyClick(screen->edtProduto, Qt::Key_Tab);
    EXPECT_EQ(messages(), QStringList{TF_SeparacaoLotes::produtoNaoCadastrado()});
    EXPECT_EQ(screen->edtProduto->text(), "0");
    EXPECT_EQ(screen->lblProduto->text(), "<Todos>");
}

TEST_F(SeparacaoLotesTest, AnEmptyProductBoxListsEveryProduct) {
    open();
    typeInto(screen->edtProduto, QString());
    QTest::keyClick(screen->edtProduto, Qt::Key_Backspace);
    screen->B_Localiza->click();
    EXPECT_EQ(screen->lblProduto->text(), "<Todos>");
    EXPECT_EQ(lots(), (std::vector<int>{9, 8, 4, 2, 1, 6}));
}

TEST_F(SeparacaoLotesTest, RowsAreColouredByStateAndTheSelectedRowIsWhiteOnDarkBlue) {
    open();
    screen->chkFechados->click();
    ASSERT_EQ(lots(), (std::vector<int>{9, 8, 4, 3, 2, 1, 6}));
    platform::GridTableView& view = *screen->grdLoteSeparacaoDBTableView1;
    const QColor darkBlue(0x0A, 0x24, 0x6A);
    for (int column : {0, 3, 6}) {
        SCOPED_TRACE(column);
        const platform::CustomDrawCell selected = view.cellStyle(0, column); // lot 9, current
        EXPECT_TRUE(selected.selected);
        EXPECT_EQ(selected.textColor, QColor(Qt::white));
        EXPECT_EQ(selected.background, darkBlue);
        EXPECT_EQ(view.cellStyle(1, column).textColor, QColor(0xFF, 0, 0)); // lot 8, inconsistent
        EXPECT_EQ(view.cellStyle(2, column).textColor, QColor(0, 0, 0xFF)); // lot 4, open
        EXPECT_EQ(view.cellStyle(3, column).textColor, QColor(Qt::black));  // lot 3, closed
        EXPECT_EQ(view.cellStyle(2, column).background, QColor(Qt::white));
        EXPECT_EQ(view.cellStyle(3, column).background, QColor(0xF1, 0xF0, 0xED));
    }
    screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(4)});
    EXPECT_EQ(view.cellStyle(2, 1).textColor, QColor(Qt::white));
    EXPECT_EQ(view.cellStyle(0, 1).textColor, QColor(0xFF, 0, 0));
}

TEST_F(SeparacaoLotesTest, PendenciasIsOfferedOnlyForAnInconsistentLot) {
    open();
    EXPECT_TRUE(screen->btnPendencias->isEnabled()); // lot 9
    screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(4)});
    EXPECT_FALSE(screen->btnPendencias->isEnabled());
    screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(2)});
    EXPECT_TRUE(screen->btnPendencias->isEnabled());

    int previews = 0;
    int samples = -1;
    modal = [&](QWidget&) {
        ++previews;
        samples = screen->Pendencias->Q_Relatorio.recordCount();
        return 0;
    };
    screen->btnPendencias->click();
    EXPECT_EQ(previews, 1);
    EXPECT_EQ(samples, 3); // lot 2's samples 21, 22 and 24
    EXPECT_TRUE(messages().isEmpty());
}

// Opens the current lot in the pre-label screen, sets the weight limit, saves and closes.
std::function<int(QWidget&)> saveLimit(double limit, bool* stillOpenAfterSave = nullptr) {
    return [=](QWidget& window) {
        auto& detail = dynamic_cast<TF_SeparacaoLotesDetalhe&>(window);
        detail.MainTable->fieldByName(QStringLiteral("PESO_LIMITE_LOTE")).setValue(limit);
        detail.B_Grava->click();
        if (stillOpenAfterSave) *stillOpenAfterSave = detail.isVisible();
        detail.B_Sair->click();
        return 0;
    };
}

TEST_F(SeparacaoLotesTest, TheWeightLimitMayEqualTheProducedWeightButNotFallAThousandthBelow) {
    open();
    screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(4)}); // produced 310
    ASSERT_EQ(lots(), (std::vector<int>{9, 8, 4, 2, 1, 6}));

    // The refusal, then closing the screen with the change unsaved: not saved.
    app().scriptMessageAnswers({MessageButton::Ok, MessageButton::No});
    bool stillOpen = false;
    modal = saveLimit(309.999, &stillOpen);
    screen->B_Altera->click();
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(messages().size(), 2);
    EXPECT_EQ(messages().at(0), "Atenção! o Peso Limite não pode ser menor que o peso produzido!");
    EXPECT_EQ(app().pendingMessageAnswers(), 0u);
    EXPECT_EQ(lotValue(4, "peso_limite_lote").toReal(), 300.0);
    EXPECT_EQ(currentLot(), 4);
    EXPECT_EQ(screen->MainTable.state(), dbaccess::Query::State::Browse);

    app().clearShownMessages();
    modal = saveLimit(310.0);
    QTest::keyClick(screen->grdLoteSeparacaoDBTableView1->table(), Qt::Key_Return, Qt::AltModifier);
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_EQ(lotValue(4, "peso_limite_lote").toReal(), 310.0);
    EXPECT_EQ(lotValue(4, "usuario_alteracao_peso").toText(), "TARVO");
    EXPECT_DOUBLE_EQ(lotValue(4, "data_alteracao_peso").toReal(), agora);
    // The list was read again and the same lot is current.
    EXPECT_EQ(lots(), (std::vector<int>{9, 8, 4, 2, 1, 6}));
    EXPECT_EQ(currentLot(), 4);
    EXPECT_EQ(screen->MainTable.fieldByName(QStringLiteral("PESO_LIMITE_LOTE")).asFloat(), 310.0);
}

TEST_F(SeparacaoLotesTest, ALimitChangedOnlyBeyondTheThirdDecimalIsSavedWithoutStamp) {
    open();
    screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(1)}); // limit 500
    modal = saveLimit(500.0004);
    screen->B_Altera->click();
    EXPECT_TRUE(messages().isEmpty());
    EXPECT_TRUE(lotValue(1, "usuario_alteracao_peso").isNull());
    EXPECT_TRUE(lotValue(1, "data_alteracao_peso").isNull());
    EXPECT_EQ(currentLot(), 1);
}

TEST_F(SeparacaoLotesTest, ADoubleClickOpensTheCurrentLotAndDoesNothingOnAnEmptyList) {
    open();
    int opened = 0;
    modal = [&](QWidget& window) {
        opened += dynamic_cast<TF_SeparacaoLotesDetalhe*>(&window) != nullptr;
        return 0;
    };
    emit screen->grdLoteSeparacaoDBTableView1->dblClick();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(currentLot(), 9);
    screen->chkAbertos->click();
    screen->chkInconsistentes->click();
    ASSERT_TRUE(lots().empty());
    emit screen->grdLoteSeparacaoDBTableView1->dblClick();
    EXPECT_EQ(opened, 1);
}

TEST_F(SeparacaoLotesTest, ALotThatNoLongerPassesTheFiltersLeavesTheFirstLotCurrent) {
    open();
    screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(4)});
    modal = [this](QWidget&) {
        // Meanwhile another workstation closes the lot.
        host->exec(
            QStringLiteral("update tarvo_pcp.lote_separacao set situacao = 'F' where id_lote_separacao = 4"));
        return 0;
    };
    screen->B_Altera->click();
    EXPECT_EQ(lots(), (std::vector<int>{9, 8, 2, 1, 6}));
    EXPECT_EQ(currentLot(), 9);
}

TEST_F(SeparacaoLotesTest, ImprimeListsTheGridUnderTheScreensTitleAndCtrlFFiltersTheList) {
    open();
    QString title;
    int columns = 0;
    modal = [&](QWidget&) {
        title = F_Listagem5->QRLabel1->text;
        for (const auto& e : F_Listagem5->ColumnHeaderBand1.elements())
            columns += e->kind == report::ElementKind::Label;
        return 0;
    };
    screen->B_Print->click();
    EXPECT_EQ(title, "Listagem Lotes de Produção");
    EXPECT_EQ(columns, 8); // the ninth, hidden, falls beyond the landscape page

    // The filter's menu entry works although its button is hidden.
    modal = [](QWidget& window) {
        auto& dialog = dynamic_cast<TF_FiltroGlobal2&>(window);
        dialog.Q_Criterio.append();
        dialog.Q_Criterio.fieldByName(QStringLiteral("CAMPO")).setValue(QStringLiteral("SITUACAO"));
        dialog.Q_Criterio.fieldByName(QStringLiteral("OPERADOR")).setValue(QStringLiteral("IGUAL"));
        dialog.Q_Criterio.fieldByName(QStringLiteral("VALOR1")).setValue(QStringLiteral("A"));
        dialog.Q_Criterio.post();
        dialog.B_OK->performClick();
        return Application::modalResult(dialog);
    };
    screen->edtProduto->setFocus();
    QTest::keyClick(screen->edtProduto, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(lots(), (std::vector<int>{4, 1, 6}));
}

} // namespace

namespace {

// The host's current company is not one the user may use: box, list and checks all refer to
// the first permitted company; with none permitted the user is told and the list is empty.
TEST_F(SeparacaoLotesTest, ACompanyTheUserMayNotUseGivesWayToTheFirstPermittedOne) {
    host->exec(
        QStringLiteral("delete from tarvo.usuario_empresa where usuario = 'TARVO' and codigo_empresa = 1"));
    host->exec(
        QStringLiteral("insert into tarvo.usuario_empresa (usuario, codigo_empresa) "
                       "select 'TARVO', 2 from dual where not exists (select 1 from tarvo.usuario_empresa "
                       "where usuario = 'TARVO' and codigo_empresa = 2)"));
    app().scriptMessageAnswers({});
    open();
    EXPECT_EQ(screen->cmbEmpresa->keyValue().toInt(), 2);
    EXPECT_TRUE(screen->cmbEmpresa->currentText().startsWith("2 - "))
        << screen->cmbEmpresa->currentText().toStdString();
    EXPECT_EQ(screen->Q_Empresa.fieldByName(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
    for (int id : lots())
        EXPECT_EQ(lotValue(id, "codigo_empresa").toInt(), 2) << id;
    EXPECT_TRUE(messages().isEmpty());
    screen->close();

    host->exec(QStringLiteral("delete from tarvo.usuario_empresa where usuario = 'TARVO'"));
    app().clearShownMessages();
    open();
    EXPECT_TRUE(lots().empty());
    EXPECT_EQ(messages(), QStringList{TF_SeparacaoLotes::semEmpresaPermitida()});
}

} // namespace

namespace {

// The order and product boxes reach the pending-samples statement as they are: each
// filter narrows it, neither is swapped with the other nor ignored.
TEST_F(SeparacaoLotesTest, PendenciasTakesTheOrderAndProductBoxes) {
    open();
    ASSERT_TRUE(screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(2)}));
    const struct {
        const char* product;
        int order;
        int samples;
    } cases[] = {
        {"", 0, 3},                           // lot 2's samples 21, 22 and 24
        {"1007", 0, 3},                       // its own product
        {"", 1002, 2},                        // 22 and 24 belong to order 1002
        {"1007", 1002, 2}, {"1014", 1002, 0}, // another product
        {"", 1001, 1},                        // 21
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " / " + std::to_string(c.order));
        screen->edtProduto->setText(QString::fromLatin1(c.product));
        screen->edtOrdemProducao->setValue(c.order);
        int samples = -1;
        QString product;
        Variant order;
        modal = [&](QWidget&) {
            dbaccess::Query& q = screen->Pendencias->Q_Relatorio;
            samples = q.recordCount();
            product = q.paramByName(QStringLiteral("CODIGO_PRODUTO")).value().toText();
            order = q.paramByName(QStringLiteral("ID_TABELA_PCP")).value();
            return 0;
        };
        screen->btnPendencias->click();
        EXPECT_EQ(samples, c.samples);
        EXPECT_EQ(product, *c.product ? QString::fromLatin1(c.product) : QStringLiteral("0"));
        EXPECT_EQ(order.toInt(), c.order);
    }
}

} // namespace

namespace {

// "&Roteiro" stands right of "&Pendências", speaks the screen's language, and its access
// key is that of no other caption of the window.
TEST_F(SeparacaoLotesTest, RoteiroStandsRightOfPendenciasInEachLanguageWithAnAccessKeyOfItsOwn) {
    open();
    EXPECT_GT(screen->btnRoteiro->x(), screen->btnPendencias->x());
    EXPECT_TRUE(screen->btnRoteiro->isVisible());
    const struct {
        int language;
        const char* caption;
        const char* hint;
    } cases[] = {
        {1, "&Roteiro", "Visualizar roteiro de coleta das amostras pendentes"},
        {2, "&Ruta", "Visualizar ruta de recogida de las muestras pendientes"},
        {3, "&Route", "Preview the collection route of the pending samples"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        app().languages().setActiveLanguage(c.language);
        EXPECT_EQ(screen->btnRoteiro->text(), QString::fromUtf8(c.caption));
        EXPECT_EQ(screen->btnRoteiro->toolTip(), QString::fromUtf8(c.hint));
        const QKeySequence key = QKeySequence::mnemonic(screen->btnRoteiro->text());
        for (QAbstractButton* other : screen->findChildren<QAbstractButton*>()) {
            if (other == screen->btnRoteiro || !other->isVisible()) continue;
            EXPECT_NE(QKeySequence::mnemonic(other->text()), key) << other->objectName().toStdString();
        }
    }
    app().languages().setActiveLanguage(1);
}

// Each access key of the lot screen and of the pre-label screen reaches one button or box
// only, in every language, so the keyboard alone reaches every one of them.
TEST_F(SeparacaoLotesTest, EveryAccessKeyOfTheLotAndPreLabelScreensIsUniqueInEachLanguage) {
    open();
    const auto duplicates = [](QWidget& window) {
        QMap<QKeySequence, QStringList> owners;
        for (QAbstractButton* b : window.findChildren<QAbstractButton*>())
            if (b->isVisible() && !QKeySequence::mnemonic(b->text()).isEmpty())
                owners[QKeySequence::mnemonic(b->text())] << b->text();
        for (QLabel* l : window.findChildren<QLabel*>())
            if (l->isVisible() && l->buddy() && !QKeySequence::mnemonic(l->text()).isEmpty())
                owners[QKeySequence::mnemonic(l->text())] << l->text();
        QStringList clashes;
        for (auto it = owners.cbegin(); it != owners.cend(); ++it)
            if (it->size() > 1) clashes << it->join(QStringLiteral(" / "));
        return clashes;
    };
    inEachLanguageOnBothScreens(
        [&](QWidget& window, const char* which) { EXPECT_EQ(duplicates(window), QStringList()) << which; });
}

// A screen reader names every button, box and check box of the lot and pre-label screens
// by the caption the user sees, in the active language (never an internal name, never the
// access key's mark), and every box by the caption label beside it.
TEST_F(SeparacaoLotesTest, EveryControlOfTheLotAndPreLabelScreensIsNamedByItsVisibleCaption) {
    open();
    const auto poorlyNamed = [](QWidget& window) {
        QStringList poor;
        for (QWidget* w : window.findChildren<QWidget*>()) {
            if (!w->isVisible()) continue;
            const bool box = qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
                             qobject_cast<QAbstractSpinBox*>(w);
            if (!box && !qobject_cast<QAbstractButton*>(w)) continue;
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QAbstractSpinBox*>(w->parentWidget())) continue;
            if (qobject_cast<QLineEdit*>(w) && qobject_cast<QComboBox*>(w->parentWidget())) continue;
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            const QString name = a ? a->text(QAccessible::Name) : QString();
            // A box is labelled by the caption beside it, or named for the screen reader alone
            // (the period's second date).
            const bool labelled =
                a && (!a->relations(QAccessible::Label).isEmpty() || !w->accessibleName().isEmpty());
            if (name.trimmed().isEmpty() || name == w->objectName() || name.contains(QLatin1Char('&')) ||
                (box && !labelled))
                poor << w->objectName() + QStringLiteral(": \"") + name + u'"';
        }
        return poor;
    };
    const auto windowName = [](QWidget& window) {
        return QAccessible::queryAccessibleInterface(&window)->text(QAccessible::Name);
    };
    inEachLanguageOnBothScreens([&](QWidget& window, const char* which) {
        EXPECT_EQ(poorlyNamed(window), QStringList()) << which;
        EXPECT_EQ(windowName(window), window.windowTitle()) << which;
    });
}

// The worklist covers every inconsistent lot of the boxes' company, period, order and
// product, whichever lot is current and whichever states the list shows, and shows in the
// preview window; a database error reaches the error dialog and no preview opens.
TEST_F(SeparacaoLotesTest, RoteiroPreviewsThePendingSamplesOfEveryInconsistentLotOfTheBoxes) {
    open();
    screen->chkInconsistentes->click(); // the list no longer shows inconsistent lots
    ASSERT_TRUE(screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(4)}));
    const struct {
        const char* product;
        int order;
        QDate from;
        std::vector<int> samples;
    } cases[] = {
        {"", 0, QDate(2024, 12, 13), {21, 22, 24, 81}}, // lots 2 and 8; lot 9's product is not pre-weighed
        {"", 1002, QDate(2024, 12, 13), {22, 24}},
        {"1014", 0, QDate(2024, 12, 13), {}},
        {"", 0, QDate(2024, 12, 14), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.product) + " / " + std::to_string(c.order));
        screen->edtProduto->setText(QString::fromLatin1(c.product));
        screen->edtOrdemProducao->setValue(c.order);
        screen->edtPeriodoIni->setDate(c.from);
        screen->edtPeriodoFin->setDate(c.from);
        TF_Preview* preview = nullptr;
        std::vector<int> samples;
        modal = [&](QWidget& window) {
            preview = qobject_cast<TF_Preview*>(&window);
            dbaccess::Query& q = screen->Roteiro->Q_Roteiro;
            for (q.first(); !q.eof(); q.next())
                samples.push_back(int(q.fieldByName(QStringLiteral("ID_PRE_ETIQUETA")).asInteger()));
            EXPECT_EQ(q.paramByName(QStringLiteral("CODIGO_EMPRESA")).value().toInt(), 1);
            return 0;
        };
        screen->btnRoteiro->click();
        EXPECT_NE(preview, nullptr);
        std::sort(samples.begin(), samples.end());
        EXPECT_EQ(samples, c.samples);
    }
    EXPECT_TRUE(messages().isEmpty());

    std::vector<std::string> errors;
    const auto handler = app().exceptionHandler();
    app().setExceptionHandler([&errors](const std::exception& e) { errors.push_back(e.what()); });
    int previews = 0;
    modal = [&](QWidget&) {
        ++previews;
        return 0;
    };
    faults->arm(1);
    screen->btnRoteiro->click();
    faults->arm(0);
    app().setExceptionHandler(handler);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(previews, 0);
}

} // namespace
