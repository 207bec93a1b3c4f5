#pragma once

class QLineEdit;

namespace bordereau {

/// Lifts the line edit's default limit of 32,767 characters, which would silently cut a
/// longer text loaded from a project file before it is saved again.
void unlimit_length(QLineEdit& entry);

} // namespace bordereau
