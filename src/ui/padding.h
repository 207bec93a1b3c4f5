#pragma once

class QBoxLayout;
class QWidget;

namespace bordereau {

/// A layout holding only `widget`, stretched across, with empty space around it.
QBoxLayout* padded(QWidget* widget, int left, int top, int right, int bottom);

} // namespace bordereau
