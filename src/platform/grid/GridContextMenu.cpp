#include "GridContextMenu.h"

#include "platform/grid/GridExport.h"
#include "platform/grid/GridTableView.h"
#include "platform/lang/TranslationTable.h"
#include "platform/ui/Application.h"
#include "platform/ui/ContextMenu.h"
#include "platform/ui/ProgressDialog.h"
#include "platform/ui/SaveFileDialog.h"
#include "platform/ui/SpeedButton.h"
#include "platform/ui/WaitCursor.h"

#include <QContextMenuEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

namespace platform {

namespace {

// The texts of the entry and its dialog in the active language.
class ExportTexts {
public:
    ExportTexts() : table_(nullptr, &Application::instance().languages()) {
        // T is the access key of no item the screens' menus put above it, in any language.
        table_.addString(QStringLiteral("Item"), QStringLiteral("Expor&tar…"), QStringLiteral("Expor&tar…"),
                         QStringLiteral("Expor&t…"));
        table_.addString(QStringLiteral("Caption"), QStringLiteral("Exportar"), QStringLiteral("Exportar"),
                         QStringLiteral("Export"));
        table_.addString(QStringLiteral("Filter"),
                         QStringLiteral("Planilha XLSX (*.xlsx);;Texto CSV (*.csv)"),
                         QStringLiteral("Hoja de cálculo XLSX (*.xlsx);;Texto CSV (*.csv)"),
                         QStringLiteral("XLSX spreadsheet (*.xlsx);;CSV text (*.csv)"));
        table_.addString(QStringLiteral("Name"), QStringLiteral("Planilha"), QStringLiteral("Hoja"),
                         QStringLiteral("Spreadsheet"));
    }
    QString text(const char* key) const { return table_.text(QString::fromLatin1(key)); }

private:
    TranslationTable table_;
};

// The screen's menu for a right click on the widget: attached to it or to its nearest parent.
ContextMenu* screenMenu(const QWidget* widget) {
    for (const QWidget* w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (ContextMenu* menu = ContextMenu::attachedTo(w)) return menu;
    }
    return nullptr;
}

// A file name from the window's title, without characters file systems refuse.
QString suggestedName(const QWidget& view, const QString& fallback) {
    QString name = view.window()->windowTitle().trimmed();
    static const QString refused = QStringLiteral("/\\:*?\"<>|");
    for (QChar& c : name)
        if (refused.contains(c)) c = QLatin1Char('_');
    return (name.isEmpty() ? fallback : name) + QStringLiteral(".xlsx");
}

} // namespace

GridContextMenu::GridContextMenu(GridTableView& view)
    : QObject(&view), view_(view), menu_(new QMenu(&view)), export_(new QAction(this)) {
    menu_->setObjectName(QStringLiteral("GridContextMenu"));
    export_->setObjectName(QStringLiteral("GridExport"));
    connectGuarded(export_, &QAction::triggered, this, [this] { exportWithDialog(); });
    // A right click over the rows, the titles or the footer; the menu key on the rows.
    view.table()->viewport()->installEventFilter(this);
    view.table()->horizontalHeader()->viewport()->installEventFilter(this);
    view.footerView()->viewport()->installEventFilter(this);
    view.table()->installEventFilter(this);
}

bool GridContextMenu::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ContextMenu) {
        auto* menuEvent = static_cast<QContextMenuEvent*>(event);
        popup(menuEvent->reason() == QContextMenuEvent::Mouse ? menuEvent->globalPos() : keyboardPosition());
        return true;
    }
    // Shift+F10 opens it from the keyboard as the menu key does.
    if (event->type() == QEvent::KeyPress && watched == view_.table()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_F10 && key->modifiers() == Qt::ShiftModifier) {
            popup(keyboardPosition());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

QPoint GridContextMenu::keyboardPosition() const {
    // Under the current cell, or the top left corner of the rows when there is none.
    const QTableView* table = view_.table();
    const QRect cell = table->visualRect(table->currentIndex());
    const QPoint local = cell.isValid() ? cell.bottomLeft() : QPoint(0, 0);
    return table->viewport()->mapToGlobal(local);
}

void GridContextMenu::popup(const QPoint& globalPos) {
    export_->setText(ExportTexts().text("Item"));
    menu_->clear();
    // The screen's items themselves: their handlers, states and shortcuts stay the screen's.
    if (ContextMenu* screen = screenMenu(view_.table()); screen != nullptr && screen->isEnabled()) {
        menu_->addActions(screen->actions());
        if (!screen->actions().isEmpty()) menu_->addSeparator();
    }
    menu_->addAction(export_);
    menu_->popup(globalPos);
}

void GridContextMenu::exportWithDialog() {
    const ExportTexts texts;
    QString fileName = askSaveFileName(&view_, texts.text("Caption"),
                                       suggestedName(view_, texts.text("Name")), texts.text("Filter"));
    if (fileName.isEmpty()) return;
    if (QFileInfo(fileName).suffix().isEmpty()) fileName += QStringLiteral(".xlsx");
    const WaitCursor wait;
    runWithProgress(&view_, [&] { exportGrid(view_, fileName); });
}

} // namespace platform
