#pragma once

#include <QObject>
#include <QString>

#include <filesystem>
#include <map>
#include <optional>

class QWidget;

namespace bordereau {

class Dialogs;
class ProjectDocument;

/// "Préparer l'offre": the documents and format asked (remembered from the last offer), the
/// check, then the filled buyer's file, the documents and the check's summary in one folder
/// beside the project (offre_<project>), as bordereau-cli offre writes them. The buyer's file is
/// the one beside the project, else asked once and remembered; the warnings are listed and asked
/// about once; success shows no box, only the status line and the folder to open.
class OfferController : public QObject {
    Q_OBJECT

public:
    /// Both must outlive the object; the questions go over `window`.
    OfferController(ProjectDocument& document, Dialogs& dialogs, QWidget& window,
                    QObject* parent = nullptr);

    /// Prepares the offer of the project as it stands. Throws what the writers throw (shown by
    /// the caller's ActionGuard): nothing is written then.
    void prepare();
    /// Hands the last offer's folder to the desktop.
    void open_folder();

signals:
    void status(const QString& message);
    /// An offer's folder is there to open.
    void folder_ready(bool ready);

private:
    std::optional<std::filesystem::path> buyer_file(const std::filesystem::path& project_file);

    ProjectDocument& document_;
    Dialogs& dialogs_;
    QWidget& window_;
    QString folder_;
    /// The buyer's files chosen, by the project file they were chosen for.
    std::map<std::filesystem::path, std::filesystem::path> chosen_buyers_;
};

} // namespace bordereau
