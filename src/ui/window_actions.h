#pragma once

class QAction;
class QObject;
class QUndoStack;

namespace bordereau {

/// Every user action of the main window, with its French text and shortcuts. Buttons, keys and
/// the table's context menu all trigger these.
struct WindowActions {
    QAction* edit = nullptr;
    QAction* insert = nullptr;
    QAction* insert_section = nullptr;
    QAction* add = nullptr;
    QAction* duplicate = nullptr;
    QAction* move_up = nullptr;
    QAction* move_down = nullptr;
    QAction* remove = nullptr;
    QAction* raise_section = nullptr;
    QAction* lower_section = nullptr;
    QAction* select_block = nullptr;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* save_as = nullptr;
    QAction* export_excel = nullptr;
    QAction* export_pdf = nullptr;
    /// Lists what is wrong with the project before it goes to the buyer.
    QAction* check = nullptr;
    /// Checkable: the window writes numbers in French figures (1 234,50).
    QAction* french_figures = nullptr;
};

/// The actions, owned by `owner`, not yet connected to anything but undo and redo, which
/// follow `history` and name the step they undo or redo ("Annuler Coller").
WindowActions make_window_actions(QObject* owner, QUndoStack& history);

} // namespace bordereau
