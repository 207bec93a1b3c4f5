#include "offer/offer_folder.h"

#include "export/export_error.h"
#include "json/system_text.h"

#include <cerrno>
#include <cstdlib>
#include <system_error>

namespace bordereau {

namespace {

std::string reason(const std::error_code& error) {
    return french_reason(error.value());
}

} // namespace

OfferFolder::OfferFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
    std::error_code error;
    created_ = std::filesystem::create_directories(folder_, error);
    if (error || !std::filesystem::is_directory(folder_)) {
        throw ExportError("Le dossier de l'offre " + quoted_path(folder_) + " ne peut être créé" +
                          (error ? " (" + reason(error) + ")." : "."));
    }
    std::string pattern = (folder_ / ".offre-en-cours-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        const int failure = errno;
        if (created_) {
            std::filesystem::remove(folder_, error);
        }
        throw ExportError("Le dossier de l'offre " + quoted_path(folder_) +
                          " ne peut être écrit (" + french_reason(failure) + ").");
    }
    staging_ = pattern;
}

OfferFolder::~OfferFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(staging_, ignored);
    if (created_ && !committed_) {
        std::filesystem::remove(folder_, ignored);
    }
}

std::filesystem::path OfferFolder::staged(std::string_view name) {
    names_.emplace_back(name);
    return staging_ / name;
}

std::vector<std::filesystem::path> OfferFolder::commit() {
    std::vector<std::filesystem::path> placed;
    for (const std::string& name : names_) {
        std::error_code error;
        std::filesystem::rename(staging_ / name, folder_ / name, error);
        if (error) {
            // The files already moved are the offer's too: they are left, and named.
            throw ExportError("Le fichier " + quoted_path(folder_ / name) +
                              " ne peut être mis en place (" + reason(error) + ").");
        }
        placed.push_back(folder_ / name);
        committed_ = true;
    }
    committed_ = true;
    return placed;
}

} // namespace bordereau
