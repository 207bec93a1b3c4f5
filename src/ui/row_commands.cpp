/*
 * Carries out the table's changes as undoable steps: redo() applies a change to the document and
 * undo() reverses it, then each sets the selection. Insert and remove pass the rows back and forth
 * with the document, while replace and project swap exchange two versions in place. Positions are
 * plain row numbers, so the commands must be undone and redone in strict stack order, as
 * QUndoStack does; otherwise they would name other rows.
 */
#include "ui/row_commands.h"

#include "ui/project_document.h"

#include <utility>

namespace bordereau {

namespace {

// The `count` consecutive positions from `first`: run(4, 3) is {4, 5, 6}.
Positions run(std::size_t first, std::size_t count) {
    Positions rows(count);
    for (std::size_t k = 0; k < count; ++k) {
        rows[k] = first + k;
    }
    return rows;
}

} // namespace

// count_ must be initialised before block_, which empties `block` by moving it; the members'
// declaration order ensures this. The count stays known while the rows are in the table and block_
// is empty.
InsertRowsCommand::InsertRowsCommand(const QString& text, ProjectDocument& document,
                                     SelectRows select, std::size_t at, RowList block,
                                     Positions selected_before)
    : QUndoCommand(text), document_(document), select_(std::move(select)), at_(at),
      count_(block.size()), block_(std::move(block)), selected_before_(std::move(selected_before)) {
}

void InsertRowsCommand::redo() {
    // The rows live in the table while inserted and here while not, never in both.
    document_.put_rows(run(at_, count_), block_);
    block_ = RowList();
    select_(run(at_, count_));
}

void InsertRowsCommand::undo() {
    block_ = document_.take_rows(run(at_, count_));
    select_(selected_before_);
}

RemoveRowsCommand::RemoveRowsCommand(ProjectDocument& document, SelectRows select,
                                     Positions positions)
    : QUndoCommand(QStringLiteral("Supprimer")), document_(document), select_(std::move(select)),
      positions_(std::move(positions)) {}

void RemoveRowsCommand::redo() {
    removed_ = document_.take_rows(positions_);
    select_({});
}

// positions_ are the numbers the rows had before the removal, so they serve both to take the rows
// out and to put them back.
void RemoveRowsCommand::undo() {
    document_.put_rows(positions_, removed_);
    removed_ = RowList();
    select_(positions_);
}

ReplaceRowsCommand::ReplaceRowsCommand(const QString& text, ProjectDocument& document,
                                       SelectRows select, Positions positions, RowList replacements,
                                       Positions shown)
    : QUndoCommand(text), document_(document), select_(std::move(select)),
      positions_(std::move(positions)), other_(std::move(replacements)), shown_(std::move(shown)) {}

// Afterwards other_ holds the versions just replaced, so the same call both applies and reverses
// the change.
void ReplaceRowsCommand::swap() {
    document_.swap_rows(positions_, other_);
}

void ReplaceRowsCommand::redo() {
    swap();
    // False on the first redo(), the one QUndoStack makes when the command is pushed.
    if (done_once_) {
        select_(shown_);
    }
    done_once_ = true;
}

void ReplaceRowsCommand::undo() {
    swap();
    select_(shown_);
}

MoveRowsCommand::MoveRowsCommand(ProjectDocument& document, SelectRows select, Positions positions,
                                 int step)
    : QUndoCommand(step < 0 ? QStringLiteral("Monter") : QStringLiteral("Descendre")),
      document_(document), select_(std::move(select)), positions_(std::move(positions)),
      step_(step) {}

// When moving up, no position may be 0: `row - 1` would wrap around. Moving {2, 5} with step -1
// selects {1, 4}.
void MoveRowsCommand::redo() {
    document_.shift_rows(positions_, step_);
    Positions moved = positions_;
    for (std::size_t& row : moved) {
        row = step_ < 0 ? row - 1 : row + 1;
    }
    select_(moved);
}

// Starts from where redo() left the rows: for {2, 5} and step -1 it shifts {1, 4} by +1, then
// selects {2, 5} again.
void MoveRowsCommand::undo() {
    Positions moved = positions_;
    for (std::size_t& row : moved) {
        row = step_ < 0 ? row - 1 : row + 1;
    }
    document_.shift_rows(moved, -step_);
    select_(positions_);
}

SwapProjectCommand::SwapProjectCommand(const QString& text, ProjectDocument& document,
                                       SelectRows select, Project project,
                                       Positions selected_before)
    : QUndoCommand(text), document_(document), select_(std::move(select)),
      selected_before_(std::move(selected_before)), project_(std::move(project)) {}

// project_ receives the document's former project in exchange, which undo() swaps back.
void SwapProjectCommand::redo() {
    document_.swap_project(project_);
    select_({});
}

void SwapProjectCommand::undo() {
    document_.swap_project(project_);
    select_(selected_before_);
}

} // namespace bordereau
