#include "cli/pdf_loader.h"

#include "cli/pdf_module.h"
#include "export/export_error.h"
#include "json/system_text.h"

#include <dlfcn.h>

#include <array>
#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

namespace bordereau::cli {

namespace {

constexpr const char* kModuleName = BORDEREAU_PDF_MODULE;

// The module runs with the program's rights, so it is taken only from where this program's own
// files are: by absolute paths built from the program's location, never by a bare name that
// dlopen would look for along LD_LIBRARY_PATH or in the working folder.
std::array<std::filesystem::path, 2> module_places() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute()) {
        throw ExportError(std::string("Le PDF ne peut être créé : l'emplacement de bordereau-cli, "
                                      "où se trouve son générateur de PDF (") +
                          kModuleName + "), est inconnu.");
    }
    const std::filesystem::path folder = program.parent_path();
    return {folder / kModuleName, folder.parent_path() / BORDEREAU_PDF_MODULE_DIR / kModuleName};
}

WritePdf* load_writer() {
    const std::array<std::filesystem::path, 2> places = module_places();
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(place, error)) {
            continue;
        }
        // Loaded for the rest of the run: Qt is not made to be unloaded.
        void* module = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (module == nullptr) {
            const char* reason = dlerror();
            throw ExportError("Le PDF ne peut être créé : son générateur " + quoted_path(place) +
                              " ne se charge pas (" + (reason ? reason : "raison inconnue") + ").");
        }
        void* entry = dlsym(module, kWritePdfEntry);
        if (entry == nullptr) {
            throw ExportError("Le PDF ne peut être créé : le fichier " + quoted_path(place) +
                              " n'est pas le générateur de PDF de bordereau-cli.");
        }
        return reinterpret_cast<WritePdf*>(entry);
    }
    throw ExportError("Le PDF ne peut être créé : son générateur est introuvable (ni " +
                      quoted_path(places[0]) + " ni " + quoted_path(places[1]) + ").");
}

} // namespace

void write_pdf(const std::filesystem::path& path, const Project& project) {
    WritePdf* const write = load_writer();
    PdfOutcome outcome;
    write(path, project, outcome);
    switch (outcome.failure) {
    case PdfOutcome::Failure::None:
        return;
    case PdfOutcome::Failure::User:
        throw ExportError(outcome.message);
    case PdfOutcome::Failure::Memory:
        throw std::bad_alloc();
    case PdfOutcome::Failure::Internal:
        throw std::runtime_error(outcome.message);
    }
}

} // namespace bordereau::cli
