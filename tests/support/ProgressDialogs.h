#pragma once
// The module's progress dialog as a user meets it: found among the open windows, and its
// button pressed once it has been open for a while.
#include <QApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace testsupport {

inline QProgressDialog* visibleProgressDialog() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QProgressDialog*>(w); dialog && dialog->isVisible()) return dialog;
    return nullptr;
}

// While it lives, looks for the progress dialog every 10 ms, notes its labels, and presses
// its button once it has been open afterMs.
class CancelWhenShown {
public:
    explicit CancelWhenShown(int afterMs) {
        QObject::connect(&timer_, &QTimer::timeout, [this, afterMs] {
            QProgressDialog* dialog = visibleProgressDialog();
            if (!dialog || pressed) return;
            if (!shown.isValid()) shown.start();
            labels << dialog->labelText();
            if (shown.elapsed() < afterMs) return;
            pressed = true;
            dialog->findChild<QPushButton*>()->click();
        });
        timer_.start(10);
    }
    QElapsedTimer shown;
    QStringList labels;
    bool pressed = false;

private:
    QTimer timer_;
};

} // namespace testsupport
