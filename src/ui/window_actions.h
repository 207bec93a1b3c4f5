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
    /// The selected price rows become section rows, and back.
    QAction* to_section = nullptr;
    QAction* to_price_row = nullptr;
    /// Lifts the lock on the buyer's rows; enabled only while they are locked.
    QAction* unlock = nullptr;
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* copy = nullptr;
    QAction* paste = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* save_as = nullptr;
    /// Reads a buyer's spreadsheet into a new project, through a preview.
    QAction* import_sheet = nullptr;
    QAction* export_excel = nullptr;
    QAction* export_pdf = nullptr;
    /// Opens the document last generated; enabled once there is one.
    QAction* open_document = nullptr;
    /// Writes the prices into a copy of the buyer's own workbook.
    QAction* fill_buyer_file = nullptr;
    /// The check, then the buyer's file filled, the BPU, the DQE and the summary in one folder.
    QAction* prepare_offer = nullptr;
    /// Opens the folder of the offer last prepared; enabled once there is one.
    QAction* open_offer_folder = nullptr;
    /// Lists what is wrong with the project before it goes to the buyer.
    QAction* check = nullptr;
    QAction* adjustments = nullptr;
    /// The selling coefficient K of the build-ups, in a dialog.
    QAction* selling_coefficient = nullptr;
    /// Checkable: the window writes numbers in French figures (1 234,50).
    QAction* french_figures = nullptr;
    /// Goes to the next price row without a price, from anywhere, wrapping round (F8).
    QAction* next_unpriced = nullptr;
    /// Checkable: Return after a unit price goes to the next price row without a price, not
    /// to the next price row.
    QAction* return_to_unpriced = nullptr;
    /// Checkable: the "Bibliothèque" side panel is shown (F3).
    QAction* library_dock = nullptr;
    /// Proposes prices from the library for the rows without one.
    QAction* propose_prices = nullptr;
    /// Records the project's priced rows in the library.
    QAction* learn_prices = nullptr;
    /// Checkable: saving a project records its priced rows in the library.
    QAction* learn_on_save = nullptr;
    /// Asks which file is the price library.
    QAction* choose_library = nullptr;
    /// Asks for the URL of the office's library on a PostgreSQL server and uses it.
    QAction* shared_library = nullptr;
    /// Goes back from the shared library to the library file.
    QAction* library_file = nullptr;
    /// Checkable, one of them checked (the bpde at first): the document kind that the generate
    /// actions write. The attachement and the décompte are those of the statement chosen in
    /// the "Situations" mode.
    QAction* kind_bpde = nullptr;
    QAction* kind_bpu = nullptr;
    QAction* kind_dqe = nullptr;
    QAction* kind_sous_detail = nullptr;
    QAction* kind_attachement = nullptr;
    QAction* kind_decompte = nullptr;
    /// Closes the window, asking first about unsaved work.
    QAction* quit = nullptr;
    /// Says what the program is.
    QAction* about = nullptr;
};

/// The actions, owned by `owner`, not yet connected to anything but undo and redo, which
/// follow `history` and name the step they undo or redo ("Annuler Coller").
WindowActions make_window_actions(QObject* owner, QUndoStack& history);

} // namespace bordereau
