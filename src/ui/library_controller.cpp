/*
 * Links the project's table, the library panel and the dialogs to a worker that opens, searches
 * and teaches the price library. Requests go to worker_ and their results come back later as
 * signals, so each one leaves a note of why it was made: asked_ by request number, opening_ by
 * location. The answer slots look up that note to choose between a status message and a dialog,
 * and erase it. Changes to the project pass through document_, and the user's choice of library is
 * saved only once it has opened.
 */
#include "ui/library_controller.h"

#include "library/learned_project.h"
#include "library/library_error.h"
#include "library/library_location.h"
#include "library/resource_lines.h"
#include "model/price_row.h"
#include "model/totals.h"
#include "model/unit_key.h"
#include "ui/dialogs.h"
#include "ui/file_path.h"
#include "ui/library_dock.h"
#include "ui/library_settings.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/proposal_review_dialog.h"
#include "ui/resource_search.h"
#include "ui/window_figures.h"
#include "json/errors.h"

#include <QDialog>
#include <QStringList>

#include <exception>
#include <filesystem>
#include <optional>
#include <utility>

namespace bordereau {

namespace {

// The URL as the settings keep it: read as libpq reads it, and holding no password. Throws
// LibraryError.
QString shared_library_url(const QString& typed) {
    // Spaces around a pasted address are dropped first, so that they reach neither the parser nor
    // the error message. A location that parses but names no server is refused here, which keeps a
    // file path from being saved as the shared library.
    const QString url = typed.trimmed();
    const library::LibraryLocation location = library_location(url);
    if (!location.is_server()) {
        throw library::LibraryError(
            "« " + url.toStdString() +
            " » n'est pas l'adresse d'une bibliothèque partagée : elle commence par "
            "postgresql://, comme postgresql://UTILISATEUR@HÔTE:PORT/BASE.");
    }
    return QString::fromStdString(location.shown());
}

// The resources learned beside the prices, as the status bar adds them; nothing for none.
QString resources_text(const library::LearnReport& report) {
    // The text starts with a space because it is appended right after « appris »: 12 prices and 3
    // resources give « 12 prix appris avec 3 ressources de sous-détails. », and no resource gives
    // « 12 prix appris. ».
    if (report.resources == 0) {
        return {};
    }
    return report.resources == 1
               ? QStringLiteral(" avec 1 ressource de sous-détail")
               : QStringLiteral(" avec %1 ressources de sous-détails").arg(report.resources);
}

QString rows_text(std::size_t count) {
    return count == 1 ? QStringLiteral("1 ligne") : QStringLiteral("%1 lignes").arg(count);
}

} // namespace

LibraryController::LibraryController(ProjectDocument& document, PriceTableView& table,
                                     Dialogs& dialogs, QObject* parent)
    : QObject(parent), document_(document), table_(table), dialogs_(dialogs), guard_(dialogs) {
    // The answers are connected before the worker is given any work, so that none can come before
    // its slot is in place.
    connect(&document_, &ProjectDocument::saved, this, [this] { learn_after_save(); });
    connect(&worker_, &LibraryWorker::proposed, this, &LibraryController::review);
    connect(&worker_, &LibraryWorker::learned, this, &LibraryController::answer_learned);
    connect(&worker_, &LibraryWorker::failed, this, &LibraryController::answer_failed);
    connect(&worker_, &LibraryWorker::opened, this, &LibraryController::answer_opened);
    connect(&worker_, &LibraryWorker::refused, this, &LibraryController::answer_refused);
    // What others learn shows in the panel's results without waiting for the next search.
    connect(&worker_, &LibraryWorker::changed, this, &LibraryController::search_again);
    // The file first: a shared library that does not answer leaves the window with it.
    in_use_ = LibrarySettings::file();
    worker_.use(in_use_);
    const QString server = LibrarySettings::server();
    if (!server.isEmpty()) {
        // This only starts the attempt: the file stays in use until answer_opened, and a refusal
        // is told in the status bar without a dialog, since the user asked for nothing at that
        // moment.
        try_location(server, Opening::SavedServer);
    }
}

LibraryDock* LibraryController::panel(QMenu* menu, QWidget* parent) {
    // The panel is made on the first call; later calls return the same one and ignore their menu
    // and parent.
    if (panel_ != nullptr) {
        return panel_;
    }
    panel_ = new LibraryDock(worker_, menu, parent);
    // The figures may have been set before the panel existed, when set_figures could only store
    // them.
    panel_->set_figures(figures_);
    connect(panel_, &LibraryDock::insert_requested, this,
            [this](const std::vector<library::SearchHit>& hits) {
                // The lambda holds hits by reference, which is enough only while it runs within
                // this slot; work put off until later would need a copy.
                guard_.run(table_.window(), QStringLiteral("La ligne n'a pas pu être ajoutée."),
                           [this, &hits] { insert(hits); });
            });
    connect(panel_, &LibraryDock::apply_requested, this, [this](const library::SearchHit& hit) {
        guard_.run(table_.window(), QStringLiteral("Les lignes n'ont pas pu être modifiées."),
                   [this, &hit] { apply_price(hit); });
    });
    connect(panel_, &LibraryDock::failed, this, &LibraryController::status);
    return panel_;
}

void LibraryController::set_figures(Figures figures) {
    figures_ = figures;
    if (panel_ != nullptr) {
        panel_->set_figures(figures);
    }
}

void LibraryController::insert(const std::vector<library::SearchHit>& hits) {
    if (hits.empty()) {
        return;
    }
    // With locked rows nothing is inserted, and the message points to applying the price to
    // existing lines instead.
    if (document_.rows_locked()) {
        emit status(QStringLiteral("Bordereau imposé par l'acheteur : aucune ligne ne peut y être "
                                   "ajoutée. Ctrl+Entrée applique le prix aux lignes "
                                   "sélectionnées."));
        return;
    }
    RowList block;
    // The block keeps the order of the hits and goes in through a single insert_rows call, under
    // one label, rather than row by row.
    for (const library::SearchHit& hit : hits) {
        // The quantity is a new row's own; the text, unit, price and build-up are the
        // library's.
        JsonValue row = new_row();
        set_member(row, kDesignation, hit.designation);
        set_member(row, kUnite, hit.unite);
        set_member(row, kPrixUnit, hit.last_price);
        library::bring_build_up_along(row, hit.sous_detail);
        block.push_back(row);
    }
    document_.insert_rows(QStringLiteral("Insérer depuis la bibliothèque"), table_.below_current(),
                          std::move(block), table_.selected_positions());
}

void LibraryController::apply_price(const library::SearchHit& hit) {
    const RowList& rows = document_.rows();
    QStringList other_units;
    for (const std::size_t i : table_.selected_positions()) {
        // Only price rows count for the unit check; a heading within the selection has no unit to
        // compare.
        if (rows.kind(i) != RowKind::Price) {
            continue;
        }
        const JsonValue row = rows[i];
        const std::string unite = ShownMember(row, kUnite).text();
        const QString shown = QStringLiteral("« %1 »").arg(QString::fromStdString(unite));
        // Each differing unit is named once. For a price in m3 and selected rows in m3, m2 and m2,
        // the question lists only « m2 ».
        if (!same_unit(unite, hit.unite) && !other_units.contains(shown)) {
            other_units.push_back(shown);
        }
    }
    // A price per metre is no price per cubic metre: the user says so before it is written.
    if (!other_units.isEmpty() &&
        !dialogs_.ask_yes_no(
            table_.window(), QStringLiteral("Appliquer le prix de la bibliothèque"),
            QStringLiteral("L'article « %1 » est en « %2 », les lignes sélectionnées en %3. "
                           "Appliquer quand même son prix ?")
                .arg(QString::fromStdString(hit.designation), QString::fromStdString(hit.unite),
                     other_units.join(QStringLiteral(", "))))) {
        emit status(QStringLiteral("Prix non appliqué : les unités diffèrent."));
        return;
    }
    // The positions are asked for again here, after the question, and the count returned is what
    // set_prices reports, not the size of the selection.
    const std::size_t count =
        document_.set_prices(QStringLiteral("Appliquer le prix de la bibliothèque"),
                             table_.selected_positions(), hit.last_price);
    if (count == 0) {
        emit status(
            QStringLiteral("Sélectionnez dans le tableau les lignes qui prennent ce prix."));
        return;
    }
    emit status(QStringLiteral("Prix %1 %2 appliqué à %3.")
                    .arg(QString::fromStdString(window_amount(hit.last_price, figures_)),
                         QString::fromStdString(hit.currency), rows_text(count)));
}

void LibraryController::propose() {
    const RowList& rows = document_.rows();
    const Positions selected = table_.selected_positions();
    std::vector<std::size_t> unpriced;
    // A single selected row is taken as the cursor's place, not as a choice. With four rows
    // selected, two of them unpriced, those two are searched; with one or none selected, every
    // unpriced row of the table is.
    if (selected.size() > 1) {
        for (const std::size_t i : selected) {
            if (is_unpriced(rows.kind(i), rows.factors(i))) {
                unpriced.push_back(i);
            }
        }
    } else {
        unpriced = unpriced_rows(rows);
    }
    if (unpriced.empty()) {
        emit status(selected.size() > 1
                        ? QStringLiteral("Aucune ligne sans prix parmi les lignes sélectionnées.")
                        : QStringLiteral("Aucune ligne sans prix."));
        return;
    }
    // The rows are kept as they were sent, so that review can tell whether the proposals still fit
    // the table.
    proposed_rows_ = rows;
    proposed_count_ = unpriced.size();
    // A newer request replaces this number, and the answer to the older one is then dropped by
    // review or answer_failed.
    proposals_asked_ = worker_.propose(rows, unpriced);
    asked_[proposals_asked_] = Asked::Proposals;
    emit status(QStringLiteral("Recherche des prix dans la bibliothèque…"));
}

void LibraryController::review(std::uint64_t request, std::vector<library::Proposal> proposals) {
    // The note is erased before any early return, so that overtaken answers leave nothing behind
    // in asked_.
    asked_.erase(request);
    if (request != proposals_asked_) {
        return;
    }
    // The proposals name rows by their place: edited meanwhile, the rows may be others.
    if (!(document_.rows() == proposed_rows_)) {
        emit status(QStringLiteral("Les lignes ont changé pendant la recherche des prix : "
                                   "relancez « Proposer les prix »."));
        return;
    }
    if (proposals.empty()) {
        emit status(QStringLiteral("La bibliothèque n'a aucun prix pour %1 sans prix.")
                        .arg(proposed_count_ == 1
                                 ? QStringLiteral("la ligne")
                                 : QStringLiteral("les %1 lignes").arg(proposed_count_)));
        return;
    }
    // Clears the message that said the search was running.
    emit status(QString());
    // Allocated on the heap because open() returns while the dialog is still shown; a local object
    // would be destroyed at the end of this method. WA_DeleteOnClose then frees it.
    auto* review = new ProposalReviewDialog(std::move(proposals), figures_, table_.window());
    review->setAttribute(Qt::WA_DeleteOnClose);
    connect(review, &QDialog::accepted, this, [this, review] {
        guard_.run(table_.window(), QStringLiteral("Les prix n'ont pas pu être repris."),
                   [this, review] {
                       const std::vector<library::Proposal> accepted = review->checked();
                       // Accepting with nothing checked changes no row and shows no message.
                       if (accepted.empty()) {
                           return;
                       }
                       document_.apply_proposals(accepted);
                       emit status(QStringLiteral("Prix de la bibliothèque repris pour %1.")
                                       .arg(rows_text(accepted.size())));
                   });
    });
    // finished is emitted for acceptance and for cancelling alike, so the table's take_keys runs
    // either way.
    connect(review, &QDialog::finished, &table_, &PriceTableView::take_keys);
    // Modal to the window, so that the rows stay as proposed until the review ends, yet
    // returning at once.
    review->open();
}

void LibraryController::ask_learning(Asked asked) {
    const Project& project = document_.project();
    const QString& file = document_.file();
    // A project that has never been saved has no file name, and its source is then built with an
    // empty path.
    const library::ProjectSource source = library::project_source(
        project, file.isEmpty() ? std::filesystem::path() : file_path(file), project.imposed);
    // The worker gives the request its number, and the reason is stored under it for
    // answer_learned or answer_failed to read.
    asked_[worker_.learn(project, source)] = asked;
}

void LibraryController::learn() {
    ask_learning(Asked::Learning);
}

void LibraryController::serve_resources(ResourceSearch& search) {
    constexpr std::size_t kResourcesListed = 20;
    // The finder keeps a pointer to this controller, so the search must not call it once the
    // controller is gone. It returns no result itself: the hits come through resources_found, or
    // the failure through resources_failed, and neither goes through asked_.
    search.set_finder([this](const std::string& text, std::optional<Nature> nature) {
        worker_.search_resources(QString::fromStdString(text), nature, kResourcesListed);
    });
    connect(&worker_, &LibraryWorker::resources_found, &search,
            [&search](const std::vector<library::SearchHit>& hits) { search.show_found(hits); });
    connect(&worker_, &LibraryWorker::resources_failed, &search, &ResourceSearch::show_failed);
}

void LibraryController::learn_after_save() {
    if (LibrarySettings::learns_on_save()) {
        ask_learning(Asked::LearningOnSave);
    }
}

void LibraryController::answer_learned(std::uint64_t request, const library::LearnReport& report) {
    const Asked asked = asked_[request];
    asked_.erase(request);
    emit status(asked == Asked::LearningOnSave
                    ? QStringLiteral("Projet enregistré ; bibliothèque : %1 prix appris%2.")
                          .arg(report.learned)
                          .arg(resources_text(report))
                    : QStringLiteral("Bibliothèque : %1 prix appris%2.")
                          .arg(report.learned)
                          .arg(resources_text(report)));
    // The panel may be showing results from before these prices were learned.
    search_again();
}

void LibraryController::answer_failed(std::uint64_t request, const QString& reason) {
    const auto found = asked_.find(request);
    // A failure whose number is not in asked_ has nobody waiting for it and is dropped.
    if (found == asked_.end()) {
        return;
    }
    const Asked asked = found->second;
    asked_.erase(found);
    // The save itself succeeded, so the failure is only added to the status bar; a dialog would
    // interrupt each save while the library cannot be reached.
    if (asked == Asked::LearningOnSave) {
        emit status(QStringLiteral("Projet enregistré, mais ses prix n'ont pas été appris : ") +
                    reason);
        return;
    }
    // A newer search for proposals is under way, and its own answer will speak for it.
    if (asked == Asked::Proposals && request != proposals_asked_) {
        return;
    }
    dialogs_.error(table_.window(), QStringLiteral("Erreur"),
                   QStringLiteral("La bibliothèque de prix n'a pas pu être utilisée.\n") + reason);
}

void LibraryController::choose() {
    const std::optional<QString> path = dialogs_.open_file_name(
        table_.window(), QStringLiteral("Choisir la bibliothèque de prix"),
        {{QStringLiteral("Bibliothèque de prix"), QStringLiteral("*.sqlite")},
         {QStringLiteral("Tous"), QStringLiteral("*.*")}});
    if (path) {
        try_location(*path, Opening::File);
    }
}

void LibraryController::share() {
    const QString saved = LibrarySettings::server();
    const std::optional<QString> typed = dialogs_.ask_text(
        table_.window(), QStringLiteral("Bibliothèque partagée"),
        QStringLiteral("Adresse de la bibliothèque du bureau sur son serveur PostgreSQL\n"
                       "(postgresql://UTILISATEUR@HÔTE:PORT/BASE ; le mot de passe vient de "
                       "PGPASSWORD ou de ~/.pgpass) :"),
        saved.isEmpty() ? QStringLiteral("postgresql://") : saved);
    if (!typed || typed->trimmed().isEmpty()) {
        return;
    }
    try_location(shared_library_url(*typed), Opening::Server);
}

void LibraryController::use_file() {
    // The saved server is cleared as well, otherwise the next start would try to connect to it
    // again.
    LibrarySettings::set_server(QString());
    const QString file = LibrarySettings::file();
    in_use_ = file;
    worker_.use(file);
    search_again();
    emit status(QStringLiteral("Bibliothèque de prix : ") + file);
}

void LibraryController::try_location(const QString& location, Opening opening) {
    // Noted before the worker is asked, since the answer is recognised by this same text. Asking
    // twice for one location keeps a single note, with the later reason; the first answer uses it
    // up and the second is ignored.
    opening_[location] = opening;
    emit status(opening == Opening::File
                    ? QStringLiteral("Ouverture de la bibliothèque « %1 »…").arg(location)
                    : QStringLiteral("Connexion à la bibliothèque partagée « %1 »…").arg(location));
    worker_.try_location(location);
}

void LibraryController::answer_opened(const QString& location) {
    const auto found = opening_.find(location);
    if (found == opening_.end()) {
        return;
    }
    const Opening opening = found->second;
    opening_.erase(found);
    in_use_ = location;
    // Choosing a file clears the server, because a saved server is tried at each start. Choosing a
    // server leaves the file setting alone, so the file remains the one opened first and the
    // fallback when the server does not answer.
    if (opening == Opening::File) {
        LibrarySettings::set_file(location);
        LibrarySettings::set_server(QString());
        emit status(QStringLiteral("Bibliothèque de prix : ") + location);
    } else {
        LibrarySettings::set_server(location);
        emit status(QStringLiteral("Bibliothèque partagée : ") + location);
    }
    if (panel_ != nullptr) {
        panel_->refresh();
    }
}

void LibraryController::answer_refused(const QString& location, const QString& reason) {
    const auto found = opening_.find(location);
    if (found == opening_.end()) {
        return;
    }
    const Opening opening = found->second;
    opening_.erase(found);
    // A refused file was just picked by the user, hence the dialog; the settings have not been
    // touched.
    if (opening == Opening::File) {
        dialogs_.error(table_.window(), QStringLiteral("Erreur"),
                       QStringLiteral("La bibliothèque n'a pas pu être ouverte.\n") + reason);
        return;
    }
    // Both values go into one arg call, which replaces the markers in a single pass, so a « %2 »
    // inside the reason would stay as it is.
    const QString message =
        QStringLiteral("Bibliothèque partagée non ouverte : %1 La fenêtre continue avec la "
                       "bibliothèque « %2 ».")
            .arg(reason, LibrarySettings::file());
    emit status(message);
    // Only an address just typed earns a dialog; for SavedServer the status message is enough.
    if (opening == Opening::Server) {
        dialogs_.warn(table_.window(), QStringLiteral("Bibliothèque partagée"), message);
    }
}

void LibraryController::search_again() {
    // Learning and library changes can happen before the panel is first shown, and there are then
    // no results to renew.
    if (panel_ != nullptr) {
        panel_->search_again();
    }
}

} // namespace bordereau
