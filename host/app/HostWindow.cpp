/*
 * Builds the whole window in the constructor: the menu, the fixed description and an empty status
 * line. The window knows nothing of the module; choosing the menu entry calls the function the
 * caller supplied, and the caller reports back through showStatus.
 */
#include "HostWindow.h"

#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

HostWindow::HostWindow(const QString& description, std::function<void()> openScreen) {
    setWindowTitle(QStringLiteral("Gestão de Produção — demonstração"));
    QMenu* menu = menuBar()->addMenu(QStringLiteral("&Produção"));
    QAction* lots = menu->addAction(QStringLiteral("Lotes de Produção"));
    lots->setObjectName(QStringLiteral("actLotesProducao"));
    lots->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    // The lambda keeps its own copy of openScreen, because the constructor's parameter is gone
    // when the action fires.
    connect(lots, &QAction::triggered, this, [openScreen] { openScreen(); });
    menu->addSeparator();
    QAction* quit = menu->addAction(QStringLiteral("Sai&r"));
    connect(quit, &QAction::triggered, this, &QWidget::close);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    auto* info = new QLabel(description, central);
    info->setAccessibleName(QStringLiteral("Banco de dados"));
    status_ = new QLabel(central);
    status_->setObjectName(QStringLiteral("L_Status"));
    status_->setAccessibleName(QStringLiteral("Situação"));
    status_->setWordWrap(true);
    layout->addWidget(info);
    layout->addWidget(status_);
    // Takes up the spare height so that both labels stay at the top.
    layout->addStretch();
    setCentralWidget(central);
    resize(640, 240);
}

void HostWindow::showStatus(const QString& text) {
    status_->setText(text);
}
