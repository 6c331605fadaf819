/*
 * Turns button clicks into calls on the source's dataset and the dataset's state back into enabled
 * buttons. A click runs btnClick() inside the application's guard; the source's signals then lead
 * to updateButtons(), which works out every button afresh. The Button enum ties it together: its
 * values index both the table of looks and the array of created buttons.
 */
#include "DbNavigator.h"

#include "platform/db/Query.h"
#include "platform/ui/Application.h"

#include <QHBoxLayout>

namespace platform {

using dbaccess::Query;

namespace {

struct ButtonLook {
    const char* name;
    const char* glyph;
    const char* hint;
};

// Indexed by Button, so the rows must keep the enum's order; a new button needs its row at the
// same position.
constexpr ButtonLook Looks[DbNavigator::ButtonCount] = {
    {"First", "|<", "Primeiro"},        {"Prior", "<", "Anterior"},   {"Next", ">", "Próximo"},
    {"Last", ">|", "Último"},           {"Insert", "+", "Inserir"},   {"Delete", "-", "Excluir"},
    {"Edit", "^", "Alterar"},           {"Post", "\u2713", "Gravar"}, {"Cancel", "x", "Cancelar"},
    {"Refresh", "\u21bb", "Atualizar"},
};

} // namespace

DbNavigator::DbNavigator(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int i = 0; i < ButtonCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(Looks[i].name));
        b->setText(QString::fromUtf8(Looks[i].glyph));
        b->setToolTip(QString::fromUtf8(Looks[i].hint));
        b->setAccessibleName(QString::fromUtf8(Looks[i].hint));
        // A click leaves the keyboard focus in the control being edited instead of moving it to
        // the button.
        b->setFocusPolicy(Qt::NoFocus);
        layout->addWidget(b);
        buttons_[std::size_t(i)] = b;
        // The guard wraps clicks only; code that calls btnClick() directly gets the errors itself.
        connect(b, &QToolButton::clicked, this,
                [this, i] { Application::instance().guard([&] { btnClick(Button(i)); }); });
    }
    updateButtons();
}

void DbNavigator::setDataSource(dbaccess::DataSource* source) {
    for (const auto& c : connections_)
        disconnect(c);
    connections_.clear();
    source_ = source;
    if (source) {
        auto again = [this] { updateButtons(); };
        connections_.push_back(connect(source, &dbaccess::DataSource::opened, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::closed, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::scrolled, this, again));
        connections_.push_back(connect(source, &dbaccess::DataSource::stateChanged, this, again));
        // The signal's field argument is dropped, as Qt lets a slot take fewer arguments: a change
        // in any field may matter here.
        connections_.push_back(connect(source, &dbaccess::DataSource::dataChanged, this, again));
    }
    updateButtons();
}

void DbNavigator::setVisibleButtons(const std::vector<Button>& buttons) {
    // Hiding all first makes the list the complete choice, so an empty list hides every button.
    // ButtonCount is not a valid entry, as it lies past the end of the array.
    for (QToolButton* b : buttons_)
        b->setVisible(false);
    for (Button b : buttons)
        button(b)->setVisible(true);
}

void DbNavigator::setFlat(bool flat) {
    for (QToolButton* b : buttons_)
        b->setAutoRaise(flat);
}

void DbNavigator::btnClick(Button b) {
    Query* q = source_ ? source_->dataSet() : nullptr;
    // A direct call can come with no source or a closed dataset, and then does nothing. Beyond
    // this, the enabling rules of updateButtons() are not checked here.
    if (!q || !q->isActive()) return;
    switch (b) {
    case First:
        q->first();
        break;
    case Prior:
        q->prior();
        break;
    case Next:
        q->next();
        break;
    case Last:
        q->last();
        break;
    case Insert:
        q->insert();
        break;
    case Delete:
        if (q->isEmpty()) return;
        // Any answer but OK, including closing the box, keeps the row.
        if (confirmDelete_ && Application::instance().messageBox(
                                  QStringLiteral("Excluir o registro?"), MessageKind::Confirmation,
                                  MessageButton::Ok | MessageButton::Cancel) != MessageButton::Ok)
            return;
        q->remove();
        break;
    case Edit:
        q->edit();
        break;
    case Post:
        q->post();
        break;
    case Cancel:
        q->cancel();
        break;
    case Refresh:
        // Closing and opening again runs the query anew. The button is enabled only while
        // browsing, so a click cannot come in the middle of an edit.
        q->close();
        q->open();
        break;
    case ButtonCount:
        break;
    }
}

void DbNavigator::updateButtons() {
    const Query* q = source_ ? source_->dataSet() : nullptr;
    // Every later test of the dataset is behind active, so a null q is never dereferenced.
    const bool active = q && q->isActive();
    const bool editing = active && (q->state() == Query::State::Edit || q->state() == Query::State::Insert);
    const bool browsing = active && !editing;
    const bool hasRows = active && !q->isEmpty();
    const bool atStart = !active || q->bof() || q->viewCurrentRow() <= 0;
    // Rows count from 0: with 3 rows, row 2 is the end, since 2 >= 3 - 1. With no rows the count
    // less one is -1, so row 0 is at the start and at the end, and all four moves are off.
    const bool atEnd = !active || q->eof() || q->viewCurrentRow() >= q->viewRowCount() - 1;
    // Moves are off during an edit, so the user must first post or cancel it.
    button(First)->setEnabled(browsing && !atStart);
    button(Prior)->setEnabled(browsing && !atStart);
    button(Next)->setEnabled(browsing && !atEnd);
    button(Last)->setEnabled(browsing && !atEnd);
    button(Insert)->setEnabled(active);
    button(Delete)->setEnabled(hasRows || (active && q->state() == Query::State::Insert));
    button(Edit)->setEnabled(browsing && hasRows);
    button(Post)->setEnabled(editing);
    button(Cancel)->setEnabled(editing);
    button(Refresh)->setEnabled(browsing);
}

} // namespace platform
