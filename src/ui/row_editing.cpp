/*
 * Turns the user's row actions into changes of the document: it reads the selection from the
 * table, asks through the dialogs where needed, and hands the result to the document. New rows,
 * pasted ones and new sections all go in through insert_block(). Actions that would ask or report
 * something first check that row changes are allowed, so that no answer is collected in vain.
 * After an editor or a section question, the table is given the keyboard back.
 */
#include "ui/row_editing.h"

#include "model/price_row.h"
#include "ui/bidder_rows.h"
#include "ui/dialogs.h"
#include "ui/edit_dialog.h"
#include "ui/pasted_rows.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/row_clipboard.h"
#include "json/json_reader.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace bordereau {

RowEditing::RowEditing(ProjectDocument& document, PriceTableView& table, Dialogs& dialogs,
                       QObject* parent)
    : QObject(parent), document_(document), table_(table), dialogs_(dialogs), guard_(dialogs) {}

// The selection is read here, before the insertion changes it, so that undo can restore it. The
// result tells whether the rows went in, which insert() needs before it opens an editor.
bool RowEditing::insert_block(const QString& text, std::size_t at, RowList block) {
    return document_.insert_rows(text, at, std::move(block), table_.selected_positions());
}

void RowEditing::add() {
    RowList block;
    block.push_back(new_row());
    // The row count as position appends after the last row, whatever is selected.
    insert_block(QStringLiteral("Ajouter une ligne"), document_.rows().size(), std::move(block));
}

void RowEditing::insert() {
    RowList block;
    block.push_back(new_row());
    // Taken once, before the insertion: the new row then sits at this very position, and the
    // editor must open on it.
    const std::size_t at = table_.below_current();
    if (insert_block(QStringLiteral("Insérer une ligne"), at, std::move(block))) {
        open_editor(at);
    }
}

void RowEditing::duplicate() {
    document_.duplicate_rows(table_.selected_positions());
}

void RowEditing::move(int step) {
    document_.move_rows(table_.selected_positions(), step);
}

void RowEditing::remove() {
    Positions selected = table_.selected_positions();
    if (selected.empty()) {
        dialogs_.inform(table_.window(), QStringLiteral("Info"),
                        QStringLiteral("Sélectionnez au moins une ligne."));
        return;
    }
    document_.remove_rows(std::move(selected));
}

// An empty selection leaves the clipboard as it was.
void RowEditing::copy() const {
    const Positions selected = table_.selected_positions();
    if (!selected.empty()) {
        put_rows_on_clipboard(document_.rows().picked(selected), figures_);
    }
}

void RowEditing::paste() {
    // Checked before the clipboard is read, so a locked document does not also complain about its
    // content.
    if (!document_.allows_row_changes()) {
        return;
    }
    auto pasted = rows_on_clipboard();
    if (const auto* refusal = std::get_if<PasteRefusal>(&pasted)) {
        dialogs_.error(table_.window(), QStringLiteral("Erreur"), refusal_message(*refusal));
        return;
    }
    RowList& block = std::get<RowList>(pasted);
    if (!block.empty()) {
        insert_block(QStringLiteral("Coller"), table_.below_current(), std::move(block));
    }
}

// Shows the editor without blocking: the caller continues at once, and the edit arrives later
// through `commit`, with the row position the dialog passes. The dialog works on a JSON value
// parsed from the row, so the document is unchanged until then.
EditDialog* RowEditing::open_editor(std::size_t row) {
    auto commit = [this](std::size_t at, const JsonValue& edited) {
        document_.edit_row(at, edited);
    };
    auto* dialog = new EditDialog(row, parse_json(document_.rows().text(row)), dialogs_, guard_,
                                  std::move(commit), table_.window(), document_.rows_locked(),
                                  quantity_is_bidders(document_.rows().text(row)));
    // Runs on acceptance and on cancelling alike.
    connect(dialog, &QDialog::finished, &table_, &PriceTableView::take_keys);
    dialog->show();
    return dialog;
}

void RowEditing::edit(std::size_t row) {
    const RowList& rows = document_.rows();
    const RowKind kind = rows.kind(row);
    // Opened even when the rows are locked: the dialog is told of the lock, and of whether the
    // quantity is the bidder's, and gets to decide from that.
    if (kind == RowKind::Price) {
        open_editor(row);
        return;
    }
    // A section's title and level are all it has, and both are the buyer's.
    if (!document_.allows_row_changes()) {
        return;
    }
    const SectionFields before{QString::fromStdString(edit_text(rows[row], kDesignation)), kind};
    const std::optional<SectionFields> after =
        ask_section(QStringLiteral("Modifier la section"), before);
    // Cancelled, or accepted with nothing changed: the document is not called, so no empty edit is
    // made.
    if (!after || (after->title == before.title && after->kind == before.kind)) {
        return;
    }
    document_.edit_section(row, after->title.toStdString(), after->kind);
}

std::optional<SectionFields> RowEditing::ask_section(const QString& title,
                                                     const SectionFields& initial) {
    // The answer is held back so that the table takes the keys first, whether the user accepted or
    // not.
    std::optional<SectionFields> answer = dialogs_.ask_section(table_.window(), title, initial);
    table_.take_keys();
    return answer;
}

void RowEditing::insert_section() {
    if (!document_.allows_row_changes()) {
        return;
    }
    // Fixes both the level proposed and the place of insertion: with no section before it a lot is
    // proposed, with one or more a chapter.
    const std::size_t at = table_.below_current();
    // Below another section the new one is most often a chapter; the first one, a lot.
    const RowKind kind =
        document_.outline().sections_before(at) > 0 ? RowKind::Chapter : RowKind::Lot;
    const std::optional<SectionFields> answer =
        ask_section(QStringLiteral("Insérer une section"), {QString(), kind});
    if (!answer) {
        return;
    }
    RowList block;
    block.push_back(make_section(answer->title.toStdString(), answer->kind));
    insert_block(QStringLiteral("Insérer une section"), at, std::move(block));
}

void RowEditing::set_section_level(RowKind kind) {
    document_.set_section_level(table_.selected_positions(), kind);
}

void RowEditing::convert_to_sections() {
    // The check below also covers an empty selection, for which none_of() is true;
    // selected.front() further down relies on that.
    const Positions selected = table_.selected_positions();
    const RowList& rows = document_.rows();
    if (std::none_of(selected.begin(), selected.end(),
                     [&rows](std::size_t i) { return rows.kind(i) == RowKind::Price; }) ||
        !document_.allows_row_changes()) {
        return;
    }
    // Below another section the rows are most often chapters; before any, lots.
    const RowKind kind =
        document_.outline().sections_before(selected.front()) > 0 ? RowKind::Chapter : RowKind::Lot;
    // Only the level of the answer is used; the conversion takes no title from it.
    const std::optional<SectionFields> answer =
        ask_section(QStringLiteral("Convertir en section"), {QString(), kind, false});
    if (answer) {
        document_.convert_to_sections(selected, answer->kind);
    }
}

void RowEditing::convert_to_price_rows() {
    document_.convert_to_price_rows(table_.selected_positions());
}

// The question appears only while the rows are locked, as || stops at the first true operand;
// anything but Yes leaves the lock in place.
void RowEditing::unlock() {
    if (!document_.rows_locked() ||
        !dialogs_.ask_yes_no(
            table_.window(), QStringLiteral("Déverrouiller le bordereau"),
            QStringLiteral("Les désignations, unités, quantités et numéros de prix sont ceux de "
                           "l'acheteur : les modifier peut rendre l'offre irrégulière.\n\n"
                           "Déverrouiller le bordereau ?"))) {
        return;
    }
    document_.unlock_rows();
}

} // namespace bordereau
