#pragma once

#include <QWidget>

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;
class QTableView;

namespace bordereau {

class Dialogs;
class ProjectDocument;
class SituationsModel;

/// The "Situations" mode: a statement selector, "Nouvelle situation", the rows' table with the
/// cumulative to type (Return moves down) and, beside it, the statement's recap and the count of
/// rows executed beyond their quantity.
class SituationsView : public QWidget {
    Q_OBJECT

public:
    /// Both must outlive the view; the new statement's date is asked through `dialogs`.
    SituationsView(ProjectDocument& document, Dialogs& dialogs, QWidget* parent = nullptr);

    SituationsModel& model() const { return *model_; }
    QTableView& table() const { return *table_; }
    /// Asks the new statement's date, today's proposed, and adds a statement so dated, starting
    /// from the previous cumulatives (a missing entry repeats the one before), as one undoable
    /// step, and shows it.
    void add_statement();

private:
    void refresh();

    ProjectDocument& document_;
    Dialogs& dialogs_;
    SituationsModel* model_;
    QComboBox* statements_;
    QPushButton* new_statement_;
    QTableView* table_;
    QFormLayout* recap_;
    QLabel* over_runs_;
    QLabel* fault_;
};

} // namespace bordereau
