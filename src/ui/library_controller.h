#pragma once

#include "library/price_library.h"
#include "model/printed_number.h"
#include "ui/action_guard.h"
#include "ui/library_access.h"

#include <QObject>
#include <QString>

#include <optional>
#include <string>
#include <vector>

class QMenu;
class QWidget;

namespace bordereau {

class Dialogs;
class LibraryDock;
class PriceTableView;
class ProjectDocument;
class ProposalReviewDialog;

/// The price library as the user reaches it: its file, its search panel, the prices it
/// proposes for the rows without one, and what it learns from the project, by hand or each
/// time the project is saved. What it did or why it could not is said by `status`.
class LibraryController : public QObject {
    Q_OBJECT

public:
    /// All three must outlive the object.
    LibraryController(ProjectDocument& document, PriceTableView& table, Dialogs& dialogs,
                      QObject* parent = nullptr);

    /// The search panel, made on the first call with `menu` as its menu and `parent` as its
    /// parent; the same panel after.
    LibraryDock* panel(QMenu* menu, QWidget* parent);
    /// Writes prices in `figures` from now on.
    void set_figures(Figures figures);
    /// Inserts the articles `hits` as new rows below the current row (designation, unit and
    /// last price), as one undoable step; refused, with a word in `status`, when the rows are
    /// the buyer's imposed list.
    void insert(const std::vector<library::SearchHit>& hits);
    /// Gives the selected price rows the last price of `hit` as one undoable step; asks first
    /// when one of them has another unit (by unit_key).
    void apply_price(const library::SearchHit& hit);
    /// Asks the library for prices for the rows without one (the selected ones when several
    /// rows are selected) and opens their review, returning at once; null when there is
    /// nothing to review. The prices accepted are one undoable step.
    ProposalReviewDialog* propose();
    /// Records the priced rows of the project in the library.
    void learn();
    /// The library's resource lines for `text`, of `nature` or of all (the build-up table's
    /// search). Throws LibraryError when the library cannot be opened.
    std::vector<library::SearchHit> resources(const std::string& text,
                                              std::optional<Nature> nature);
    /// Asks for another library file and uses it once it is accepted as a library.
    void choose();

signals:
    /// A sentence for the status bar.
    void status(const QString& message);

private:
    // Teaches the library the project just saved, when the user wants it; a failure is said
    // by `status`, never stopping the save.
    void learn_after_save();
    library::LearnReport learned();

    ProjectDocument& document_;
    PriceTableView& table_;
    Dialogs& dialogs_;
    ActionGuard guard_;
    LibraryAccess access_;
    LibraryDock* panel_ = nullptr;
    Figures figures_ = Figures::English;
};

} // namespace bordereau
