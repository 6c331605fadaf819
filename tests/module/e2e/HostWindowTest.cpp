// The module is a guest in the host's process: a window of the host's own behaves the same
// before the module is loaded, while it is loaded, synchronised and showing its screen, and
// after LibExit. Keys, Qt's dialog texts, style, fonts and palette are looked at each time.
#include "module/LotesSeparacao.h"
#include "platform/db/Session.h"
#include "support/GuiTestEnvironment.h"
#include "support/HostTestDatabase.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <ostream>

namespace {

// The host's window: two buttons sharing the access key P, which Qt leaves unclicked as
// ambiguous, a third with a key of its own, and a box that holds the focus.
class HostWindow : public QWidget {
public:
    HostWindow() {
        setObjectName(QStringLiteral("HostWindow"));
        auto* layout = new QVBoxLayout(this);
        edit = new QLineEdit(this);
        layout->addWidget(edit);
        for (const char* caption : {"&Print", "&Pendências", "&Quit"}) {
            auto* button = new QPushButton(QString::fromUtf8(caption), this);
            layout->addWidget(button);
            connect(button, &QPushButton::clicked, this, [this, button] { clicked << button->text(); });
        }
    }

    QLineEdit* edit = nullptr;
    QStringList clicked;
    int languageChanges = 0;

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::LanguageChange) ++languageChanges;
        QWidget::changeEvent(event);
    }
};

// What the host sees of its window and of the dialogs it builds.
struct Observed {
    QStringList clickedByAltP;
    QStringList clickedByAltQ;
    QStringList dialogTexts;
    QStringList look;
    int languageChanges = 0;

    bool operator==(const Observed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Observed& o) {
    return out << "Alt+P " << o.clickedByAltP.join(u',').toStdString() << "; Alt+Q "
               << o.clickedByAltQ.join(u',').toStdString() << "; texts " << o.dialogTexts.join(u',').toStdString()
               << "; look " << o.look.join(u',').toStdString() << "; language changes " << o.languageChanges;
}

QStringList pressOnHost(HostWindow& window, Qt::Key key) {
    if (!window.isActiveWindow()) QApplication::setActiveWindow(&window);
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    window.edit->setFocus();
    window.clicked.clear();
    QTest::keyClick(window.edit, key, Qt::AltModifier);
    QTest::qWait(300); // a button alone with its key clicks itself after a short animation
    return window.clicked;
}

QStringList hostDialogTexts() {
    QFileDialog files(nullptr, QStringLiteral("Host"));
    files.setOption(QFileDialog::DontUseNativeDialog);
    QMessageBox box;
    const QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    return {files.labelText(QFileDialog::LookIn), files.labelText(QFileDialog::Reject), cancel->text(),
            QCoreApplication::translate("QPlatformTheme", "Cancel")};
}

QStringList look(const HostWindow& window) {
    const auto describe = [](const QPalette& palette) {
        return palette.color(QPalette::Window).name() + u'/' + palette.color(QPalette::Button).name() + u'/' +
               palette.color(QPalette::Highlight).name();
    };
    return {window.style()->name(),
            window.font().toString(),
            describe(window.palette()),
            window.styleSheet(),
            QApplication::style()->name(),
            QApplication::font().toString(),
            describe(QApplication::palette()),
            qApp->styleSheet(),
            QLocale().name(),
            QGuiApplication::overrideCursor() ? QStringLiteral("override cursor") : QString()};
}

Observed observe(HostWindow& window) {
    QCoreApplication::processEvents();
    Observed o;
    o.clickedByAltP = pressOnHost(window, Qt::Key_P);
    o.clickedByAltQ = pressOnHost(window, Qt::Key_Q);
    o.dialogTexts = hostDialogTexts();
    o.look = look(window);
    o.languageChanges = window.languageChanges;
    return o;
}

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dbaccess::Session::defaultSession().takePendingError();
        host.setServerClock(45639.4);
    }
    std::optional<QString> takeError() { return dbaccess::Session::defaultSession().takePendingError(); }

    hosttest::HostTestDatabase host{{.demo = hosttest::hostTestDemo(4)}};
    dbaccess::DatabaseHandle handle{dbaccess::Session::defaultSession(), host.connection};
};

TEST_F(HostWindowTest, AHostWindowIsTheSameBeforeWhileAndAfterTheModule) {
    HostWindow window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    const Observed before = observe(window);
    // Qt's own behaviour, which the module must leave as it is: the shared key clicks
    // nothing, the key of one button clicks it, the texts are Qt's English ones.
    EXPECT_EQ(before.clickedByAltP, QStringList());
    EXPECT_EQ(before.clickedByAltQ, QStringList{"&Quit"});
    EXPECT_EQ(before.dialogTexts, (QStringList{"Look in:", "Cancel", "Cancel", "Cancel"}));

    void* library = dlopen(LOTES_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    const auto dbSync = reinterpret_cast<DBSyncFunction>(dlsym(library, "DBSync"));
    const auto openScreen = reinterpret_cast<ExFSeparacaoLotesFunction>(dlsym(library, "Ex_F_SeparacaoLotes"));
    const auto libExit = reinterpret_cast<LibExitFunction>(dlsym(library, "LibExit"));
    EXPECT_EQ(observe(window), before) << "loaded";

    // The screens' language is Portuguese, whose Qt texts say "Cancelar".
    host.exec(QStringLiteral(
        "insert into tarvo.tarvo_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '1', 1)"));
    dbSync(nullptr, &handle, nullptr);
    EXPECT_EQ(takeError(), std::nullopt);
    EXPECT_EQ(observe(window), before) << "synchronised";

    // The lot screen, left open beside the host's window, brings its menus and key handling.
    openScreen(nullptr, 0);
    EXPECT_EQ(takeError(), std::nullopt);
    QWidget* screen = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("F_SeparacaoLotes") && w->isVisible()) screen = w;
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(observe(window), before) << "screen open";

    libExit();
    EXPECT_EQ(observe(window), before) << "after LibExit";
    dlclose(library);
    EXPECT_EQ(observe(window), before) << "unloaded";
}

} // namespace
