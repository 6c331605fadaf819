/*
 * Each refresh from the link sets the label's text anew.
 */
#include "DbText.h"

namespace platform {

DbText::DbText(QWidget* parent)
    : QLabel(parent), link_(new DbFieldLink(this, [this] { setText(link_->displayText()); })) {}

} // namespace platform
