/*
 * Raises a line edit's length limit to the largest int.
 */
#include "ui/unlimited_entry.h"

#include <QLineEdit>

#include <limits>

namespace bordereau {

void unlimit_length(QLineEdit& entry) {
    entry.setMaxLength(std::numeric_limits<int>::max());
}

} // namespace bordereau
