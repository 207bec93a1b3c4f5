#include "ui/library_controller.h"

#include "library/learned_project.h"
#include "library/resource_lines.h"
#include "model/price_row.h"
#include "model/totals.h"
#include "model/unit_key.h"
#include "ui/dialogs.h"
#include "ui/file_path.h"
#include "ui/library_dock.h"
#include "ui/price_table_view.h"
#include "ui/project_document.h"
#include "ui/proposal_review_dialog.h"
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

// What went wrong, for the status bar: the user's own message, or a general one.
QString reason_of(const std::exception& error) {
    if (dynamic_cast<const UserError*>(&error) != nullptr) {
        return QString::fromStdString(error.what());
    }
    return QStringLiteral("Erreur interne du programme (%1).")
        .arg(QString::fromStdString(error.what()));
}

// The resources learned beside the prices, as the status bar adds them; nothing for none.
QString resources_text(const library::LearnReport& report) {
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
    connect(&document_, &ProjectDocument::saved, this, [this] { learn_after_save(); });
}

LibraryDock* LibraryController::panel(QMenu* menu, QWidget* parent) {
    if (panel_ != nullptr) {
        return panel_;
    }
    panel_ = new LibraryDock(access_, menu, parent);
    panel_->set_figures(figures_);
    connect(panel_, &LibraryDock::insert_requested, this,
            [this](const std::vector<library::SearchHit>& hits) {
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
    if (document_.rows_locked()) {
        emit status(QStringLiteral("Bordereau imposé par l'acheteur : aucune ligne ne peut y être "
                                   "ajoutée. Ctrl+Entrée applique le prix aux lignes "
                                   "sélectionnées."));
        return;
    }
    RowList block;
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
        if (rows.kind(i) != RowKind::Price) {
            continue;
        }
        const JsonValue row = rows[i];
        const std::string unite = ShownMember(row, kUnite).text();
        const QString shown = QStringLiteral("« %1 »").arg(QString::fromStdString(unite));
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

ProposalReviewDialog* LibraryController::propose() {
    const RowList& rows = document_.rows();
    const Positions selected = table_.selected_positions();
    std::vector<std::size_t> unpriced;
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
        return nullptr;
    }
    std::vector<library::Proposal> proposals = access_.library().propose(rows, unpriced);
    if (proposals.empty()) {
        emit status(QStringLiteral("La bibliothèque n'a aucun prix pour %1 sans prix.")
                        .arg(unpriced.size() == 1
                                 ? QStringLiteral("la ligne")
                                 : QStringLiteral("les %1 lignes").arg(unpriced.size())));
        return nullptr;
    }
    auto* review = new ProposalReviewDialog(std::move(proposals), figures_, table_.window());
    review->setAttribute(Qt::WA_DeleteOnClose);
    connect(review, &QDialog::accepted, this, [this, review] {
        guard_.run(table_.window(), QStringLiteral("Les prix n'ont pas pu être repris."),
                   [this, review] {
                       const std::vector<library::Proposal> accepted = review->checked();
                       if (accepted.empty()) {
                           return;
                       }
                       document_.apply_proposals(accepted);
                       emit status(QStringLiteral("Prix de la bibliothèque repris pour %1.")
                                       .arg(rows_text(accepted.size())));
                   });
    });
    connect(review, &QDialog::finished, &table_, &PriceTableView::take_keys);
    // Modal to the window, so that the rows stay as proposed until the review ends, yet
    // returning at once.
    review->open();
    return review;
}

library::LearnReport LibraryController::learned() {
    const Project& project = document_.project();
    const QString& file = document_.file();
    const library::ProjectSource source = library::project_source(
        project, file.isEmpty() ? std::filesystem::path() : file_path(file), project.imposed);
    return access_.library().learn(project, source);
}

void LibraryController::learn() {
    const library::LearnReport report = learned();
    emit status(QStringLiteral("Bibliothèque : %1 appris%2.")
                    .arg(report.learned == 1 ? QStringLiteral("1 prix")
                                             : QStringLiteral("%1 prix").arg(report.learned),
                         resources_text(report)));
}

std::vector<library::SearchHit> LibraryController::resources(const std::string& text,
                                                             std::optional<Nature> nature) {
    constexpr std::size_t kResourcesListed = 20;
    return access_.library().search_resources(text, nature, {}, kResourcesListed);
}

void LibraryController::learn_after_save() {
    if (!LibraryAccess::learns_on_save()) {
        return;
    }
    try {
        const library::LearnReport report = learned();
        emit status(QStringLiteral("Projet enregistré ; bibliothèque : %1 prix appris%2.")
                        .arg(report.learned)
                        .arg(resources_text(report)));
    } catch (const std::exception& error) {
        emit status(QStringLiteral("Projet enregistré, mais ses prix n'ont pas été appris : ") +
                    reason_of(error));
    }
}

void LibraryController::choose() {
    const std::optional<QString> path = dialogs_.open_file_name(
        table_.window(), QStringLiteral("Choisir la bibliothèque de prix"),
        {{QStringLiteral("Bibliothèque de prix"), QStringLiteral("*.sqlite")},
         {QStringLiteral("Tous"), QStringLiteral("*.*")}});
    if (!path) {
        return;
    }
    access_.choose(*path);
    if (panel_ != nullptr) {
        panel_->refresh();
    }
    emit status(QStringLiteral("Bibliothèque de prix : ") + *path);
}

} // namespace bordereau
