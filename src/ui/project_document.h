#pragma once

#include "model/project.h"
#include "model/row_list.h"
#include "ui/row_commands.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QUndoStack;

namespace bordereau {

class PriceTableModel;

/// The open project: its header texts and options, its rows (in the table model), its undo
/// history and its file. Every change goes through the undo stack, so the stack's clean state
/// alone says whether the project differs from its file.
/// While the project is the buyer's own list (header().imposed) the document refuses every
/// change to the buyer's text: rows added, removed, moved or converted, and any change to a
/// row's designation, unit, quantity, price number or section; each refusal is announced by
/// `refused` and the change's method returns false. Prices, header texts and options stay free.
class ProjectDocument : public QObject {
    Q_OBJECT

public:
    /// Starts with startup_project() counted to the centime (arrondi_centime on), no file,
    /// nothing to undo.
    explicit ProjectDocument(QObject* parent = nullptr);
    ~ProjectDocument() override;

    PriceTableModel& model() const { return *model_; }
    QUndoStack& undo_stack() const { return *undo_stack_; }
    /// The header texts and options; its rows are always empty (they are in model()).
    const Project& header() const { return header_; }
    /// The header and a copy of the rows.
    Project project() const;
    /// The project's file, empty until it is opened or saved.
    const QString& file() const { return file_; }
    /// True when the project changed since it was started, opened or saved.
    bool is_modified() const;
    /// True while the buyer's rows are locked (header().imposed).
    bool rows_locked() const { return header_.imposed; }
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
    /// and no file: it counts as changed until saved, and saving it first proposes
    /// `proposed_file`.
    void take_imported(Project project, const QString& proposed_file);
    /// Where saving a project that has no file yet proposes to write it; empty when nowhere.
    const QString& proposed_file() const { return proposed_file_; }

    /// Sets header text `field` (an index into kHeaderFields); typing on in the same field is
    /// one step. Nothing happens when the text is the same.
    void set_header(std::size_t field, const QString& text);
    /// Sets option `option` (an index into kOptionFields); one step when it changes.
    void set_option(std::size_t option, bool on);

    // Each change below does nothing and returns false when the lock on the buyer's rows
    // refuses it.

    /// Inserts `block` before row `at`, then selects it; undoing selects `selected_before`.
    bool insert_rows(const QString& text, std::size_t at, RowList block, Positions selected_before);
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
    /// Moves the rows at `positions` one place up (`step` -1) or down (+1).
    bool move_rows(Positions positions, int step);

signals:
    void modified_changed(bool modified);
    void file_changed(const QString& path);
    /// A header text or an option changed.
    void header_changed();
    /// A change or its undo wants these rows selected, the last one current.
    void rows_to_select(const Positions& rows);
    /// A change was refused; `reason` is a French sentence for the user saying why.
    void refused(const QString& reason);
    /// The buyer's rows were locked or unlocked (header().imposed changed).
    void lock_changed(bool locked);

private:
    // Replaces each selected row that `applies` to by `convert` of its text, as one step.
    bool convert_rows(const QString& text, const Positions& selected,
                      const std::function<bool(RowKind, std::string_view)>& applies,
                      const std::function<JsonValue(std::string_view)>& convert);
    void swap_project(Project& other);
    void set_file(const QString& path);
    void apply_header(std::size_t field, const std::string& text);
    void apply_option(std::size_t option, bool on);
    void apply_lock(bool locked);
    SelectRows selector();

    std::unique_ptr<PriceTableModel> model_;
    QUndoStack* undo_stack_ = nullptr;
    Project header_;
    QString file_;
    QString proposed_file_;
};

} // namespace bordereau
