/*
 * Turns the open project into a folder of offer files, stopping at the first question or check
 * that fails. Control runs through one method: it settles a project path, asks for the documents,
 * finds the buyer's file if the project has a source, gathers refusals and warnings, and only then
 * hands everything to the writers. A refusal ends the run, while warnings can be accepted by the
 * user. The folder path is stored once writing has returned, and opening the folder later relies
 * on it.
 */
#include "ui/offer_controller.h"

#include "export/document.h"
#include "export/workbook_name.h"
#include "fill/buyer_check.h"
#include "fill/buyer_file.h"
#include "offer/offer_writing.h"
#include "ui/dialogs.h"
#include "ui/file_path.h"
#include "ui/project_document.h"
#include "ui/window_memory.h"

#include <QFileInfo>

#include <string>
#include <vector>

namespace bordereau {

namespace {

const QString kTitle = QStringLiteral("Préparer l'offre");

// Each line starts with its own break, so the result can be appended straight to a sentence: "a"
// and "b" give "\n• a\n• b", and an empty list adds nothing.
QString listed(const std::vector<std::string>& lines) {
    QString text;
    for (const std::string& line : lines) {
        text += QStringLiteral("\n• ") + QString::fromStdString(line);
    }
    return text;
}

} // namespace

OfferController::OfferController(ProjectDocument& document, Dialogs& dialogs, QWidget& window,
                                 QObject* parent)
    : QObject(parent), document_(document), dialogs_(dialogs), window_(window) {}

// Looks beside the project first, then in the session's earlier answers, and asks only when both
// fail. A file beside the project therefore wins over one chosen before. Cancelling returns
// nothing and stores nothing, so the next attempt asks again.
std::optional<std::filesystem::path>
OfferController::buyer_file(const std::filesystem::path& project_file) {
    const Project& project = document_.project();
    if (std::optional<std::filesystem::path> beside = source_file_beside(project_file, project)) {
        return beside;
    }
    const auto chosen = chosen_buyers_.find(project_file);
    if (chosen != chosen_buyers_.end()) {
        return chosen->second;
    }
    const std::optional<QString> answer =
        dialogs_.open_file_name_at(&window_, QStringLiteral("Fichier de l'acheteur à remplir"),
                                   {{QStringLiteral("Classeurs"), QStringLiteral("*.xlsx *.ods")},
                                    {QStringLiteral("Tous"), QStringLiteral("*.*")}},
                                   QString::fromStdString(project_file.parent_path().string()));
    if (!answer) {
        return std::nullopt;
    }
    return chosen_buyers_[project_file] = file_path(*answer);
}

void OfferController::prepare() {
    const Project& project = document_.project();
    // A project not yet saved can still be prepared if it has a proposed file name; that path then
    // decides where the offer folder goes.
    const QString& named =
        document_.file().isEmpty() ? document_.proposed_file() : document_.file();
    if (named.isEmpty() || project.rows.size() == 0) {
        // When both conditions hold, the message about missing rows is the one shown.
        dialogs_.warn(&window_, kTitle,
                      project.rows.size() == 0
                          ? QStringLiteral("Ajoutez au moins une ligne avant de préparer l'offre.")
                          : QStringLiteral("Enregistrez d'abord le projet : l'offre s'écrit dans "
                                           "un dossier à côté de lui."));
        return;
    }
    const std::optional<OfferRequest> asked =
        dialogs_.ask_offer_documents(&window_, remembered_offer_request());
    if (!asked) {
        emit status(QStringLiteral("Offre non préparée."));
        return;
    }
    const OfferRequest& request = *asked;
    // Stored before the checks, so the choices come back next time even if this offer is refused
    // or abandoned.
    remember_offer_request(request);
    const std::filesystem::path project_file = file_path(QFileInfo(named).absoluteFilePath());
    OfferCheck check = check_offer(project, request);
    std::optional<std::filesystem::path> buyer;
    if (project.source) {
        buyer = buyer_file(project_file);
        if (!buyer) {
            emit status(QStringLiteral("Offre non préparée : le fichier de l'acheteur manque."));
            return;
        }
        // Findings about the buyer's file join the warnings, not the refusals: the user may go on
        // despite them, and they reach the writer with the rest of the check.
        for (std::string& fault : buyer_file_findings(*buyer, project)) {
            check.warnings.push_back(std::move(fault));
        }
    }
    if (!check.refusals.empty()) {
        dialogs_.error(&window_, kTitle,
                       QStringLiteral("L'offre n'est pas écrite : un document serait refusé.") +
                           listed(check.refusals));
        return;
    }
    // The count is filled in before the list is appended, so a "%1" inside a warning's text is
    // left as it is.
    if (!check.warnings.empty() &&
        !dialogs_.ask_yes_no(
            &window_, kTitle,
            QStringLiteral("Le contrôle trouve %1 anomalie(s) :").arg(check.warnings.size()) +
                listed(check.warnings) + QStringLiteral("\n\nPréparer l'offre tout de même ?"))) {
        emit status(QStringLiteral("Offre non préparée."));
        return;
    }
    const std::filesystem::path folder =
        project_file.parent_path() / proposed_file_name("offre_", project.project_name, "");
    // Both functions hold references to this call's project and request, so they must not be kept
    // beyond it.
    const OfferWriters writers{
        [&project](const std::filesystem::path& from, const std::filesystem::path& output) {
            return fill_summary_lines(fill_buyer_file(from, project, output));
        },
        [&project, &request](const std::filesystem::path& output, DocumentKind kind) {
            generate_document(request.format, output, project, kind);
        }};
    const std::vector<std::filesystem::path> written =
        write_offer(folder, project, project_file, request, check, buyer, writers);
    // Reached only if writing did not throw; after a failure the previous folder, if there was
    // one, stays the one to open.
    folder_ = QString::fromStdString(folder.string());
    emit folder_ready(true);
    emit status(
        QStringLiteral("Offre prête : %1 fichiers dans « %2 ».").arg(written.size()).arg(folder_));
}

// Does nothing until an offer has been written; the desktop is asked only when a folder is known,
// and its failure becomes an exception for the caller.
void OfferController::open_folder() {
    if (!folder_.isEmpty() && !dialogs_.open_with_desktop(folder_)) {
        throw DesktopError("Aucune application n'a pu ouvrir le dossier « " +
                           folder_.toStdString() + " ».");
    }
}

} // namespace bordereau
