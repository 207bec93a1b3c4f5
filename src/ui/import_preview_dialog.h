#pragma once

#include "import/import_plan.h"

#include <QDialog>

#include <array>
#include <cstddef>
#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTableView;

namespace bordereau {

class ActionGuard;
class ImportLinesModel;

/// The preview of an import, before anything changes: the sheet read (when the file has
/// several), the column of each field and the kind of each line, all changeable, with the
/// counts, the lines skipped and the header proposed. Accepting leaves the plan as the user
/// set it; the opener builds the project from it. Window-modal without blocking its opener;
/// it deletes itself when closed.
class ImportPreviewDialog : public QDialog {
    Q_OBJECT

public:
    /// Reads the sheet of that name from the file being imported and plans it. Throws.
    using ReadSheet = std::function<ImportPlan(const std::string& sheet_name)>;

    ImportPreviewDialog(ImportPlan plan, ReadSheet read_sheet, ActionGuard& guard, QWidget* parent);
    ~ImportPreviewDialog() override;

    const ImportPlan& plan() const { return plan_; }
    ImportLinesModel& lines_model() const { return *model_; }
    QTableView* lines_view() const { return view_; }
    /// The sheet's list, with their counts of price lines when several read as a bordereau;
    /// hidden when the file has one sheet.
    QComboBox* sheet_box() const { return sheet_box_; }
    /// The column list of `field`: "—" first, then the sheet's columns.
    QComboBox* column_box(ImportField field) const;
    QPushButton* import_button() const { return import_button_; }
    /// "42 lignes de prix, 3 lots, 6 chapitres, 12 lignes ignorées".
    QLabel* counts_label() const { return counts_label_; }

    /// Gives the selected lines the kind `kind`.
    void set_selected_kinds(LineKind kind);

private:
    void choose_sheet(int index);
    void choose_column(ImportField field, int index);
    void show_plan();
    void show_columns();
    void show_counts();

    ImportPlan plan_;
    ReadSheet read_sheet_;
    ActionGuard& guard_;
    ImportLinesModel* model_ = nullptr;
    QTableView* view_ = nullptr;
    QComboBox* sheet_box_ = nullptr;
    QLabel* sheet_label_ = nullptr;
    QLabel* heading_label_ = nullptr;
    std::array<QComboBox*, kImportFieldCount> column_boxes_{};
    QLabel* counts_label_ = nullptr;
    QLabel* skipped_label_ = nullptr;
    QLabel* header_label_ = nullptr;
    QPushButton* import_button_ = nullptr;
};

} // namespace bordereau
