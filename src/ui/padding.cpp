/*
 * Wraps one widget in a margined vertical layout, returned without a parent for the caller to
 * install.
 */
#include "ui/padding.h"

#include <QVBoxLayout>

namespace bordereau {

QBoxLayout* padded(QWidget* widget, int left, int top, int right, int bottom) {
    auto* box = new QVBoxLayout;
    box->setContentsMargins(left, top, right, bottom);
    box->setSpacing(0);
    box->addWidget(widget);
    return box;
}

} // namespace bordereau
