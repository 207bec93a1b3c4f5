#include "ui/project_document.h"

#include "library/price_library.h"
#include "model/buyer_text.h"
#include "model/number.h"
#include "model/price_row.h"
#include "model/project_file.h"
#include "model/row_conversion.h"
#include "ui/bidder_rows.h"
#include "ui/file_path.h"
#include "ui/header_commands.h"
#include "json/errors.h"
#include "json/json_reader.h"

#include <QUndoStack>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

namespace bordereau {

namespace {

// The section row `compact` at the level `kind`, with the title `title` when one is given; its
// other members stay as they were, in their order.
JsonValue section_row(std::string_view compact, std::optional<std::string> title, RowKind kind) {
    JsonValue row = parse_json(compact);
    JsonObject& members = row.as_object();
    bool titled = false;
    for (JsonMember& member : members) {
        if (member.key == kSection) {
            member.value = section_level(kind);
        } else if (member.key == kDesignation && title) {
            member.value = std::move(*title);
            titled = true;
        }
    }
    if (title && !titled) {
        members.insert(members.begin(), {std::string(kDesignation), std::move(*title)});
    }
    return row;
}

const QString kLockedRefusal =
    QStringLiteral("Bordereau imposé : les lignes de l'acheteur ne peuvent pas être modifiées "
                   "(Déverrouiller le bordereau pour le faire).");

} // namespace

ProjectDocument::ProjectDocument(QObject* parent)
    : QObject(parent), undo_stack_(new QUndoStack(this)), project_(begun_project()) {
    project_.rows.keep_centime_amounts(counts_centimes());
    recount();
    connect(undo_stack_, &QUndoStack::cleanChanged, this,
            [this](bool clean) { emit modified_changed(!clean); });
}

ProjectDocument::~ProjectDocument() {
    // The stack goes before the rows its commands reach.
    undo_stack_->disconnect(this);
    delete undo_stack_;
}

bool ProjectDocument::is_modified() const {
    return !undo_stack_->isClean();
}

void ProjectDocument::recount() {
    outline_ = RowOutline(project_.rows, counts_centimes());
}

void ProjectDocument::open(const QString& path) {
    check_regular_file(path);
    // The whole file is read and checked before the document takes any of it.
    Project opened = read_project(file_path(path));
    // Opening is no step to undo: the question about unsaved work has already guarded what
    // it replaces, and undoing past it would leave the new file name on the old project.
    undo_stack_->clear();
    swap_project(opened);
    emit rows_to_select({});
    set_file(path);
}

void ProjectDocument::take_imported(Project project, const QString& proposed_file) {
    // The import counts to the centime exactly when the buyer's amount formulas do, so that the
    // filled workbook and the documents agree: its choice is kept.
    // As opening does, the question about unsaved work has already guarded what this replaces.
    undo_stack_->clear();
    swap_project(project);
    emit rows_to_select({});
    proposed_file_ = proposed_file;
    set_file(QString());
    // Nothing on disk holds this project yet: it stays changed until it is saved.
    undo_stack_->resetClean();
}

void ProjectDocument::save() {
    save_as(file_);
}

void ProjectDocument::save_as(const QString& path) {
    save_project(file_path(path), project_);
    set_file(path);
    emit saved(path);
}

void ProjectDocument::set_file(const QString& path) {
    undo_stack_->setClean();
    if (!path.isEmpty()) {
        proposed_file_.clear();
    }
    if (path != file_) {
        file_ = path;
        emit file_changed(file_);
    }
}

void ProjectDocument::replace(Project project, Positions selected_before) {
    undo_stack_->push(new SwapProjectCommand(QStringLiteral("Ouvrir"), *this, selector(),
                                             std::move(project), std::move(selected_before)));
}

void ProjectDocument::swap_project(Project& other) {
    const bool was_locked = project_.imposed;
    emit rows_about_to_be_reset();
    std::swap(project_, other);
    // Only the rows in use keep their rounded amounts: those given back may wait in the history.
    project_.rows.keep_centime_amounts(counts_centimes());
    other.rows.keep_centime_amounts(false);
    recount();
    emit rows_reset();
    emit rows_changed();
    emit header_changed();
    if (project_.imposed != was_locked) {
        emit lock_changed(project_.imposed);
    }
}

bool ProjectDocument::allows_row_changes() {
    if (project_.imposed) {
        emit refused(kLockedRefusal);
        return false;
    }
    return true;
}

void ProjectDocument::unlock_rows() {
    if (!project_.imposed) {
        return;
    }
    undo_stack_->push(new SetLockCommand(false, [this](bool locked) { apply_lock(locked); }));
}

void ProjectDocument::apply_lock(bool locked) {
    project_.imposed = locked;
    emit header_changed();
    emit lock_changed(locked);
}

void ProjectDocument::set_header(std::size_t field, const QString& text) {
    std::string after = text.toStdString();
    const std::string& before = project_.*kHeaderFields[field].text;
    if (after == before) {
        return;
    }
    undo_stack_->push(new SetHeaderCommand(
        field, before, std::move(after),
        [this](std::size_t which, const std::string& value) { apply_header(which, value); }));
}

void ProjectDocument::apply_header(std::size_t field, const std::string& text) {
    project_.*kHeaderFields[field].text = text;
    emit header_changed();
}

void ProjectDocument::set_option(std::size_t option, bool on) {
    if (project_.options.*kOptionFields[option].flag == on) {
        return;
    }
    undo_stack_->push(new SetOptionCommand(
        option, on, [this](std::size_t which, bool value) { apply_option(which, value); }));
}

void ProjectDocument::apply_option(std::size_t option, bool on) {
    const bool centimes = counts_centimes();
    project_.options.*kOptionFields[option].flag = on;
    if (counts_centimes() != centimes) {
        project_.rows.keep_centime_amounts(counts_centimes());
        recount();
        emit counting_changed();
        emit rows_changed();
    }
    emit header_changed();
}

void ProjectDocument::set_adjustments(std::vector<Adjustment> adjustments) {
    if (adjustments == project_.ajustements) {
        return;
    }
    undo_stack_->push(new SetAdjustmentsCommand(
        project_.ajustements, std::move(adjustments),
        [this](const std::vector<Adjustment>& list) { apply_adjustments(list); }));
}

void ProjectDocument::apply_adjustments(const std::vector<Adjustment>& adjustments) {
    project_.ajustements = adjustments;
    emit header_changed();
}

SelectRows ProjectDocument::selector() {
    return [this](const Positions& rows) { emit rows_to_select(rows); };
}

bool ProjectDocument::insert_rows(const QString& text, std::size_t at, RowList block,
                                  Positions selected_before) {
    if (!allows_row_changes()) {
        return false;
    }
    undo_stack_->push(new InsertRowsCommand(text, *this, selector(), at, std::move(block),
                                            std::move(selected_before)));
    return true;
}

bool ProjectDocument::duplicate_rows(const Positions& positions) {
    if (positions.empty()) {
        return true;
    }
    return insert_rows(QStringLiteral("Dupliquer"), positions.back() + 1,
                       project_.rows.picked(positions), positions);
}

bool ProjectDocument::remove_rows(Positions positions) {
    if (positions.empty()) {
        return true;
    }
    if (!allows_row_changes()) {
        return false;
    }
    undo_stack_->push(new RemoveRowsCommand(*this, selector(), std::move(positions)));
    return true;
}

bool ProjectDocument::replace_rows(const QString& text, Positions positions, RowList replacements,
                                   Positions shown) {
    if (project_.imposed) {
        // The one gate for every edit: a price may change, the buyer's text may not.
        const RowList& rows = project_.rows;
        for (std::size_t k = 0; k < positions.size(); ++k) {
            if (!same_buyer_text(rows.text(positions[k]), replacements.text(k)) &&
                !only_bidders_quantity_changed(rows.text(positions[k]), replacements.text(k))) {
                return allows_row_changes();
            }
        }
    }
    undo_stack_->push(new ReplaceRowsCommand(text, *this, selector(), std::move(positions),
                                             std::move(replacements), std::move(shown)));
    return true;
}

bool ProjectDocument::move_rows(Positions positions, int step) {
    if (positions.empty() || (step < 0 && positions.front() == 0) ||
        (step > 0 && positions.back() + 1 >= project_.rows.size())) {
        return true;
    }
    if (!allows_row_changes()) {
        return false;
    }
    undo_stack_->push(new MoveRowsCommand(*this, selector(), std::move(positions), step));
    return true;
}

} // namespace bordereau

namespace bordereau {

bool ProjectDocument::edit_row(std::size_t row, const JsonValue& edited) {
    RowList replacement;
    replacement.push_back(edited);
    if (replacement.text(0) == project_.rows.text(row)) {
        return true;
    }
    return replace_rows(QStringLiteral("Modifier la ligne"), {row}, std::move(replacement), {row});
}

bool ProjectDocument::set_number(std::size_t row, std::string_view member, double value) {
    JsonValue edited = parse_json(project_.rows.text(row));
    // 5, "5" and 5.0 are the same number typed again: the file keeps its spelling and the
    // history gains no step that changes nothing. Zero keeps its sign apart, as it shows.
    if (const JsonValue* held = edited.find(member)) {
        const double before = read_number(*held);
        if (before == value && std::signbit(before) == std::signbit(value)) {
            return true;
        }
    }
    set_member(edited, member, value);
    RowList replacement;
    replacement.push_back(edited);
    return replace_rows(member == kQuantite ? QStringLiteral("Saisir la quantité")
                                            : QStringLiteral("Saisir le prix unitaire"),
                        {row}, std::move(replacement), {row});
}

bool ProjectDocument::edit_section(std::size_t row, std::string title, RowKind kind) {
    return edit_row(row, section_row(project_.rows.text(row), std::move(title), kind));
}

bool ProjectDocument::set_section_level(const Positions& selected, RowKind kind) {
    const RowList& rows = project_.rows;
    const RowKind other = kind == RowKind::Lot ? RowKind::Chapter : RowKind::Lot;
    Positions changed;
    RowList replacements;
    for (const std::size_t i : selected) {
        if (rows.kind(i) == other) {
            changed.push_back(i);
            replacements.push_back(section_row(rows.text(i), std::nullopt, kind));
        }
    }
    if (changed.empty()) {
        return true;
    }
    return replace_rows(kind == RowKind::Lot ? QStringLiteral("Passer en lot")
                                             : QStringLiteral("Passer en chapitre"),
                        std::move(changed), std::move(replacements), selected);
}

bool ProjectDocument::convert_to_sections(const Positions& selected, RowKind kind) {
    return convert_rows(
        QStringLiteral("Convertir en section"), selected,
        [](RowKind was, std::string_view text) {
            return was == RowKind::Price && text.starts_with('{');
        },
        [kind](std::string_view text) { return converted_to_section(text, kind); });
}

bool ProjectDocument::convert_to_price_rows(const Positions& selected) {
    return convert_rows(
        QStringLiteral("Convertir en ligne de prix"), selected,
        [](RowKind was, std::string_view) { return was != RowKind::Price; },
        [](std::string_view text) { return converted_to_price_row(text); });
}

bool ProjectDocument::convert_rows(const QString& text, const Positions& selected,
                                   const std::function<bool(RowKind, std::string_view)>& applies,
                                   const std::function<JsonValue(std::string_view)>& convert) {
    if (!allows_row_changes()) {
        return false;
    }
    const RowList& rows = project_.rows;
    Positions changed;
    RowList replacements;
    for (const std::size_t i : selected) {
        if (applies(rows.kind(i), rows.text(i))) {
            changed.push_back(i);
            replacements.push_back(convert(rows.text(i)));
        }
    }
    if (changed.empty()) {
        return true;
    }
    return replace_rows(text, std::move(changed), std::move(replacements), selected);
}

std::size_t ProjectDocument::set_prices(const QString& text, const Positions& positions,
                                        double price) {
    Positions priced;
    RowList replacements;
    for (const std::size_t i : positions) {
        if (project_.rows.kind(i) == RowKind::Price) {
            JsonValue row = parse_json(project_.rows.text(i));
            set_member(row, kPrixUnit, price);
            replacements.push_back(row);
            priced.push_back(i);
        }
    }
    if (priced.empty()) {
        return 0;
    }
    const std::size_t count = priced.size();
    Positions shown = priced;
    replace_rows(text, std::move(priced), std::move(replacements), std::move(shown));
    return count;
}

void ProjectDocument::apply_proposals(const std::vector<library::Proposal>& accepted) {
    if (accepted.empty()) {
        return;
    }
    Positions positions;
    // The review lists the least sure first; the rows are replaced in their own order.
    std::vector<library::Proposal> in_block = accepted;
    std::stable_sort(
        in_block.begin(), in_block.end(),
        [](const library::Proposal& a, const library::Proposal& b) { return a.row < b.row; });
    for (std::size_t j = 0; j < in_block.size(); ++j) {
        positions.push_back(in_block[j].row);
        in_block[j].row = j;
    }
    RowList block = project_.rows.picked(positions);
    library::apply_proposals(block, in_block);
    Positions shown = positions;
    replace_rows(QStringLiteral("Proposer les prix"), std::move(positions), std::move(block),
                 std::move(shown));
}

namespace {

// True when the ascending positions follow each other.
bool contiguous(const Positions& positions) {
    return positions.back() - positions.front() + 1 == positions.size();
}

} // namespace

void ProjectDocument::put_rows(const Positions& positions, const RowList& block) {
    if (positions.empty()) {
        return;
    }
    emit rows_about_to_be_inserted(positions);
    if (contiguous(positions)) {
        project_.rows.insert(positions.front(), block);
    } else {
        project_.rows.insert_at(positions, block);
    }
    recount();
    emit rows_inserted(positions);
    emit rows_changed();
}

RowList ProjectDocument::take_rows(const Positions& positions) {
    RowList taken = project_.rows.picked(positions);
    if (positions.empty()) {
        return taken;
    }
    emit rows_about_to_be_removed(positions);
    project_.rows.erase(positions);
    recount();
    emit rows_removed(positions, taken);
    emit rows_changed();
    return taken;
}

void ProjectDocument::swap_rows(const Positions& positions, RowList& from) {
    if (positions.empty()) {
        return;
    }
    bool same_kinds = true;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        same_kinds = same_kinds && project_.rows.kind(positions[k]) == from.kind(k);
    }
    project_.rows.swap_at(positions, from);
    // Rows that keep their kinds leave the sections as they were: only subtotals change.
    if (same_kinds) {
        outline_.recount_subtotals(project_.rows, counts_centimes(), positions);
    } else {
        recount();
    }
    emit rows_replaced(positions, from);
    emit rows_changed();
}

void ProjectDocument::shift_rows(const Positions& positions, int step) {
    // Each run of neighbouring rows trades places with the one row beside it, which moves
    // to the run's other end.
    std::size_t run_start = 0;
    while (run_start < positions.size()) {
        std::size_t run_end = run_start;
        while (run_end + 1 < positions.size() && positions[run_end + 1] == positions[run_end] + 1) {
            ++run_end;
        }
        const std::size_t first = positions[run_start];
        const std::size_t last = positions[run_end];
        emit run_about_to_move(first, last, step);
        if (step < 0) {
            project_.rows.rotate(first - 1, first, last + 1);
        } else {
            project_.rows.rotate(first, last + 1, last + 2);
        }
        emit run_moved(first, last, step);
        run_start = run_end + 1;
    }
    recount();
    emit rows_moved(positions, step);
    emit rows_changed();
}

} // namespace bordereau
