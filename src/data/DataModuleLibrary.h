#pragma once
// The module's shared, non-visual container: the one database connection every query
// runs on (alias "Data_Base"), the translation dispatcher of the screens, and the grid
// layer's localizer. Created at library start-up, freed at library exit.
#include "platform/db/Database.h"
#include "platform/grid/GridLocalizer.h"
#include "platform/lang/LanguageDispatcher.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class TDataModule_Library : public QObject {
public:
    // Shows an error to the user while nothing else can (the module frame wires it to a
    // message box).
    using ErrorReporter = std::function<void(const QString& message)>;

    explicit TDataModule_Library(ErrorReporter reportError = {}, QObject* parent = nullptr);
    ~TDataModule_Library() override;
    TDataModule_Library(const TDataModule_Library&) = delete;
    TDataModule_Library& operator=(const TDataModule_Library&) = delete;

    // The parameter list Database1 starts with; only used when it opens by itself.
    static QStringList designTimeParams();

    // Reads and deletes the session table's "*BDE*" rows: one "NAME=VALUE" line per row,
    // in n_value order, every "*BDE*" removed from the name. Each line ends with '\n'.
    QString ParametrosSessao();
    // Makes the code the current company of the database package on Database1.
    void SetEmpresa(double codigo_empresa);

    // Loads the grid translation file beside the running program, when there is one.
    void DataModuleCreate();
    // The same with the file looked for in the given folder.
    void DataModuleCreate(const QString& programFolder);
    // Runs when Database1 opens by itself from its parameters (never on an adopted
    // handle): enables the role, sets the session conventions and the default company.
    void Database1AfterConnect();

    dbaccess::Database Database1;
    // The module's one dispatcher, the application object's: the message boxes follow it too.
    platform::LanguageDispatcher& siLangDispatcher_Main;
    platform::GridLocalizer cxLocalizer;

private:
    ErrorReporter reportError_;
};

// The module-wide reference, set and cleared by the module frame.
extern TDataModule_Library* DataModule_Library;
