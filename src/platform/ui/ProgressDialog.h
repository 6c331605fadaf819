#pragma once
// Long work of a screen shown in Qt's progress dialog: after half a second of work the
// dialog opens, modal like the module's other windows, in the active language, with the
// step's label and count and a "Cancela" button. While it is open every count lets Qt
// handle the pending events (the windows keep painting); the work stays on its thread.
#include "platform/db/Progress.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;

namespace platform {

// The progress texts in the active language: "Cancel", "Title", "Cancelled" (what the user
// is told after a cancel), "NothingRead" (told after a cancelled fetch), and the steps' labels "LayingOut", "WritingPdf", "Printing",
// "WritingRows", "Fetching".
QString progressText(const char* key);

class ProgressDialog : public ProgressMonitor {
public:
    // The dialog's parent window may be null. The dialog opens once the work has run
    // showAfterMs.
    explicit ProgressDialog(QWidget* parent, int showAfterMs = 500);
    ~ProgressDialog() override;
    ProgressDialog(const ProgressDialog&) = delete;
    ProgressDialog& operator=(const ProgressDialog&) = delete;

    bool update(const QString& label, qint64 done, qint64 total) override;
    QString label(const char* key) override { return progressText(key); }

    // The dialog, once shown; nullptr before.
    QProgressDialog* dialog() const { return dialog_.get(); }

private:
    QPointer<QWidget> parent_;
    int showAfterMs_;
    QElapsedTimer clock_;
    std::unique_ptr<QProgressDialog> dialog_;
    QString of_; // "%1 de %2" in the active language
    bool arrowShown_ = false;
};

// Runs a screen's long work under a progress dialog. True when the work ran to its end;
// false when the user cancelled it: the user has then been told that nothing was written.
// Other errors of the work pass through.
bool runWithProgress(QWidget* parent, const std::function<void()>& work);

// The same for work that only reads (a search opening its data set): after a cancel the
// user is told that nothing was read.
bool fetchWithProgress(QWidget* parent, const std::function<void()>& work);

} // namespace platform
