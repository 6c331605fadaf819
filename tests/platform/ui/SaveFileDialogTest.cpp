// The module's "save as" dialog speaks the screens' language, while the file dialogs and
// message boxes the host builds before and after it keep Qt's default texts.
#include "platform/ui/SaveFileDialog.h"

#include "platform/ui/Application.h"
#include "support/ModuleGuiEnvironment.h"

#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using platform::Application;

namespace {

// What a host's own dialogs say, built the way a host builds them.
struct HostTexts {
    QString lookIn;
    QString cancel;
    QString boxCancel;
};

// Builds both dialogs without showing them and returns copies of their texts, so nothing refers to
// the dialogs after they are destroyed.
HostTexts hostTexts() {
    QFileDialog files;
    // Qt's own dialog is asked for because its labels come from Qt's translations and not from the
    // system.
    files.setOption(QFileDialog::DontUseNativeDialog);
    QMessageBox box;
    const QPushButton* cancel = box.addButton(QMessageBox::Cancel);
    return {files.labelText(QFileDialog::LookIn), files.labelText(QFileDialog::Reject), cancel->text()};
}

// The language and the moment go into each failure message, since the same checks run twice for
// every language.
void expectQtsDefault(const HostTexts& texts, int language, const char* when) {
    EXPECT_EQ(texts.lookIn, QStringLiteral("Look in:")) << language << " " << when;
    EXPECT_EQ(texts.cancel, QStringLiteral("Cancel")) << language << " " << when;
    EXPECT_EQ(texts.boxCancel, QStringLiteral("Cancel")) << language << " " << when;
}

TEST(SaveFileDialogTest, TheModulesDialogSpeaksItsLanguageAndTheHostsKeepQtsDefault) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Only a path in the temporary directory; the dialog returns a name and the test writes no
    // file.
    const QString chosen = dir.filePath(QStringLiteral("lotes.csv"));
    Application& app = Application::instance();
    const struct {
        int language;
        const char* lookIn;
        const char* save;
        const char* cancel;
    } cases[] = {
        {1, "Procurar em:", "&Salvar", "Cancelar"},
        {2, "Ver en:", "&Guardar", "Cancelar"},
        {3, "Look in:", "&Save", "Cancel"},
    };
    for (const auto& c : cases) {
        app.languages().setActiveLanguage(c.language);
        // Checked after the language is set and before the module's dialog opens, so a switch that
        // translated the whole process would show here.
        expectQtsDefault(hostTexts(), c.language, "before");

        QStringList seen;
        app.setModalScript([&](QWidget& window) {
            auto* files = qobject_cast<QFileDialog*>(&window);
            // Any other window is turned away and adds nothing to the list, so the comparison
            // below fails.
            if (files == nullptr) return 0;
            seen << files->labelText(QFileDialog::LookIn) << files->labelText(QFileDialog::Accept)
                 << files->labelText(QFileDialog::Reject);
            files->selectFile(chosen);
            // Plays a user who picks the file and accepts; the chosen path must come back from
            // askSaveFileName().
            return int(QDialog::Accepted);
        });
        EXPECT_EQ(platform::askSaveFileName(nullptr, QStringLiteral("Exportar"), QStringLiteral("lotes.csv"),
                                            QStringLiteral("CSV (*.csv)")),
                  chosen);
        // The script holds references to this round's variables, so it is taken off before they go
        // out of scope.
        app.setModalScript(nullptr);
        // Exactly three texts are expected, so this also shows that the script saw the dialog
        // once.
        EXPECT_EQ(seen, (QStringList{QString::fromUtf8(c.lookIn), QString::fromUtf8(c.save),
                                     QString::fromUtf8(c.cancel)}))
            << c.language;

        expectQtsDefault(hostTexts(), c.language, "after");
    }
    // The reference taken above must not be used after this call.
    Application::shutdown();
}

} // namespace
