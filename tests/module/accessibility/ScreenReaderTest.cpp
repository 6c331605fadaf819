// What a screen reader announces of every window of the module, read through the real
// accessibility bus (AT-SPI) in each of the three languages: the lot screen, the pre-label
// screen, the lot's history, the pending samples and the cold-room worklist, the lookup of
// the order and of the product, the other lookups (word search, parameterised, multi-select),
// the filter builder and the accounting inconsistency screen.
// Every control the user can reach or read is named by what it shows (never an internal
// name, never an access key's mark), every box by the caption beside it, and no hidden
// column of a grid is offered.
#include "framework/FiltroGlobal2.h"
#include "lookup/PesquisaGlobal.h"
#include "lookup/PesquisaGlobal2.h"
#include "lookup/PesquisaGlobal5.h"
#include "lookup/PesquisaGlobal5Report.h"
#include "lots/SeparacaoLotes.h"
#include "lots/SeparacaoLotesDetalhe.h"
#include "module/Module.h"
#include "platform/db/Session.h"
#include "platform/grid/GridTableView.h"
#include "platform/ui/Application.h"
#include "platform/ui/SpeedButton.h"
#include "reports/ProcessarContabilizacaoInconsistencia.h"
#include "support/AccessibilityBus.h"
#include "support/ModuleGuiEnvironment.h"

#include "lots/ModuleOnLotDatabase.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <functional>

#include <gtest/gtest.h>

using dbaccess::Variant;
using platform::Application;

namespace {

// Roles a user reaches or reads; boxes must also be labelled.
const QSet<QString> reachedRoles = {
    QStringLiteral("push button"), QStringLiteral("toggle button"), QStringLiteral("check box"),
    QStringLiteral("radio button"), QStringLiteral("combo box"),    QStringLiteral("text"),
    QStringLiteral("password text"), QStringLiteral("spin button"), QStringLiteral("menu item"),
    QStringLiteral("check menu item"), QStringLiteral("page tab"),  QStringLiteral("table"),
    QStringLiteral("table column header"), QStringLiteral("frame"), QStringLiteral("dialog"),
};
const QSet<QString> boxRoles = {QStringLiteral("text"), QStringLiteral("combo box"), QStringLiteral("spin button"),
                                QStringLiteral("password text")};

// A window's failings, one line each.
QStringList poorlyAnnounced(QWidget& window) {
    // What only the widgets know: their internal names, the grids' hidden columns, and the
    // boxes the screen names for the reader alone (no caption beside them).
    QSet<QString> internal{window.objectName()};
    for (const QObject* o : window.findChildren<QObject*>())
        if (!o->objectName().isEmpty()) internal << o->objectName();
    QSet<QString> hiddenColumns;
    for (const platform::GridTableView* grid : window.findChildren<platform::GridTableView*>())
        for (int c = 0; c < grid->columnCount(); ++c)
            if (!grid->column(c).visible)
                hiddenColumns << grid->column(c).caption << grid->column(c).fieldName << grid->column(c).name;
    hiddenColumns.remove(QString());
    QSet<QString> namedForTheReader;
    for (const QWidget* w : window.findChildren<QWidget*>())
        if (!w->accessibleName().isEmpty()) namedForTheReader << w->accessibleName();
    static const QRegularExpression fieldLike(QStringLiteral("^[A-Za-z0-9]+_[A-Za-z0-9_]*$"));

    QStringList poor;
    const std::vector<testsupport::AccessibleNode> tree = testsupport::accessibleTree(window.windowTitle());
    if (tree.empty()) poor << QStringLiteral("nothing of the window is on the bus");
    int hiddenBelow = -1; // the depth of a closed popup or hidden panel being skipped
    for (const testsupport::AccessibleNode& n : tree) {
        if (hiddenBelow >= 0 && n.depth > hiddenBelow) continue;
        hiddenBelow = n.showing ? -1 : n.depth;
        if (!n.showing) continue;
        const QString what = n.role + QStringLiteral(" \"") + n.name + u'"';
        const bool reached = reachedRoles.contains(n.role) || (n.role == QStringLiteral("label") && !n.name.isEmpty());
        // Grouping panels may stay silent, but never speak an internal name.
        if (internal.contains(n.name) || fieldLike.match(n.name).hasMatch())
            poor << what + QStringLiteral(": an internal name");
        else if (reached && n.name.trimmed().isEmpty() && n.role != QStringLiteral("frame"))
            poor << what + QStringLiteral(": no name");
        else if (reached && n.name.contains(QLatin1Char('&')))
            poor << what + QStringLiteral(": the access key's mark");
        // A list box is named on Linux by the item it shows: only its label says what it is.
        const bool named = n.role != QStringLiteral("combo box") && namedForTheReader.contains(n.name);
        if (boxRoles.contains(n.role) && n.labelledBy.isEmpty() && !named)
            poor << what + QStringLiteral(": no label");
        if (n.role == QStringLiteral("table column header") && hiddenColumns.contains(n.name))
            poor << what + QStringLiteral(": a hidden column");
    }
    if (tree.empty() || tree.front().name != window.windowTitle())
        poor << QStringLiteral("the window is not announced by its title");
    if (!poor.isEmpty()) { // the whole window as the reader found it, to see where they stand
        poor << QStringLiteral("--- the window as read:");
        for (const testsupport::AccessibleNode& n : tree)
            poor << QString(n.depth * 2, u' ') + n.role + QStringLiteral(" \"") + n.name + u'"' +
                        (n.showing ? QString() : QStringLiteral(" (hidden)")) +
                        (n.labelledBy.isEmpty() ? QString() : QStringLiteral(" labelled by ") + n.labelledBy.join(u','));
    }
    return poor;
}

class ScreenReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        module.emplace(*host, handle);
        app().scriptMessageAnswers({});
        // Every window that opens modally is walked, then answered as cancelled; the
        // pre-label screen opens the lot's history first.
        app().setModalScript([this](QWidget& window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
            check(window);
            if (auto* detail = qobject_cast<TF_SeparacaoLotesDetalhe*>(&window)) detail->B_Historico->click();
            return 0;
        });
    }
    void TearDown() override {
        app().setModalScript(nullptr);
        app().stopScriptingMessages();
        module.reset();
    }
    static Application& app() { return Application::instance(); }

    void check(QWidget& window) {
        const QString title = window.windowTitle();
        walked << window.metaObject()->className();
        const QStringList poor = poorlyAnnounced(window);
        if (!poor.isEmpty())
            ADD_FAILURE() << window.metaObject()->className() << " \"" << title.toStdString() << "\" in language "
                          << language << ":\n"
                          << poor.join(u'\n').toStdString();
    }

    std::unique_ptr<hosttest::HostTestDatabase> host = lotstest::lotDatabase();
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), host->connection};
    std::optional<lotstest::ModuleOnLotDatabase> module;
    int language = 1;
    QStringList walked;
};

TEST_F(ScreenReaderTest, EveryWindowIsAnnouncedByWhatItShowsInEachLanguage) {
    TF_SeparacaoLotes* screen = createSeparacaoLotes();
    screen->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
    for (int l : {1, 2, 3}) {
        language = l;
        walked.clear();
        app().languages().setActiveLanguage(l);
        check(*screen);
        // Lot 2: inconsistent, with pending samples, pre-labels and a history.
        ASSERT_TRUE(screen->MainTable.locate(QStringLiteral("ID_LOTE_SEPARACAO"), {Variant(2)}));
        screen->B_Altera->click();
        screen->btnPendencias->click();
        screen->btnRoteiro->click();
        screen->btnOrdemProducao->click();
        screen->btnProduto->click();

        TF_FiltroGlobal2 filter;
        filter.Filtro(screen->MainTable);

        // Titled as the module's own lookups title their columns.
        const QString products = QStringLiteral(
            "select codigo_produto \"Código\", descricao \"Descrição\" from tarvo_ven.produto");
        TF_PesquisaGlobal wordSearch;
        wordSearch.Query().setSqlText(products + QStringLiteral(" where upper(descricao) like :WordSearch"));
        wordSearch.ResultField = 1;
        wordSearch.WordSearch = true;
        wordSearch.Open();
        TF_PesquisaGlobal2 parameterised;
        parameterised.Open(products, 1, 2, 1, pgWordSearch);
        TF_PesquisaGlobal5Report multiSelect;
        multiSelect.parametrosPesquisa.Sql =
            QStringLiteral("select 0 SEL, codigo_produto \"Código\", descricao \"Descrição\" from tarvo_ven.produto");
        multiSelect.parametrosPesquisa.utilizaMultiplasSelecao = true;
        multiSelect.Open();

        auto* inconsistencies = createForm5<TF_ProcessarContabilizacaoInconsistencia>();
        inconsistencies->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(inconsistencies));
        check(*inconsistencies);
        inconsistencies->close();
        delete inconsistencies;

        EXPECT_EQ(walked.size(), 12) << walked.join(QStringLiteral(", ")).toStdString();
    }
    app().languages().setActiveLanguage(1);
}

} // namespace
