#pragma once
// The module's one error dialog. Its Translate is the application-wide exception handler:
// the raw error text goes to the database's message function and the answer is shown; the
// raw text stays available as the technical message the user can copy. An error whose text
// carries a marker registered with setMarkedErrorHandler (MarkedErrors.h) goes to that
// marker's handler instead, and no dialog is shown.
#include <QDialog>
#include <QString>
#include <exception>

class QLabel;
class QObject;
class QPlainTextEdit;

namespace platform {
class ContextMenu;
class MenuItem;
class SpeedButton;
} // namespace platform

class TF_Erro : public QDialog {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* parent = nullptr);
    ~TF_Erro() override;

    QLabel* Image1 = nullptr; // background picture over the whole window
    QLabel* Image2 = nullptr; // icon at the left of the text
    QPlainTextEdit* Memo1 = nullptr;
    platform::SpeedButton* SpeedButton1 = nullptr;
    platform::ContextMenu* PopupMenu1 = nullptr;
    platform::MenuItem* Copiarinformaestcnicas1 = nullptr;
    platform::MenuItem* Fechar1 = nullptr;

    // The raw message of the last error shown.
    QString sMensagemTecnica;

    // The exception handler. The sender is not used; only the exception's text is read.
    // Database failures while wording or recording an error leave the handler, except a
    // failing message function: the raw text is shown then.
    void Translate(QObject* sender, const std::exception& error);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();

protected:
    void showEvent(QShowEvent* event) override;
};

// The module-wide reference, set and cleared by the module frame.
extern TF_Erro* F_Erro;
