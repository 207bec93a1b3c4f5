#pragma once

#include "library/price_library.h"
#include "model/printed_number.h"
#include "ui/action_guard.h"
#include "ui/library_worker.h"

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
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
class ResourceSearch;

/// The price library as the user reaches it: its file or the office's shared library, its
/// search panel, the prices it proposes for the rows without one, and what it learns from the
/// project, by hand or each time the project is saved; all of it on the worker's thread.
/// What it did or why it could not is said by `status`.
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
    /// rows are selected) and returns at once; their review opens when they come, unless the
    /// rows changed meanwhile. The prices accepted are one undoable step.
    void propose();
    /// Has the library record the priced rows of the project; `status` says how many.
    void learn();
    /// Has `search` (the build-up table's) find the library's resource lines, on the
    /// library's reading thread like every other search.
    void serve_resources(ResourceSearch& search);
    /// Asks for another library file and uses it once it is opened as a library.
    void choose();
    /// Asks for the URL of the office's shared library and uses it once the server answers;
    /// one that cannot be reached is said and the library in use stays.
    void share();
    /// Goes back from the shared library to the library file.
    void use_file();

signals:
    /// A sentence for the status bar.
    void status(const QString& message);

private:
    enum class Asked { Proposals, Learning, LearningOnSave };
    // What the worker was asked to open: the user's file, the user's server, or the server
    // the settings keep, tried at start.
    enum class Opening { File, Server, SavedServer };

    // Teaches the library the project just saved, when the user wants it; a failure is said
    // by `status`, never stopping the save.
    void learn_after_save();
    void ask_learning(Asked asked);
    void review(std::uint64_t request, std::vector<library::Proposal> proposals);
    void answer_learned(std::uint64_t request, const library::LearnReport& report);
    void answer_failed(std::uint64_t request, const QString& reason);
    void try_location(const QString& location, Opening opening);
    void answer_opened(const QString& location);
    void answer_refused(const QString& location, const QString& reason);
    // Searches the panel's text again: the library changed.
    void search_again();

    ProjectDocument& document_;
    PriceTableView& table_;
    Dialogs& dialogs_;
    ActionGuard guard_;
    LibraryWorker worker_;
    std::map<std::uint64_t, Asked> asked_;
    // The latest proposals asked for, and the rows they were asked for, as they were then.
    std::uint64_t proposals_asked_ = 0;
    RowList proposed_rows_;
    std::size_t proposed_count_ = 0;
    std::map<QString, Opening> opening_;
    // The library the worker uses.
    QString in_use_;
    LibraryDock* panel_ = nullptr;
    Figures figures_ = Figures::English;
};

} // namespace bordereau
