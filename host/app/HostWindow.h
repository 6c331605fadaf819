#pragma once
// The demo host's main window: a menu entry "Lotes de Produção" that opens the
// module's screen, and a line that tells what happened.
#include <QMainWindow>
#include <functional>

class QLabel;

class HostWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit HostWindow(const QString& description, std::function<void()> openScreen);
    void showStatus(const QString& text);

private:
    QLabel* status_;
};
