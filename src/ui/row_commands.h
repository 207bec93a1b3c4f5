#pragma once

#include "model/project.h"
#include "model/row_list.h"

#include <QUndoCommand>

#include <cstddef>
#include <functional>
#include <vector>

namespace bordereau {

class ProjectDocument;

/// Row positions, ascending, each once.
using Positions = std::vector<std::size_t>;
/// Selects these rows in the table, the last one current and scrolled into view.
using SelectRows = std::function<void(const Positions& rows)>;

/// Each command acts on the document, holds only what it changes, and puts the selection back as it
/// was before (undo) or on the rows it touched (redo).

/// Inserts a block of rows at one place: add, insert, duplicate, paste.
class InsertRowsCommand : public QUndoCommand {
public:
    InsertRowsCommand(const QString& text, ProjectDocument& document, SelectRows select,
                      std::size_t at, RowList block, Positions selected_before);
    void redo() override;
    void undo() override;

private:
    ProjectDocument& document_;
    SelectRows select_;
    std::size_t at_;
    std::size_t count_;
    RowList block_;
    Positions selected_before_;
};

/// Removes rows wherever they are; the removed rows are its one copy of them.
class RemoveRowsCommand : public QUndoCommand {
public:
    RemoveRowsCommand(ProjectDocument& document, SelectRows select, Positions positions);
    void redo() override;
    void undo() override;

private:
    ProjectDocument& document_;
    SelectRows select_;
    Positions positions_;
    RowList removed_;
};

/// Replaces rows wherever they are: an edit, a change of level. The other versions of the rows
/// are its one copy of them. The change itself leaves the selection as the user has it; undo
/// and redo select `shown`.
class ReplaceRowsCommand : public QUndoCommand {
public:
    ReplaceRowsCommand(const QString& text, ProjectDocument& document, SelectRows select,
                       Positions positions, RowList replacements, Positions shown);
    void redo() override;
    void undo() override;

private:
    void swap();

    ProjectDocument& document_;
    SelectRows select_;
    Positions positions_;
    RowList other_;
    Positions shown_;
    bool done_once_ = false;
};

/// Moves rows, neighbouring or not, one place up or down.
class MoveRowsCommand : public QUndoCommand {
public:
    MoveRowsCommand(ProjectDocument& document, SelectRows select, Positions positions, int step);
    void redo() override;
    void undo() override;

private:
    ProjectDocument& document_;
    SelectRows select_;
    Positions positions_;
    int step_;
};

/// Swaps the whole project (header, options and rows) with another.
class SwapProjectCommand : public QUndoCommand {
public:
    SwapProjectCommand(const QString& text, ProjectDocument& document, SelectRows select,
                       Project project, Positions selected_before);
    void redo() override;
    void undo() override;

private:
    ProjectDocument& document_;
    SelectRows select_;
    Positions selected_before_;
    Project project_;
};

} // namespace bordereau
