/*
 * Runs a piece of work with a progress monitor in force and tells the user if it was cancelled.
 * runAndTell() puts the monitor in scope; progress counts reach update(), which opens the dialog
 * late, shows the count, lets Qt handle events and returns false once Cancel was pressed. A cancel
 * arrives back as ProgressCancelled, caught only after the work's own stack has unwound. The texts
 * come from a small translation table built on demand.
 */
#include "ProgressDialog.h"

#include "platform/db/FormatSettings.h"
#include "platform/lang/TranslationTable.h"
#include "platform/ui/Application.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLocale>
#include <QProgressDialog>
#include <algorithm>
#include <climits>

namespace platform {

namespace {

class ProgressTexts {
public:
    ProgressTexts() : table_(nullptr, &Application::instance().languages()) {
        // The three texts are in Portuguese, Spanish and English, in that order in each entry.
        table_.addString(QStringLiteral("Cancel"), QStringLiteral("Cancela"), QStringLiteral("Cancela"),
                         QStringLiteral("Cancel"));
        table_.addString(QStringLiteral("Title"), QStringLiteral("Aguarde"), QStringLiteral("Espere"),
                         QStringLiteral("Please wait"));
        table_.addString(QStringLiteral("Cancelled"), QStringLiteral("Cancelado: nada foi gravado."),
                         QStringLiteral("Cancelado: no se ha grabado nada."),
                         QStringLiteral("Cancelled: nothing was written."));
        table_.addString(QStringLiteral("NothingRead"), QStringLiteral("Cancelado: nada foi lido."),
                         QStringLiteral("Cancelado: no se ha leído nada."),
                         QStringLiteral("Cancelled: nothing was read."));
        table_.addString(QStringLiteral("Of"), QStringLiteral("%1 de %2"), QStringLiteral("%1 de %2"),
                         QStringLiteral("%1 of %2"));
        table_.addString(QStringLiteral("LayingOut"), QStringLiteral("Páginas montadas"),
                         QStringLiteral("Páginas compuestas"), QStringLiteral("Pages laid out"));
        table_.addString(QStringLiteral("WritingPdf"), QStringLiteral("Páginas gravadas no PDF"),
                         QStringLiteral("Páginas grabadas en el PDF"),
                         QStringLiteral("Pages written to the PDF"));
        table_.addString(QStringLiteral("Printing"), QStringLiteral("Páginas impressas"),
                         QStringLiteral("Páginas impresas"), QStringLiteral("Pages printed"));
        table_.addString(QStringLiteral("WritingRows"), QStringLiteral("Linhas gravadas"),
                         QStringLiteral("Filas grabadas"), QStringLiteral("Rows written"));
        table_.addString(QStringLiteral("Fetching"), QStringLiteral("Linhas lidas"),
                         QStringLiteral("Filas leídas"), QStringLiteral("Rows read"));
    }
    QString text(const char* key) const { return table_.text(QString::fromLatin1(key)); }

private:
    TranslationTable table_;
};

} // namespace

QString progressText(const char* key) {
    // The table is built for this one call, so no text is kept from an earlier language.
    return ProgressTexts().text(key);
}

ProgressDialog::ProgressDialog(QWidget* parent, int showAfterMs)
    : parent_(parent), showAfterMs_(showAfterMs) {
    // The delay counts from construction, not from the first update().
    clock_.start();
}

ProgressDialog::~ProgressDialog() {
    // Qt stacks override cursors, so the one pushed by update() must be popped exactly once, and
    // not at all if the dialog never opened.
    if (arrowShown_) QGuiApplication::restoreOverrideCursor();
}

bool ProgressDialog::update(const QString& label, qint64 done, qint64 total) {
    if (!dialog_) {
        // True means carry on. Until the delay has passed no events are handled here, and short
        // work ends without a dialog.
        if (clock_.elapsed() < showAfterMs_) return true;
        const ProgressTexts texts;
        // If the parent window has been destroyed meanwhile, the QPointer gives null and the
        // dialog opens without a parent.
        dialog_ = std::make_unique<QProgressDialog>(parent_.data());
        dialog_->setObjectName(QStringLiteral("ProgressDialog"));
        dialog_->setWindowTitle(texts.text("Title"));
        dialog_->setCancelButtonText(texts.text("Cancel"));
        // Kept for later updates, which then need no translation table.
        of_ = texts.text("Of");
        dialog_->setWindowModality(Qt::ApplicationModal);
        // With Qt's defaults the dialog would reset and hide on reaching its maximum, though
        // another step of the work may follow.
        dialog_->setAutoClose(false);
        dialog_->setAutoReset(false);
        // The wait has already been done by the clock above, so Qt must not add its own.
        dialog_->setMinimumDuration(0);
        dialog_->setMinimumWidth(360);
        dialog_->show();
        // Over a wait cursor the user still points at "Cancela" with the arrow.
        QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
        arrowShown_ = true;
    }
    // A count beyond int's range is shown as a share of the bar.
    const qint64 scale = std::max<qint64>(1, total / INT_MAX + 1);
    // Counts in the regional settings, as the screens write numbers.
    const QLocale& locale = dbaccess::formatSettings().locale;
    const QString count =
        total > 0 ? of_.arg(locale.toString(done), locale.toString(total)) : locale.toString(done);
    dialog_->setLabelText(label + QStringLiteral(": ") + count);
    // With no known total the maximum is 0, which Qt shows as a busy bar. A total of 3,000,000,000
    // gives a scale of 2 and a maximum of 1,500,000,000, which fits an int.
    dialog_->setMaximum(total > 0 ? int(total / scale) : 0);
    // The cap keeps the bar within its maximum if more is done than was announced.
    if (total > 0) dialog_->setValue(int(std::min(done, total) / scale));
    {
        // What the events start (a timer's work) runs unwatched: the cancel is this work's.
        const ProgressPause pause;
        // A click on the cancel button is handled in here, so the check below sees it in the same
        // update.
        QCoreApplication::processEvents();
    }
    return !dialog_->wasCanceled();
}

namespace {

bool runAndTell(QWidget* parent, const std::function<void()>& work, const char* cancelled) {
    {
        // The dialog closes before the user is told.
        ProgressDialog monitor(parent);
        // Declared after the monitor and so destroyed before it: the scope has ended by the time
        // the dialog goes away.
        const ProgressScope scope(monitor);
        try {
            // Only a cancel is caught; another exception passes to the caller, still closing the
            // scope and the dialog on its way.
            work();
            return true;
        } catch (const ProgressCancelled&) {
        }
    }
    Application::instance().messageBox(progressText(cancelled), MessageKind::Information, MessageButton::Ok);
    return false;
}

} // namespace

// Nothing is undone here: the work itself must leave nothing written when ProgressCancelled passes
// through it, or the message would be untrue.
bool runWithProgress(QWidget* parent, const std::function<void()>& work) {
    return runAndTell(parent, work, "Cancelled");
}

// Differs from runWithProgress() only in the message shown after a cancel.
bool fetchWithProgress(QWidget* parent, const std::function<void()>& work) {
    return runAndTell(parent, work, "NothingRead");
}

} // namespace platform
