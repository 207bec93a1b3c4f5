#include "cli/document_loader.h"

#include "cli/commands.h"
#include "cli/document_module.h"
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

// A module, the entry it shows, and how a message says that its work cannot be done.
struct DocumentModule {
    const char* file;
    const char* entry;
    const char* cannot; // "Le PDF ne peut être créé"
};

constexpr DocumentModule kPdfModule{BORDEREAU_PDF_MODULE, kWritePdfEntry,
                                    "Le PDF ne peut être créé"};
constexpr DocumentModule kWorkbookModule{BORDEREAU_WORKBOOK_MODULE, kWriteWorkbookEntry,
                                         "Le classeur ne peut être créé"};
constexpr DocumentModule kStatementPdfModule{BORDEREAU_PDF_MODULE, kWriteStatementPdfEntry,
                                             "Le PDF ne peut être créé"};
constexpr DocumentModule kStatementWorkbookModule{
    BORDEREAU_WORKBOOK_MODULE, kWriteStatementWorkbookEntry, "Le classeur ne peut être créé"};
constexpr DocumentModule kImportModule{BORDEREAU_IMPORT_MODULE, kRunCommandEntry,
                                       "Le bordereau ne peut être importé"};
constexpr DocumentModule kPricesModule{BORDEREAU_IMPORT_MODULE, kRunPricesEntry,
                                       "Les prix ne peuvent être fixés"};
constexpr DocumentModule kFillModule{BORDEREAU_FILL_MODULE, kRunCommandEntry,
                                     "Le fichier de l'acheteur ne peut être rempli"};
constexpr DocumentModule kBuyerCheckModule{BORDEREAU_FILL_MODULE, kRunBuyerCheckEntry,
                                           "Le fichier de l'acheteur ne peut être contrôlé"};
constexpr DocumentModule kCheckBuyerModule{BORDEREAU_FILL_MODULE, kCheckBuyerFileEntry,
                                           "Le fichier de l'acheteur ne peut être contrôlé"};
constexpr DocumentModule kFillBuyerModule{BORDEREAU_FILL_MODULE, kFillBuyerFileEntry,
                                          "Le fichier de l'acheteur ne peut être rempli"};
constexpr DocumentModule kLibraryModule{BORDEREAU_LIBRARY_MODULE, kRunCommandEntry,
                                        "La bibliothèque de prix ne peut être ouverte"};

// A module runs with the program's rights, so it is taken only from where this program's own
// files are: by absolute paths built from the program's location, never by a bare name that
// dlopen would look for along LD_LIBRARY_PATH or in the working folder.
std::array<std::filesystem::path, 2> module_places(const DocumentModule& module) {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !program.is_absolute()) {
        throw ExportError(std::string(module.cannot) +
                          " : l'emplacement de bordereau-cli, où se trouve son générateur (" +
                          module.file + "), est inconnu.");
    }
    const std::filesystem::path folder = program.parent_path();
    return {folder / module.file, folder.parent_path() / BORDEREAU_MODULE_DIR / module.file};
}

void* load_entry(const DocumentModule& module) {
    const std::array<std::filesystem::path, 2> places = module_places(module);
    const std::string cannot = std::string(module.cannot) + " : ";
    for (const std::filesystem::path& place : places) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(place, error)) {
            continue;
        }
        // Loaded for the rest of the run: Qt is not made to be unloaded.
        void* handle = dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            const char* reason = dlerror();
            throw ExportError(cannot + "son générateur " + quoted_path(place) +
                              " ne se charge pas (" + (reason ? reason : "raison inconnue") + ").");
        }
        void* entry = dlsym(handle, module.entry);
        if (entry == nullptr) {
            throw ExportError(cannot + "le fichier " + quoted_path(place) +
                              " n'est pas son générateur.");
        }
        return entry;
    }
    throw ExportError(cannot + "son générateur est introuvable (ni " + quoted_path(places[0]) +
                      " ni " + quoted_path(places[1]) + ").");
}

// Turns a module's failure back into the exception it stands for.
void rethrow(const DocumentOutcome& outcome) {
    switch (outcome.failure) {
    case DocumentOutcome::Failure::None:
        return;
    case DocumentOutcome::Failure::User:
        throw ExportError(outcome.message);
    case DocumentOutcome::Failure::Memory:
        throw std::bad_alloc();
    case DocumentOutcome::Failure::Internal:
        throw std::runtime_error(outcome.message);
    }
}

void write_document(const DocumentModule& module, const std::filesystem::path& path,
                    const Project& project, DocumentKind kind) {
    auto* const write = reinterpret_cast<WriteDocument*>(load_entry(module));
    DocumentOutcome outcome;
    write(path, project, kind, outcome);
    rethrow(outcome);
}

int run_command(const DocumentModule& module, Arguments args) {
    auto* const run = reinterpret_cast<RunCommand*>(load_entry(module));
    int status = 1;
    DocumentOutcome outcome;
    run(args, status, outcome);
    rethrow(outcome);
    return status;
}

} // namespace

int run_importer_module(Arguments args) {
    return run_command(kImportModule, args);
}

int run_prix_module(Arguments args) {
    return run_command(kPricesModule, args);
}

int run_remplir_module(Arguments args) {
    return run_command(kFillModule, args);
}

int run_buyer_check_module(Arguments args) {
    return run_command(kBuyerCheckModule, args);
}

int run_bibliotheque_module(Arguments args) {
    return run_command(kLibraryModule, args);
}

std::vector<std::string> buyer_file_faults(const std::filesystem::path& buyer,
                                           const Project& project) {
    auto* const check = reinterpret_cast<CheckBuyerFile*>(load_entry(kCheckBuyerModule));
    std::vector<std::string> lines;
    DocumentOutcome outcome;
    check(buyer, project, lines, outcome);
    rethrow(outcome);
    return lines;
}

std::vector<std::string> fill_buyer_file_with_module(const std::filesystem::path& buyer,
                                                     const Project& project,
                                                     const std::filesystem::path& output) {
    auto* const fill = reinterpret_cast<FillBuyerFile*>(load_entry(kFillBuyerModule));
    std::vector<std::string> lines;
    DocumentOutcome outcome;
    fill(buyer, project, output, lines, outcome);
    rethrow(outcome);
    return lines;
}

void write_pdf(const std::filesystem::path& path, const Project& project, DocumentKind kind) {
    write_document(kPdfModule, path, project, kind);
}

void write_workbook(const std::filesystem::path& path, const Project& project, DocumentKind kind) {
    write_document(kWorkbookModule, path, project, kind);
}

void write_statement(const std::filesystem::path& path, const Project& project,
                     StatementDocument document, std::size_t situation, bool pdf) {
    auto* const write = reinterpret_cast<WriteStatement*>(
        load_entry(pdf ? kStatementPdfModule : kStatementWorkbookModule));
    DocumentOutcome outcome;
    write(path, project, document, situation, outcome);
    rethrow(outcome);
}

} // namespace bordereau::cli
