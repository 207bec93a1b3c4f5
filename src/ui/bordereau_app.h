#pragma once

#include "library/price_library.h"
#include "model/printed_number.h"
#include "model/project.h"
#include "model/row_list.h"
#include "ui/action_guard.h"
#include "ui/dialogs.h"
#include "ui/row_commands.h"
#include "ui/window_actions.h"

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

class QBoxLayout;
class QCloseEvent;
class QFrame;
class QLabel;
class QMenu;
class QStatusBar;
class QUndoStack;

namespace bordereau {

class CheckDialog;
class EditDialog;
class ImportPreviewDialog;
class LibraryAccess;
class LibraryDock;
class PriceTableModel;
class PriceTableView;
class ProjectDocument;
class ProjectPanel;
class ProposalReviewDialog;
enum class DocumentFormat;

/// The main window: the title band, the side panel, the price table and the actions on them.
/// The project itself is its ProjectDocument's; the window shows it and turns the user's
/// actions into the document's steps.
class BordereauApp : public QWidget {
    Q_OBJECT

public:
    /// Everything modal goes through `dialogs`, which must outlive the window.
    explicit BordereauApp(Dialogs& dialogs, QWidget* parent = nullptr);
    ~BordereauApp() override;

    /// The window's minimum size, 900 × 900, reduced to what `available` can show.
    static QSize minimum_size_within(const QSize& available);

    /// Every user action, as buttons, keys and the table's context menu trigger it.
    WindowActions actions;
    ProjectDocument& document() const { return *document_; }
    QUndoStack* undo_stack() const;

    /// Redraws the whole table, as a reset of its model does, and the totals from the rows the
    /// model holds; the rows and the undo history stay as they are.
    void _refresh_tree();
    /// Appends `row`, or a new default row, selected and in view; undoable.
    void _add_row(std::optional<JsonValue> row = std::nullopt);
    /// Inserts a new default row below the current row (at the end when none) and opens it.
    void _insert_row();
    /// Puts copies of the selected rows, every member kept, after the last selected row.
    void _duplicate_selected();
    /// Moves the selected rows one place up (`step` -1) or down (+1) when they all can.
    void _move_selected(int step);
    /// Removes the selected rows; says so when none is selected. Undoable.
    void _delete_selected();
    /// Puts the selected rows on the clipboard as tab-separated lines.
    void _copy_selected();
    /// Inserts the clipboard's rows below the current row, selected; refuses the whole text,
    /// with an "Erreur" naming the cell, when a number does not read.
    void _paste();
    /// Opens the edit dialog for rows[idx] and returns at once.
    EditDialog* _open_edit_dialog(std::size_t idx);
    /// Opens the row's own dialog: the section dialog for a section row, the edit dialog for a
    /// price row. A confirmed change is one undoable step that keeps the row's other members.
    void _edit_row(std::size_t idx);
    /// Asks for a section's title and level and inserts it below the current row (at the end
    /// when none), selected and in view; undoable.
    void _insert_section();
    /// Gives the selected section rows of the other level the level `kind` (lot or chapter),
    /// every other member kept, as one undoable step.
    void _set_section_level(RowKind kind);
    /// Asks once for a level (lot or chapter) and turns the selected price rows into section
    /// rows titled by their designations, as one undoable step; section rows stay as they are.
    void _convert_to_sections();
    /// Turns the selected section rows into price rows as one undoable step.
    void _convert_to_price_rows();
    /// Asks for confirmation, then lifts the lock on the buyer's rows as one undoable step.
    void _unlock_rows();
    /// The status line, where refused actions say why.
    QStatusBar* status_bar() const { return status_bar_; }
    /// Selects the current row's block: a section row with the rows of its section, a price
    /// row with the block of the innermost section holding it (the row alone when none).
    void _select_block();
    /// Writes the project into its file, or asks where as _save_json does when it has none.
    void _save();
    /// Asks where to save and writes the project file there atomically. Throws ProjectError
    /// when it cannot, leaving the old file as it was.
    void _save_json();
    /// Offers to save a changed project first, then asks for a project file and, only when
    /// all of it is accepted, opens it. Throws ProjectError, the window unchanged, when not.
    void _load_json();
    /// Opens the project file at `path` as `_load_json` does once a file is chosen, without
    /// asking or confirming; a refused file is shown in an "Erreur" box, the window unchanged.
    void open_project(const QString& path);
    /// Offers to save a changed project first, then asks for a spreadsheet (.xlsx, .ods, .csv,
    /// .tsv) and opens its import preview, returning at once.
    void _import_spreadsheet();
    /// Reads the spreadsheet at `path` and opens its import preview over the window, returning
    /// at once; accepting it puts the imported project in place of the current one, with no
    /// file yet. Returns the preview, or nullptr when the file is refused: the reason is shown
    /// in an "Erreur" box and nothing changes.
    ImportPreviewDialog* preview_import(const QString& path);
    /// Puts `project` (header fields, options and rows) in the window as one undoable step;
    /// the window's project file stays the same.
    void show_project(Project project);
    /// Asks where to write the workbook of the kind checked among the kind actions, writes it
    /// from the fields as they stand now and offers to open it; warns instead when there is no
    /// row. Shows its own failures, naming
    /// the workbook.
    void _generate_excel();
    /// The same for the PDF.
    void _generate_pdf();
    /// Checks the project as it stands before it is submitted (project_findings): the findings
    /// in their dialog, which stays open beside the table and shows a line's row when the line
    /// is activated, and is returned; when there is none, says so and returns null.
    CheckDialog* _check_project();

    /// Shows (creating it the first time, its search field ready for typing) or hides the
    /// "Bibliothèque" side panel.
    void _show_library(bool shown);
    /// The "Bibliothèque" side panel; null until first shown.
    LibraryDock* library_dock() const { return dock_; }
    /// Inserts the articles `hits` as new rows below the current row (designation, unit and
    /// last price), as one undoable step; refused, with a word in the status bar, when the
    /// rows are the buyer's imposed list.
    void _insert_from_library(const std::vector<library::SearchHit>& hits);
    /// Gives the selected price rows the last price of `hit` as one undoable step.
    void _apply_library_price(const library::SearchHit& hit);
    /// Asks the library for prices for the rows without one (the selected ones when several
    /// rows are selected) and opens their review, returning at once; null when there is
    /// nothing to review. The prices accepted are one undoable step.
    ProposalReviewDialog* _propose_prices();
    /// Records the priced rows of the project in the library.
    void _learn_prices();
    /// Asks for another library file and uses it once it is accepted as a library.
    void _choose_library();
    /// Shows `message` in the status bar for a while.
    void show_status(const QString& message);

    /// The header fields and rows as they stand.
    Project current_project() const;
    /// True when rows or header fields changed since start-up, the last load or save.
    bool is_modified() const;
    /// The project's file, empty until it is loaded or saved.
    QString current_file() const;

    /// The selected rows, ascending.
    Positions selected_positions() const;
    /// Selects these rows, the last one current and scrolled into view.
    void select_positions(const Positions& rows);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void _build_table_panel(QFrame* area);
    void _connect_actions();
    // True when the user lets the current project go: unchanged, saved or given up.
    bool _maybe_save();
    // False when the document refuses the rows.
    bool _insert_block(const QString& text, std::size_t at, RowList block);
    std::size_t _below_current() const;
    // Gives the keys back to the table after a dialog.
    void _back_to_table();
    // Asks for a section's title and level, then gives the keys back to the table.
    std::optional<SectionFields> _ask_section(const QString& title, const SectionFields& initial);
    void _generate_document(DocumentFormat format);
    /// Asks for the buyer's workbook and the offer's name, then writes the prices into the
    /// offer (fill_buyer_file) and says what was written.
    void _fill_buyer_file();
    void _show_figures(Figures figures);
    void _update_title();
    void _update_action_states();
    void _show_lock(bool locked);
    void _connect_library_actions();
    // Teaches the library the project just saved, when the user wants it; a failure is said in
    // the status bar, never stopping the save.
    void _learn_after_save();
    library::LearnReport _learn();
    void _apply_proposals(const std::vector<library::Proposal>& accepted);

    Dialogs& dialogs_;
    ActionGuard guard_;
    ProjectDocument* document_ = nullptr;
    PriceTableModel* model_ = nullptr;
    /// The price table ("tree").
    PriceTableView* tree_ = nullptr;
    ProjectPanel* panel_ = nullptr;
    QStatusBar* status_bar_ = nullptr;
    // Shown in the status line while the buyer's rows are locked.
    QLabel* lock_label_ = nullptr;
    QBoxLayout* body_layout_ = nullptr;
    std::unique_ptr<LibraryAccess> library_;
    QMenu* library_menu_ = nullptr;
    /// The side panel and the frame that holds it apart from the table; made on first use.
    LibraryDock* dock_ = nullptr;
    QWidget* dock_host_ = nullptr;
    QPointer<CheckDialog> check_dialog_;
    Figures figures_ = Figures::English;
};

} // namespace bordereau
