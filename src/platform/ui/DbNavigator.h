#pragma once
// A row of buttons that moves through and edits the dataset of a data source. Which
// buttons show is configurable; each is enabled only when its action makes sense for the
// dataset's state. Deleting asks for confirmation unless that is switched off.
#include "platform/db/DataSource.h"

#include <QPointer>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <vector>

namespace platform {

class DbNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, ButtonCount };

    explicit DbNavigator(QWidget* parent = nullptr);

    dbaccess::DataSource* dataSource() const { return source_; }
    void setDataSource(dbaccess::DataSource* source);

    // The buttons shown, in their fixed order whatever the order given.
    void setVisibleButtons(const std::vector<Button>& buttons);
    void setFlat(bool flat);
    // When on (the default), Delete asks "Excluir o registro?" and deletes only on OK.
    void setConfirmDelete(bool confirm) { confirmDelete_ = confirm; }
    bool confirmDelete() const { return confirmDelete_; }

    QToolButton* button(Button b) const { return buttons_[std::size_t(b)]; }
    // Runs a button's action as its click does (errors go to the caller).
    void btnClick(Button b);

private:
    void updateButtons();

    QPointer<dbaccess::DataSource> source_;
    std::vector<QMetaObject::Connection> connections_;
    std::array<QToolButton*, ButtonCount> buttons_{};
    bool confirmDelete_ = true;
};

} // namespace platform
