/*
 * Loads a file whole, hashes it, tells workbooks by their first bytes and passes the content to
 * the matching reader; the extension counts only once no signature has matched. The bytes stay in
 * memory for the whole call, as the readers work from a view of them. Each sheet goes into a fresh
 * table with its own memory budget. When the caller chose no sheet and the workbook has several,
 * the sheets are read in turn and the first with price lines is returned.
 */
#include "import/spreadsheet.h"

#include "import/import_error.h"
#include "import/import_plan.h"
#include "import/zip_archive.h"
#include "json/system_text.h"

#include <QByteArrayView>
#include <QCryptographicHash>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

namespace bordereau {

namespace {

// Lowers only the ASCII letters of the path's extension, so `wanted` must be in lower case with
// its dot: "BPU.CSV" matches ".csv".
bool has_extension(const std::filesystem::path& path, std::initializer_list<const char*> wanted) {
    std::string extension = path.extension().string();
    for (char& c : extension)
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    for (const char* one : wanted) {
        if (extension == one)
            return true;
    }
    return false;
}

// Old binary workbooks and encrypted OOXML workbooks are both OLE compound files; the
// latter hold a stream named EncryptionInfo, whose name the directory spells in UTF-16.
void refuse_compound_file(std::string_view bytes, const std::string& label) {
    // The length is explicit because the literal contains null bytes, and the view would otherwise
    // end at the first: 14 characters of 2 bytes make 28.
    const std::string_view encryption_info("E\0n\0c\0r\0y\0p\0t\0i\0o\0n\0I\0n\0f\0o\0", 28);
    if (bytes.find(encryption_info) != std::string_view::npos)
        throw ImportError("Le fichier " + label +
                          " est protégé par un mot de passe : enregistrez-le sans mot de passe "
                          "puis importez-le.");
    throw ImportError("Le fichier " + label +
                      " est un classeur Excel ancien (.xls) : enregistrez-le en .xlsx ou .ods "
                      "puis importez-le.");
}

// The first sheet that reads as a bordereau, `first` (the first visible sheet, read already)
// when none does. Each other sheet is read into `empty_sheet()` by `read_sheet`; only the one
// found and the one looked at are held.
template <typename EmptySheet, typename ReadSheet>
ImportedSheet bordereau_sheet(ImportedSheet first, const EmptySheet& empty_sheet,
                              const ReadSheet& read_sheet) {
    // Copied now because `first` is moved from below, while the loop still needs its name to
    // recognise it.
    const std::string first_name = first.sheet_name;
    std::vector<SheetEntry> order;
    for (const bool hidden : {false, true}) {
        for (const SheetEntry& entry : first.sheets) {
            if (entry.hidden == hidden)
                order.push_back(entry);
        }
    }
    std::optional<ImportedSheet> first_read(std::move(first));
    std::optional<ImportedSheet> found;
    std::vector<std::pair<std::string, std::size_t>> candidates;
    // The loop goes on after a sheet is found, so that `candidates` also lists the later ones.
    for (const SheetEntry& entry : order) {
        const bool is_first = entry.name == first_name;
        std::optional<ImportedSheet> other;
        if (is_first) {
            // Takes the sheet already read instead of reading it again; `first_read` then stays
            // empty unless the sheet is put back below.
            other.swap(first_read);
        } else {
            other.emplace(empty_sheet());
            try {
                read_sheet(*other, SheetChoice{entry.name, 0});
            } catch (const ImportError&) {
                continue; // a sheet that cannot be read holds no bordereau to find
            }
        }
        const std::optional<LineCounts> counts = bordereau_counts(other->table);
        const bool bordereau = counts && counts->prices > 0;
        if (bordereau)
            candidates.emplace_back(entry.name, counts->prices);
        if (bordereau && !found)
            found.swap(other);
        else if (is_first)
            first_read.swap(other); // kept to be read when no sheet is a bordereau
    }
    // `first_read` still holds a sheet here only if the first visible one was no bordereau; with
    // another sheet found, it is the cover. It is moved from only when nothing was found, so its
    // table can still be read below.
    const bool cover = found && first_read;
    ImportedSheet chosen = found ? std::move(*found) : std::move(*first_read);
    chosen.candidates = std::move(candidates);
    if (cover)
        chosen.cover_objet = stated_objet(first_read->table);
    return chosen;
}

} // namespace

constexpr std::size_t kMaxFileSize = std::size_t{256} << 20;

std::string spreadsheet_bytes(const std::filesystem::path& path, const std::string& label) {
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               std::fclose);
    if (!file)
        throw ImportError("Impossible d'ouvrir le fichier " + label + " : " + french_reason(errno) +
                          ".");
    std::string bytes;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        bytes.append(buffer, got);
        // Checked after each block, so at most 64 KB beyond the limit is read; a file of exactly
        // 256 MB passes.
        if (bytes.size() > kMaxFileSize)
            throw ImportError("Le fichier " + label + " est trop volumineux (plus de 256 Mo).");
    }
    // fread returns 0 at the end of the file and on an error alike; without this test a partly
    // read file would pass for a whole one.
    if (std::ferror(file.get()))
        throw ImportError("Impossible de lire le fichier " + label + " : " + french_reason(errno) +
                          ".");
    return bytes;
}

ImportedSheet read_spreadsheet(const std::filesystem::path& path, const SheetChoice& choice) {
    const std::string label = quoted_path(path);
    const std::string bytes = spreadsheet_bytes(path, label);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                 QCryptographicHash::Sha256);
    // Gives each sheet the same file details and an unused budget: a 1 MB file allows 6 + 32 = 38
    // MB.
    const auto empty_sheet = [&] {
        return ImportedSheet{path.filename().string(),
                             label,
                             {},
                             digest.toHex().toStdString(),
                             SheetTable(bytes.size() * 6 + (std::size_t{32} << 20)),
                             {}};
    };
    ImportedSheet sheet = empty_sheet();

    const std::string_view view(bytes);
    if (view.empty())
        throw ImportError("Le fichier " + label + " est vide.");
    if (view.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"))
        refuse_compound_file(view, label);
    if (view.starts_with("PK")) {
        ZipArchive archive(view, label);
        // An archive that has content.xml but whose mimetype names another kind of document is not
        // taken for an .ods.
        const bool ods = archive.has("content.xml") &&
                         (!archive.has("mimetype") ||
                          archive.read_small("mimetype", 256).find("opendocument.spreadsheet") !=
                              std::string::npos);
        if (!ods && !archive.has("_rels/.rels") && !archive.has("xl/workbook.xml"))
            throw ImportError("Le fichier " + label +
                              " est une archive, mais ni un classeur .xlsx ni un classeur .ods.");
        const auto read_sheet = [&](ImportedSheet& into, const SheetChoice& chosen) {
            // Set before reading, because the table throws its refusal for size while cells are
            // being added.
            into.table.name_for_messages("La feuille lue dans le fichier " + label);
            into.sheet_name = ods ? read_ods(archive, chosen, into.table, into.sheets)
                                  : read_xlsx(archive, chosen, into.table, into.sheets);
        };
        // An error here reaches the caller, whereas the search below skips any other sheet that
        // fails to read.
        read_sheet(sheet, choice);
        if (choice.name.empty() && choice.number == 0 && sheet.sheets.size() > 1)
            return bordereau_sheet(std::move(sheet), empty_sheet, read_sheet);
        return sheet;
    }
    if (!has_extension(path, {".csv", ".tsv", ".txt", ".tab"}))
        throw ImportError("Le fichier " + label +
                          " n'est pas un tableur reconnu : importez un fichier .xlsx, .ods, "
                          ".csv ou .tsv.");
    const SheetEntry only{path.stem().string(), false};
    // Delimited text counts as one visible sheet named after the file: for bpu.csv, the name
    // "bpu", number 1 or no choice passes, and number 2 is refused.
    if (!is_chosen(choice, only, 0))
        refuse_sheet_choice(label, choice, {only});
    sheet.table.name_for_messages("Le fichier " + label);
    read_delimited_text(view, has_extension(path, {".tsv", ".tab"}), sheet.table, label);
    sheet.sheet_name = path.stem().string();
    sheet.sheets = {only};
    return sheet;
}

} // namespace bordereau
