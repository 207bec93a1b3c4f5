#include "ui/window_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace bordereau {

namespace {

const QString kGeometryKey = QStringLiteral("fenetre/geometrie");
const QString kFolderKey = QStringLiteral("fichiers/dernier_dossier");
const QString kReturnKey = QStringLiteral("saisie/entree_vers_ligne_sans_prix");
const QString kBidderKey = QStringLiteral("offre/soumissionnaire");
const QString kOfferDocumentsKey = QStringLiteral("offre/pieces");
const QString kOfferFormatKey = QStringLiteral("offre/format");

} // namespace

bool restore_window_geometry(QWidget& window) {
    const QByteArray geometry = QSettings().value(kGeometryKey).toByteArray();
    // Qt fits a saved geometry to the screens there are now, so that a window closed on a
    // screen since unplugged does not open out of sight.
    return !geometry.isEmpty() && window.restoreGeometry(geometry);
}

QRect first_start_geometry(const QSize& requested, const QRect& available, const QMargins& frame) {
    const QSize framed = requested.grownBy(frame).boundedTo(available.size());
    const QPoint corner(available.x() + (available.width() - framed.width()) / 2,
                        available.y() + (available.height() - framed.height()) / 2);
    return QRect(corner, framed).marginsRemoved(frame);
}

void save_window_geometry(const QWidget& window) {
    QSettings().setValue(kGeometryKey, window.saveGeometry());
}

bool return_goes_to_unpriced() {
    return QSettings().value(kReturnKey, true).toBool();
}

void remember_return_goes_to_unpriced(bool on) {
    QSettings().setValue(kReturnKey, on);
}

OfferRequest remembered_offer_request() {
    const QSettings settings;
    OfferRequest request;
    // Words this version does not know (from a later one) are passed over.
    std::vector<DocumentKind> kinds;
    for (const QString& word : settings.value(kOfferDocumentsKey).toStringList()) {
        if (const std::optional<DocumentKind> kind = document_kind_named(word.toStdString())) {
            kinds.push_back(*kind);
        }
    }
    if (!kinds.empty()) {
        request.kinds = std::move(kinds);
    }
    if (const QString format = settings.value(kOfferFormatKey).toString(); !format.isEmpty()) {
        request.format =
            format == QStringLiteral("xlsx") ? DocumentFormat::Workbook : DocumentFormat::Pdf;
    }
    return request;
}

void remember_offer_request(const OfferRequest& request) {
    QStringList words;
    for (const DocumentKind kind : request.kinds) {
        const std::string_view word = document_kind_word(kind);
        words << QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()));
    }
    QSettings settings;
    settings.setValue(kOfferDocumentsKey, words);
    const std::string_view format = document_extension(request.format);
    settings.setValue(kOfferFormatKey,
                      QString::fromLatin1(format.data(), static_cast<qsizetype>(format.size())));
}

QString last_folder() {
    const QString folder = QSettings().value(kFolderKey).toString();
    return !folder.isEmpty() && QDir(folder).exists() ? folder : QString();
}

void remember_folder_of(const QString& file) {
    QSettings().setValue(kFolderKey, QFileInfo(file).absolutePath());
}

QString remembered_bidder() {
    return QSettings().value(kBidderKey).toString();
}

void remember_bidder(const QString& name) {
    QSettings().setValue(kBidderKey, name);
}

} // namespace bordereau
