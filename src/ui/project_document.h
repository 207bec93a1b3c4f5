#pragma once

#include "model/outline.h"
#include "model/project.h"
#include "model/row_list.h"
#include "ui/row_commands.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QUndoStack;

namespace bordereau::library {
struct Proposal;
}

namespace bordereau {

/// The open project: its header texts and options, its rows with their outline, its undo
/// history and its file. Every change goes through the undo stack, so the stack's clean state
/// alone says whether the project differs from its file; each change says what it changed by
/// the signals below, which views follow.
/// While the project is the buyer's own list (project().imposed) the document refuses every
/// change to the buyer's text: rows added, removed, moved or converted, and any change to a
/// row's designation, unit, quantity, price number or section; each refusal is announced by
/// `refused` and the change's method returns false. Prices, the quantities the buyer left to
/// the bidder (quantite_soumissionnaire), header texts and options stay free.
class ProjectDocument : public QObject {
    Q_OBJECT

public:
    /// Starts with startup_project() counted to the centime (arrondi_centime on), no file,
    /// nothing to undo.
    explicit ProjectDocument(QObject* parent = nullptr);
    ~ProjectDocument() override;

    QUndoStack& undo_stack() const { return *undo_stack_; }
    /// The whole project as it stands: header texts, options and rows.
    const Project& project() const { return project_; }
    const RowList& rows() const { return project_.rows; }
    /// The price numbers, subtotals and blocks of the rows as they are now.
    const RowOutline& outline() const { return outline_; }
    /// True when amounts count to the centime (the option arrondi_centime).
    bool counts_centimes() const { return project_.options.arrondi_centime; }
    /// The project's file, empty until it is opened or saved.
    const QString& file() const { return file_; }
    /// True when the project changed since it was started, opened or saved.
    bool is_modified() const;
    /// True while the buyer's rows are locked (project().imposed).
    bool rows_locked() const { return project_.imposed; }
    /// True when rows may be added, removed, moved or their buyer's text changed; otherwise
    /// announces the refusal by `refused` and gives false.
    bool allows_row_changes();
    /// Lifts the lock on the buyer's rows as one undoable step; nothing when not locked.
    void unlock_rows();

    /// Reads the project file at `path` and puts it in place of the current project, with no
    /// history and `path` as its file. Throws ProjectError, the document unchanged, for a file
    /// that is not a regular file or is not accepted whole.
    void open(const QString& path);
    /// Writes the project into its file; there must be one. Throws ProjectError.
    void save();
    /// Writes the project into `path` atomically, which becomes its file. Throws ProjectError,
    /// the old file and the document as they were.
    void save_as(const QString& path);
    /// Puts `project` in place of the current one as one undoable step; the file stays.
    void replace(Project project, Positions selected_before);
    /// Puts a project imported from a spreadsheet in place of the current one, with no history
    /// and no file, counting to the centime as the import found the buyer's amounts do: it
    /// counts as changed until saved, and saving it first proposes `proposed_file`.
    void take_imported(Project project, const QString& proposed_file);
    /// Where saving a project that has no file yet proposes to write it; empty when nowhere.
    const QString& proposed_file() const { return proposed_file_; }

    /// Sets header text `field` (an index into kHeaderFields); typing on in the same field is
    /// one step. Nothing happens when the text is the same.
    void set_header(std::size_t field, const QString& text);
    /// Sets option `option` (an index into kOptionFields); one step when it changes.
    void set_option(std::size_t option, bool on);
    /// Replaces the adjustments of the total HT (prorata, discount…); one step when they change.
    /// They are the bidder's to set, so that the lock on the buyer's rows leaves them free.
    void set_adjustments(std::vector<Adjustment> adjustments);

    // Each change below does nothing and returns false when the lock on the buyer's rows
    // refuses it.

    /// Inserts `block` before row `at`, then selects it; undoing selects `selected_before`.
    bool insert_rows(const QString& text, std::size_t at, RowList block, Positions selected_before);
    /// Puts copies of the rows at `positions`, every member kept, after the last of them.
    bool duplicate_rows(const Positions& positions);
    /// Removes the rows at `positions`.
    bool remove_rows(Positions positions);
    /// Replaces the rows at `positions` with `replacements`, in order; undo and redo select
    /// `shown`. While locked, only rows whose buyer's text stays the same are accepted.
    bool replace_rows(const QString& text, Positions positions, RowList replacements,
                      Positions shown);
    /// Puts `edited` in place of row `row` as one step; nothing happens when it is the same.
    bool edit_row(std::size_t row, const JsonValue& edited);
    /// Gives price row `row` the number `value` as its member `member` (quantite or prix_unit),
    /// in its place, every other member kept, as one step; nothing happens when the member
    /// already reads as that number.
    bool set_number(std::size_t row, std::string_view member, double value);
    /// Gives the price rows among `positions` the unit price `price`, every other member kept,
    /// as one step named `text`; returns how many rows took it.
    std::size_t set_prices(const QString& text, const Positions& positions, double price);
    /// Gives each proposal's row its proposed price as one step.
    void apply_proposals(const std::vector<library::Proposal>& accepted);
    /// Gives section row `row` the title `title` and the level `kind`, its other members kept.
    bool edit_section(std::size_t row, std::string title, RowKind kind);
    /// Gives the section rows among `selected` that are of the other level the level `kind`,
    /// their other members kept, as one step (none when there are none); undo and redo select
    /// `selected`.
    bool set_section_level(const Positions& selected, RowKind kind);
    /// Turns the price rows among `selected` into section rows at the level `kind`, each titled
    /// by its designation, as one step (none when there are none); see converted_to_section.
    bool convert_to_sections(const Positions& selected, RowKind kind);
    /// Turns the section rows among `selected` into price rows as one step (none when there
    /// are none); see converted_to_price_row.
    bool convert_to_price_rows(const Positions& selected);
    /// Moves the rows at `positions` one place up (`step` -1) or down (+1) when they all can.
    bool move_rows(Positions positions, int step);

    // The steps the undo commands take, each announced by its signals; they make no step of
    // the history themselves.

    /// Inserts the rows of `block` so that they end at `positions` (ascending, one per row).
    void put_rows(const Positions& positions, const RowList& block);
    /// Removes the rows at `positions` (ascending, each once) and returns them.
    RowList take_rows(const Positions& positions);
    /// Exchanges the rows at `positions` (ascending, one per row of `from`) with those of
    /// `from`, in order.
    void swap_rows(const Positions& positions, RowList& from);
    /// Moves each row at `positions` (ascending) one place up (`step` -1) or down (+1); none
    /// may be at the edge it moves to.
    void shift_rows(const Positions& positions, int step);
    /// Exchanges the whole project (header, options and rows) with `other`.
    void swap_project(Project& other);

signals:
    void modified_changed(bool modified);
    void file_changed(const QString& path);
    /// The project was written into its file.
    void saved(const QString& path);
    /// A header text or an option changed.
    void header_changed();
    /// Amounts now count, or no longer count, to the centime (an option changed; another project
    /// comes with a reset instead).
    void counting_changed();
    /// A change or its undo wants these rows selected, the last one current.
    void rows_to_select(const Positions& rows);
    /// A change was refused; `reason` is a French sentence for the user saying why.
    void refused(const QString& reason);
    /// The buyer's rows were locked or unlocked (project().imposed changed).
    void lock_changed(bool locked);

    /// Every row is about to change, or has changed (another project came in).
    void rows_about_to_be_reset();
    void rows_reset();
    /// Rows are about to arrive, or have arrived, at `positions` (ascending).
    void rows_about_to_be_inserted(const Positions& positions);
    void rows_inserted(const Positions& positions);
    /// The rows at `positions` (ascending) are about to leave, or have left as `removed`.
    void rows_about_to_be_removed(const Positions& positions);
    void rows_removed(const Positions& positions, const RowList& removed);
    /// The rows at `positions` changed in place; `previous` holds them as they were.
    void rows_replaced(const Positions& positions, const RowList& previous);
    /// The run of rows [first, last] is about to trade places, or has traded places, with the
    /// one row beside it (above for `step` -1, below for +1).
    void run_about_to_move(std::size_t first, std::size_t last, int step);
    void run_moved(std::size_t first, std::size_t last, int step);
    /// Every run of the rows that were at `positions` has moved one place by `step`.
    void rows_moved(const Positions& positions, int step);
    /// After every change to the rows, whichever it was.
    void rows_changed();

private:
    // Replaces each selected row that `applies` to by `convert` of its text, as one step.
    bool convert_rows(const QString& text, const Positions& selected,
                      const std::function<bool(RowKind, std::string_view)>& applies,
                      const std::function<JsonValue(std::string_view)>& convert);
    void set_file(const QString& path);
    void apply_header(std::size_t field, const std::string& text);
    void apply_option(std::size_t option, bool on);
    void apply_adjustments(const std::vector<Adjustment>& adjustments);
    void apply_lock(bool locked);
    void recount();
    SelectRows selector();

    QUndoStack* undo_stack_ = nullptr;
    Project project_;
    RowOutline outline_;
    QString file_;
    QString proposed_file_;
};

} // namespace bordereau
