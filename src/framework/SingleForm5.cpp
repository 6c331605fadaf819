#include "framework/SingleForm5.h"

#include "platform/ui/SpeedButton.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

namespace {

// Whether widget or one of its parents is of the named class (classes of other layers
// are recognised by name, so this file does not depend on them).
bool insideClass(const QWidget* widget, const char* className) {
    for (const QWidget* w = widget; w != nullptr; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (w->inherits(className)) return true;
    }
    return false;
}

// A data grid moves to the next column on Enter, from the last back to the first.
void selectNextColumn(QTableView& grid) {
    QAbstractItemModel* model = grid.model();
    if (model == nullptr || model->columnCount() == 0) return;
    const QModelIndex current = grid.currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    const int column = current.isValid() ? (current.column() + 1) % model->columnCount() : 0;
    grid.setCurrentIndex(model->index(row, column));
}

} // namespace

TF_Single_Form5::TF_Single_Form5(QWidget* parent) : TF_Global_Form5(parent) {
    setObjectName(QStringLiteral("F_Single_Form5"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    resize(398, 210);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);

    B_Sair = new platform::SpeedButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"),
                                       QStringLiteral("Fechar a tela"));
    addToolBarWidget(B_Sair);
    B_Sair->setClickHandler([this] { B_SairClick(); });

    PopupMenu3 = new platform::ContextMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 =
        PopupMenu3->addItem(QStringLiteral("Sair1"), QStringLiteral("&Sair"), QKeySequence(Qt::Key_Escape));
    Sair1->setClickHandler([this] { Sair1Click(); });
    PopupMenu3->attachTo(this);
}

TF_Single_Form5::~TF_Single_Form5() = default;

void TF_Single_Form5::afterConstruction() {
    if (created_) return;
    created_ = true;
    platform::Application::instance().guard([this] { FormCreate(); });
}

void TF_Single_Form5::FormCreate() {
    // Lets the screen that opened this one repaint before this one builds itself.
    platform::Application::instance().processMessages();
}

void TF_Single_Form5::FormShow() {}

void TF_Single_Form5::FormDestroy() {}

void TF_Single_Form5::B_SairClick() {
    close();
}

void TF_Single_Form5::Sair1Click() {
    B_Sair->performClick();
}

void TF_Single_Form5::FormKeyPress(QChar& key) {
    if (key != QLatin1Char('\r')) return;
    QWidget* focus = QApplication::focusWidget();
    if (focus != nullptr && focus != this && isAncestorOf(focus)) {
        // Multi-line texts take Enter as a new line, grids as their own editing; the data
        // grid moves to its next column itself.
        if (qobject_cast<QTextEdit*>(focus) != nullptr || qobject_cast<QPlainTextEdit*>(focus) != nullptr)
            return;
        if (insideClass(focus, "platform::GridTableView") ||
            insideClass(focus, "platform::GridBandedTableView") || insideClass(focus, "platform::DbGrid"))
            return;
        if (auto* grid = qobject_cast<QTableView*>(focus)) {
            selectNextColumn(*grid); // the grid still receives the key
            return;
        }
        if (qobject_cast<QAbstractItemView*>(focus) != nullptr) return;
    }
    key = QChar();
    focusNextChild();
}

bool TF_Single_Form5::previewKeyPress(QKeyEvent& event) {
    QChar key;
    const bool plain = !(event.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    if ((event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) && plain)
        key = QLatin1Char('\r');
    else if (!event.text().isEmpty())
        key = event.text().at(0);
    else
        return false; // keys without a character (arrows, function keys) reach the control only
    const QChar typed = key;
    platform::Application::instance().guard([&] { FormKeyPress(key); });
    return typed != QChar() && key == QChar();
}

void TF_Single_Form5::showEvent(QShowEvent* event) {
    afterConstruction();
    TF_Global_Form5::showEvent(event);
    if (!event->spontaneous()) platform::Application::instance().guard([this] { FormShow(); });
}

bool TF_Single_Form5::event(QEvent* event) {
    if (event->type() == QEvent::DeferredDelete && !destroyed_) {
        destroyed_ = true;
        platform::Application::instance().guard([this] { FormDestroy(); });
    }
    return TF_Global_Form5::event(event);
}
