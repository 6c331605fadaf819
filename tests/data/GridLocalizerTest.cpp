// The grid layer's texts and their translation file.
#include "platform/grid/GridLocalizer.h"

#include <QFile>
#include <QTemporaryDir>
#include "support/HostileValues.h"

#include <gtest/gtest.h>
#include <iostream>

#include <stdexcept>

using platform::GridLocalizer;

namespace {

// The tests write small INI files into a temporary folder, load them into a localizer and compare
// the texts it returns with the built-in ones. Loading, activating and selecting a language are
// separate steps, and a loaded text shows only after setActive(true). A refused file is seen
// through loadError, which turns the exception into text that the tests search for the path and
// the reason. Each test has its own folder and file counter, so no file is shared between tests.
class GridLocalizerTest : public ::testing::Test {
protected:
    // Each call gets a new name, grid1.ini, then grid2.ini, so a test can hold several files at
    // once. The QFile closes when it goes out of scope, which puts the content on disk before the
    // caller loads it. The check is an EXPECT because an ASSERT cannot be used in a function that
    // returns a value.
    QString write(const QByteArray& content) {
        const QString path = dir.filePath(QStringLiteral("grid%1.ini").arg(++files));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    // The error loadFromFile raises, or empty text when it raises none.
    static QString loadError(GridLocalizer& localizer, const QString& path) {
        // Only std::runtime_error counts as a refusal; another type of exception passes through
        // and fails the test.
        try {
            localizer.loadFromFile(path);
        } catch (const std::runtime_error& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }

    // Removes the folder and the files in it when the test ends.
    QTemporaryDir dir;
    int files = 0;
};

TEST_F(GridLocalizerTest, BuiltInTextsUntilActivated) {
    GridLocalizer localizer;
    EXPECT_EQ(localizer.text(QStringLiteral("NoDataToDisplay")), QStringLiteral("<No data to display>"));
    // An identifier the localizer does not know yields an empty text, not an error. The loop below
    // relies on this: an empty text there would mean a listed identifier without a built-in text.
    EXPECT_EQ(localizer.text(QStringLiteral("Unknown")), QString());
    for (const QString& id : GridLocalizer::identifiers())
        EXPECT_FALSE(GridLocalizer::builtInText(id).isEmpty()) << id.toStdString();

    localizer.loadFromFile(write("[Languages]\nCount=1\n[Language1]\nFooterSum=Soma\n"));
    EXPECT_EQ(localizer.text(QStringLiteral("FooterSum")), QStringLiteral("Sum")); // loaded, not active
    localizer.setActive(true);
    EXPECT_EQ(localizer.text(QStringLiteral("FooterSum")), QStringLiteral("Soma"));
    EXPECT_EQ(localizer.languageName(0), QStringLiteral("Language 1")); // no name given
}

TEST_F(GridLocalizerTest, SelectsLanguagesByIndexClampedToTheFile) {
    GridLocalizer localizer;
    // Names stand in [Languages] under keys counted from 1 and texts in [Language1], [Language2],
    // while the index in code counts from 0: index 1 is Español with [Language2].
    localizer.loadFromFile(write("[Languages]\nCount=2\n1=Português\n2=Español\n"
                                 "[Language1]\nFooterSum=Soma\nFooterCount=\"Contagem, total; geral\"\n"
                                 "[Language2]\nFooterSum=Suma\nFilterAll=(Todos), sin filtro\n"));
    localizer.setActive(true);
    ASSERT_EQ(localizer.languageCount(), 2);
    EXPECT_EQ(localizer.languageName(0), QStringLiteral("Português"));
    EXPECT_EQ(localizer.text(QStringLiteral("FooterCount")), QStringLiteral("Contagem, total; geral"));

    // With two languages the valid indexes are 0 and 1: 5 is taken as 1 and gives Suma, -1 is
    // taken as 0 and gives Soma. As -1 comes after 5, it has to move the selection and not just
    // leave it.
    const std::pair<int, QString> selections[] = {{1, QStringLiteral("Suma")},
                                                  {5, QStringLiteral("Suma")},
                                                  {-1, QStringLiteral("Soma")},
                                                  {0, QStringLiteral("Soma")}};
    for (const auto& [index, sum] : selections) {
        localizer.selectLanguage(index);
        EXPECT_EQ(localizer.text(QStringLiteral("FooterSum")), sum) << index;
    }
    // The loop ended on index 0, so the second language has to be selected again before its texts
    // are read.
    localizer.selectLanguage(1);
    EXPECT_EQ(localizer.text(QStringLiteral("FilterAll")),
              QStringLiteral("(Todos), sin filtro"));                                  // unquoted comma
    // FooterCount stands only in the first language, yet the result is the built-in Count and not
    // that language's text.
    EXPECT_EQ(localizer.text(QStringLiteral("FooterCount")), QStringLiteral("Count")); // missing: built-in
}

TEST_F(GridLocalizerTest, RefusesFilesItCannotUseAndKeepsWhatItHad) {
    GridLocalizer localizer;
    const QString good = write("[Languages]\nCount=1\n[Language1]\nFooterSum=Soma\n");
    localizer.loadFromFile(good);
    localizer.setActive(true);

    // A directory with a file's name passes a check for existence but cannot be read, which sets
    // this case apart from the missing file.
    const QString folder = dir.filePath(QStringLiteral("folder.ini"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // Each path is paired with a part of the message expected for it. A missing, negative or
    // non-numeric count is reported as no languages. 2000000000 still fits an int, so it is read
    // as a number and refused for its size, with the number in the message.
    const std::pair<QString, const char*> bad[] = {
        {dir.filePath(QStringLiteral("missing.ini")), "does not exist"},
        {folder, "cannot be read"},
        {write("[Language1]\nFooterSum=Soma\n"), "no languages"},
        {write("[Languages]\nCount=-2\n"), "no languages"},
        {write("[Languages]\nCount=many\n"), "no languages"},
        {write("[Languages]\nCount=2000000000\n"), "more languages (2000000000)"},
    };
    for (const auto& [path, reason] : bad) {
        const QString error = loadError(localizer, path);
        EXPECT_TRUE(error.contains(path)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(reason))) << error.toStdString();
    }
    // Checked after all the refusals: the file name, the texts and the active state must still
    // come from the good file.
    EXPECT_EQ(localizer.fileName(), good);
    EXPECT_EQ(localizer.text(QStringLiteral("FooterSum")), QStringLiteral("Soma"));
}

// The shared table of hostile values in every place of the file: as a text, as a language
// name, as the language count and as the whole file. Each file loads (a text read back as
// written, or as the INI format reads it) or is refused naming the file, keeping what the
// localizer had; the file's path itself may hold them too.
TEST_F(GridLocalizerTest, TheHostileTableInTheFileLoadsOrIsRefusedNamingTheFile) {
    int tried = 0;
    for (const hostile::Value& v : hostile::values()) {
        SCOPED_TRACE(v.what);
        // The value goes in turn into a text, a language name, the count, a text's key and the
        // whole file.
        const QByteArray contents[] = {
            "[Languages]\nCount=1\n[Language1]\nFooterSum=" + v.bytes + "\n",
            "[Languages]\nCount=1\n1=" + v.bytes + "\n[Language1]\nFooterSum=Soma\n",
            "[Languages]\nCount=" + v.bytes + "\n[Language1]\nFooterSum=Soma\n",
            "[Languages]\nCount=1\n[Language1]\n" + v.bytes + "=Soma\n",
            v.bytes,
        };
        for (const QByteArray& content : contents) {
            ++tried;
            // A new localizer for each file, so that a refusal must leave it with no languages at
            // all and nothing from an earlier file can hide that.
            GridLocalizer localizer;
            const QString path = write(content);
            const QString error = loadError(localizer, path);
            if (!error.isEmpty()) {
                EXPECT_TRUE(error.contains(path)) << error.toStdString();
                EXPECT_EQ(localizer.languageCount(), 0);
                continue;
            }
            ASSERT_GE(localizer.languageCount(), 1);
            localizer.setActive(true);
            // Walks through every language and identifier the file led to. The results are
            // dropped, as the calls themselves are what is tried here.
            for (int language = 0; language < localizer.languageCount(); ++language) {
                localizer.selectLanguage(language);
                (void)localizer.languageName(language);
                for (const QString& id : GridLocalizer::identifiers())
                    (void)localizer.text(id);
            }
        }
        // A path holding the value (where a file system allows its bytes).
        if (v.bytes.contains('\0') || v.bytes.contains('/') || v.bytes.isEmpty() || v.bytes.size() > 200) continue;
        // Values with a NUL or a slash cannot be part of a file name; these, empty values and
        // those over 200 bytes were skipped above.
        ++tried;
        const QString path = dir.filePath(QString::fromUtf8(v.bytes) + QStringLiteral(".ini"));
        QFile file(path);
        // The file system may still refuse the name, and then there is no file to load.
        if (!file.open(QIODevice::WriteOnly)) continue;
        file.write("[Languages]\nCount=1\n[Language1]\nFooterSum=Soma\n");
        // The QFile stays in scope here, so it is closed by hand to get the buffered content
        // written before the load.
        file.close();
        GridLocalizer localizer;
        // The content is valid, so an error here could only come from the path.
        EXPECT_TRUE(loadError(localizer, path).isEmpty());
        localizer.setActive(true);
        EXPECT_EQ(localizer.text(QStringLiteral("FooterSum")), QStringLiteral("Soma"));
    }
    std::cout << "[hostile] grid translation file: " << tried << " files tried\n";
}

} // namespace
