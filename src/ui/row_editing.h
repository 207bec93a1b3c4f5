#pragma once

#include "model/printed_number.h"
#include "model/row_list.h"
#include "ui/action_guard.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <optional>

namespace bordereau {

class Dialogs;
class EditDialog;
class PriceTableView;
class ProjectDocument;
struct SectionFields;

/// The user's work on the rows: each action takes the table's selection or current row, asks
/// what it needs through the Dialogs seam, and hands one intent to the document.
class RowEditing : public QObject {
    Q_OBJECT

public:
    /// All three must outlive the object.
    RowEditing(ProjectDocument& document, PriceTableView& table, Dialogs& dialogs,
               QObject* parent = nullptr);

    /// Writes copied numbers in `figures` from now on.
    void set_figures(Figures figures) { figures_ = figures; }

    /// Appends a new default row, selected and in view.
    void add();
    /// Inserts a new default row below the current row (at the end when none) and opens it.
    void insert();
    /// Puts copies of the selected rows, every member kept, after the last selected row.
    void duplicate();
    /// Moves the selected rows one place up (`step` -1) or down (+1) when they all can.
    void move(int step);
    /// Removes the selected rows; says so when none is selected.
    void remove();
    /// Puts the selected rows on the clipboard as tab-separated lines.
    void copy() const;
    /// Inserts the clipboard's rows below the current row, selected; refuses the whole text,
    /// with an "Erreur" naming the cell, when a number does not read.
    void paste();
    /// Opens the edit dialog for row `row` and returns at once.
    EditDialog* open_editor(std::size_t row);
    /// Opens the row's own dialog: the section dialog for a section row, the edit dialog for a
    /// price row. A confirmed change is one undoable step that keeps the row's other members.
    void edit(std::size_t row);
    /// Asks for a section's title and level and inserts it below the current row (at the end
    /// when none), selected and in view.
    void insert_section();
    /// Gives the selected section rows of the other level the level `kind` (lot or chapter).
    void set_section_level(RowKind kind);
    /// Asks once for a level (lot or chapter) and turns the selected price rows into section
    /// rows titled by their designations; section rows stay as they are.
    void convert_to_sections();
    /// Turns the selected section rows into price rows.
    void convert_to_price_rows();
    /// Asks for confirmation, then lifts the lock on the buyer's rows.
    void unlock();

private:
    // Asks for a section's title and level, then gives the keys back to the table.
    std::optional<SectionFields> ask_section(const QString& title, const SectionFields& initial);
    bool insert_block(const QString& text, std::size_t at, RowList block);

    ProjectDocument& document_;
    PriceTableView& table_;
    Dialogs& dialogs_;
    ActionGuard guard_;
    Figures figures_ = Figures::English;
};

} // namespace bordereau
