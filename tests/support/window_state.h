#pragma once

#include "model/row_list.h"

#include <QList>
#include <QStringList>

namespace bordereau {

class MainWindow;

namespace test {

/// What the user sees of the project and what the window holds of it.
struct WindowState {
    QStringList fields;
    RowList rows;
    QList<QStringList> table;
    QStringList labels;
};

/// The window's header fields, rows, table cells and totals labels as they stand.
WindowState state_of(const MainWindow& app);

/// Fails the current Qt test at the first part of the two states that differs.
void compare_states(const WindowState& actual, const WindowState& expected);

} // namespace test
} // namespace bordereau
