#pragma once

#include "model/row_list.h"
#include "ui/action_guard.h"
#include "ui/text_entry.h"

#include <QWidget>

#include <cstddef>
#include <optional>

class QFrame;
class QLabel;
class QMouseEvent;
class QTableView;

namespace bordereau {

class Dialogs;
class EditDialog;
class PriceTableModel;

/// The main window: the project header fields, the price table, the totals and the
/// actions on them. It owns the whole project for the whole run.
class BordereauApp : public QWidget {
    Q_OBJECT

public:
    /// Everything modal goes through `dialogs`, which must outlive the window.
    explicit BordereauApp(Dialogs& dialogs, QWidget* parent = nullptr);
    ~BordereauApp() override;

    /// The window's minimum size, 900 × 900, reduced to what `available` can show.
    static QSize minimum_size_within(const QSize& available);

    /// The header fields; each field's whole text is the one copy of that header text.
    TextEntry* project_name = nullptr;
    TextEntry* client_name = nullptr;
    TextEntry* date_var = nullptr;
    TextEntry* currency_var = nullptr;
    TextEntry* tva_var = nullptr;

    /// The price rows, each a JSON object; a row's index is its identity.
    RowList rows;

    QTableView* tree = nullptr;
    QLabel* lbl_ht = nullptr;
    QLabel* lbl_tva = nullptr;
    QLabel* lbl_ttc = nullptr;

    /// Rebuilds the table and the three totals labels from rows, tva_var and currency_var.
    void _refresh_tree();
    /// Opens the edit dialog for the row at the event's height, if there is one.
    void _on_double_click(const QMouseEvent& event);
    /// Appends `row`, or a new default row, and redraws.
    void _add_row(std::optional<JsonValue> row = std::nullopt);
    /// Removes the selected rows and redraws; says so when none is selected.
    void _delete_selected();
    /// Opens the edit dialog for rows[idx] and returns at once.
    EditDialog* _open_edit_dialog(std::size_t idx);
    /// Asks where to save and writes the project file there atomically. Throws ProjectError
    /// when it cannot, leaving the old file as it was.
    void _save_json();
    /// Asks for a project file and, only when all of it is accepted, replaces the header
    /// fields and rows with it and redraws. Throws ProjectError, the window unchanged, when not.
    void _load_json();
    /// Loads the project file at `path` as `_load_json` does once a file is chosen, without
    /// asking or confirming; a refused file is shown in an "Erreur" box, the window unchanged.
    void open_project(const QString& path);
    /// Asks where to write the workbook, writes it from the fields as they stand now and
    /// offers to open it; warns instead when there is no row. Shows its own failures, naming
    /// the workbook.
    void _generate_excel();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _build_ui();
    void _build_project_panel(QFrame* panel);
    void _build_table_panel(QFrame* area);
    void _load_project(const QString& path);

    Dialogs& dialogs_;
    ActionGuard guard_;
    PriceTableModel* model_ = nullptr;
};

} // namespace bordereau
