#include "model/project_file.h"
#include "json/system_text.h"

#include "model/atomic_file.h"
#include "model/number.h"
#include "model/price_row.h"
#include "model/statement_members.h"
#include "model/totals.h"
#include "json/compact_json.h"
#include "json/errors.h"
#include "json/json_reader.h"
#include "json/json_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <system_error>

namespace bordereau {

namespace {

constexpr std::string_view kRows = "rows";

bool option_flag(std::string_view key, const JsonValue& value) {
    if (value.kind() != JsonValue::Kind::Bool)
        throw ProjectError("Le membre « " + std::string(key) + " » doit valoir true ou false.");
    return value.as_bool();
}

// Rows and what they nest arrive as compact text below the top level; these members are small.
JsonValue nested_value(const JsonValue& value) {
    return value.kind() == JsonValue::Kind::Raw ? parse_json(value.as_raw().text) : value;
}

// A number member's value when it is finite; a text, even one spelling a number, is not.
std::optional<double> finite_number(const JsonValue* value) {
    if (value == nullptr ||
        (value->kind() != JsonValue::Kind::Whole && value->kind() != JsonValue::Kind::Double))
        return std::nullopt;
    try {
        const double number = read_number(*value);
        if (std::isfinite(number))
            return number;
    } catch (const NumberError&) {
    }
    return std::nullopt;
}

std::vector<std::uint32_t> ignored_rows(const JsonValue& value) {
    const std::string refusal = "Le membre « source." + std::string(kIgnoredRowsKey) +
                                " » doit être une liste de numéros de ligne (entiers à partir "
                                "de 1).";
    if (!value.is_array())
        throw ProjectError(refusal);
    std::vector<std::uint32_t> rows;
    const JsonValue list = nested_value(value);
    for (const JsonValue& row : list.as_array()) {
        const std::optional<double> number = finite_number(&row);
        if (row.kind() != JsonValue::Kind::Whole || !number || *number < 1 ||
            *number > std::numeric_limits<std::uint32_t>::max())
            throw ProjectError(refusal);
        rows.push_back(static_cast<std::uint32_t>(*number));
    }
    return rows;
}

ProjectSource project_source(const JsonValue& value) {
    if (!value.is_object())
        throw ProjectError("Le membre « source » doit être un objet (fichier, feuille, "
                           "empreinte).");
    // Its compact text holds the numbers as the file spelled them: the members this program
    // does not know are copied from it, so that they are saved as they were read.
    const std::string compact =
        value.kind() == JsonValue::Kind::Raw ? value.as_raw().text : to_json(value, "");
    ProjectSource source;
    std::string others;
    for (const CompactMember& member : compact_members(compact)) {
        const SourceField* field = nullptr;
        for (const SourceField& known : kSourceFields)
            if (member.key == known.key)
                field = &known;
        if (field != nullptr) {
            const JsonValue text = decode_compact_value(member.value);
            if (!text.is_text())
                throw ProjectError("Le membre « source." + std::string(field->key) +
                                   " » doit être un texte.");
            source.*field->text = text.as_text();
        } else if (member.key == kIgnoredRowsKey) {
            source.lignes_ignorees = ignored_rows(decode_compact_value(member.value));
        } else {
            others += others.empty() ? "{" : ", ";
            append_json_string(others, member.key);
            others += ": ";
            others += member.value;
        }
    }
    if (!others.empty())
        source.other_members = others + "}";
    return source;
}

std::vector<Adjustment> project_adjustments(const JsonValue& value) {
    const std::string member = "Le membre « " + std::string(kAdjustmentsKey) + " »";
    if (!value.is_array())
        throw ProjectError(member + " doit être une liste d'ajustements ({\"libelle\": texte, "
                                    "\"taux\": nombre}).");
    std::vector<Adjustment> adjustments;
    const JsonValue list = nested_value(value);
    for (const JsonValue& element : list.as_array()) {
        const std::string where =
            member + ", ajustement " + std::to_string(adjustments.size() + 1) + " : ";
        if (!element.is_object())
            throw ProjectError(where + "objet attendu ({\"libelle\": texte, \"taux\": nombre}).");
        const JsonValue object = nested_value(element);
        const JsonValue* label = object.find(kAdjustmentLabelKey);
        if (label == nullptr || !label->is_text())
            throw ProjectError(where + "« libelle » doit être un texte.");
        const std::optional<double> taux = finite_number(object.find(kAdjustmentRateKey));
        if (!taux)
            throw ProjectError(where + "« taux » doit être un nombre fini (0.015 pour 1,5 %).");
        Adjustment adjustment{label->as_text(), *taux};
        if (const JsonValue* base = object.find(kAdjustmentBaseKey)) {
            if (!base->is_text() || (base->as_text() != kAdjustmentOnTotalHt &&
                                     base->as_text() != kAdjustmentOnRunningTotal))
                throw ProjectError(where + "« base » doit être « total_ht » (le total HT seul) "
                                           "ou « cumul » (le total HT et les ajustements "
                                           "précédents).");
            adjustment.base = base->as_text() == kAdjustmentOnTotalHt ? AdjustmentBase::TotalHt
                                                                      : AdjustmentBase::Running;
        }
        if (const JsonValue* rounding = object.find(kAdjustmentRoundingKey)) {
            if (rounding->kind() != JsonValue::Kind::Bool)
                throw ProjectError(where + "« arrondi » doit être true ou false.");
            adjustment.arrondi = rounding->as_bool();
        }
        adjustments.push_back(std::move(adjustment));
    }
    return adjustments;
}

// Refuses both forms at once, negative parts, and overheads with profit that leave nothing of
// the selling price: K would be infinite or negative.
SellingCoefficient selling_coefficient(const JsonValue& value) {
    const std::string member = "Le membre « " + std::string(kSellingCoefficientKey) + " »";
    const std::string forms = " ({\"frais_chantier\": 0.08, \"frais_generaux\": 0.12, "
                              "\"benefice_aleas\": 0.08} ou {\"k\": 1.35})";
    if (!value.is_object())
        throw ProjectError(member + " doit être un objet" + forms + ".");
    SellingCoefficient coefficient;
    bool has_parts = false;
    const JsonValue object = nested_value(value);
    for (const JsonMember& part : object.as_object()) {
        const std::string where = member + ", « " + part.key + " » : ";
        const std::optional<double> number = finite_number(&part.value);
        double* rate = nullptr;
        for (const CoefficientPart& known : kCoefficientParts)
            if (part.key == known.key)
                rate = &(coefficient.*known.rate);
        if (rate == nullptr && part.key != kCoefficientKKey)
            throw ProjectError(
                std::string(where).append("membre inconnu").append(forms).append("."));
        if (!number)
            throw ProjectError(where + "nombre fini attendu.");
        if (rate == nullptr) {
            if (*number <= 0)
                throw ProjectError(where + "le coefficient doit être positif.");
            coefficient.k = *number;
        } else {
            if (*number < 0)
                throw ProjectError(where + "le taux ne peut pas être négatif.");
            *rate = *number;
            has_parts = true;
        }
    }
    if (coefficient.k && has_parts)
        throw ProjectError(member + " donne à la fois « k » et ses composantes : l'un ou "
                                    "l'autre.");
    if (!coefficient.k && !has_parts)
        throw ProjectError(member + " ne donne ni « k » ni ses composantes" + forms + ".");
    if (has_parts && coefficient.frais_generaux + coefficient.benefice_aleas >= 1)
        throw ProjectError(member + " : frais_generaux + benefice_aleas doit rester sous 1 "
                                    "(100 % du prix de vente).");
    return coefficient;
}

std::string header_text(std::string_view key, const JsonValue& value) {
    if (value.is_array() || value.is_object())
        throw ProjectError("Le membre « " + std::string(key) +
                           " » doit être un texte, pas un tableau ni un objet.");
    return value_text(value);
}

constexpr std::size_t kPiece = std::size_t{64} * 1024;

// The nesting level of a row's first line in the file.
constexpr int kRowDepth = 2;

// What comes before a row inside "rows": a comma after the one before, then its line.
void append_row_start(std::string& out, std::size_t index, std::string_view newline) {
    if (index > 0)
        out += ',';
    out += newline;
    out += "    ";
}

// A row as the file writes it inside "rows", with the separator before it.
void append_row(std::string& out, std::string_view compact_row, std::size_t index,
                std::string_view newline) {
    append_row_start(out, index, newline);
    append_compact_json(out, compact_row, newline, kRowDepth);
}

// The same, for a row read already indented.
void append_indented_row(std::string& out, std::string_view row, std::size_t index,
                         std::string_view newline) {
    append_row_start(out, index, newline);
    out += row;
}

// Runs `read`, giving its failures the file's name.
template <typename Read> auto naming_file(const std::filesystem::path& path, Read read) {
    try {
        return read();
    } catch (const FileError&) {
        throw; // names its file already
    } catch (const ProjectError& error) {
        throw FileError(path, "Le fichier " + quoted_path(path) + " est refusé. " + error.what());
    }
}

// Checks and totals the rows of a file as they are read, and keeps them when asked to.
// Only the last "rows" member of the file counts, as for a repeated key everywhere.
class RowChecker {
public:
    explicit RowChecker(std::string_view rows_newline, RowList* keep = nullptr)
        : newline_(rows_newline), keep_(keep) {}

    /// Room for the rows of a file of `file_size` bytes, which they hardly exceed.
    void expect_file_size(std::uintmax_t file_size) {
        if (!newline_.empty()) {
            spill_from_ =
                std::max<std::size_t>(2 * static_cast<std::size_t>(file_size), kSpillFromMin);
            text_.reserve(spill_from_ + kPiece);
        }
        // A row takes at least three bytes ("{},"); the room is only touched as rows come,
        // so rows never pay for the list regrowing.
        if (keep_)
            keep_->reserve(std::min<std::uintmax_t>(file_size / 3 + 1, kRowsReservedMax));
    }

    /// How the parse hands this checker its rows: their text only when it is kept.
    RowReading reading() {
        RowReading rows;
        rows.array = kRows;
        rows.fields = shown_row_members();
        rows.text = keep_ != nullptr || !newline_.empty();
        // Kept rows stay compact; rows only written come indented, cut as they were read.
        if (keep_ == nullptr) {
            rows.newline = newline_;
            rows.depth = kRowDepth;
        }
        rows.visit = [this](std::string_view row, const JsonValue& fields, std::size_t member) {
            start(member);
            const std::size_t index = rows_++;
            if (error_)
                return;
            try {
                validate_row(fields, index);
                const RowAmount amount = row_amount(fields);
                total_ht_ += amount;
                // The options may come after the rows: both sums are kept.
                total_ht_centimes_ += counted_amount(amount, true);
                if (is_unpriced(row_kind(fields), amount) && unpriced_count_++ < kUnpricedNamedMax)
                    unpriced_first_.push_back(index);
                if (keep_)
                    keep_->push_back_text(row, amount, row_kind(fields));
                if (!newline_.empty()) {
                    if (keep_ == nullptr)
                        append_indented_row(text_, row, index, newline_);
                    else
                        append_row(text_, row, index, newline_);
                    if (text_.size() >= spill_from_)
                        spill();
                }
            } catch (const ProjectError& error) {
                error_ = error.what();
            }
        };
        return rows;
    }

    /// The check of a file whose parse is over, with `rows_members` "rows" members.
    ProjectCheck finish(Project header, std::size_t rows_members) {
        start(rows_members); // the rows that count may have held no element
        if (error_)
            throw ProjectError(*error_);
        return ProjectCheck{std::move(header),
                            rows_,
                            total_ht_,
                            total_ht_centimes_,
                            unpriced_count_,
                            std::move(unpriced_first_),
                            std::move(text_),
                            std::move(spill_),
                            std::string(newline_)};
    }

private:
    void start(std::size_t member) {
        if (member == member_)
            return;
        member_ = member;
        rows_ = 0;
        total_ht_ = 0.0;
        total_ht_centimes_ = 0.0;
        unpriced_count_ = 0;
        unpriced_first_.clear();
        text_.clear(); // keeps the room reserved
        spill_.reset();
        if (keep_)
            keep_->clear();
        error_.reset();
    }

    // Rows written with deep nesting can take far more room than the file (each level
    // indents its lines further): past this share of memory their text goes to a file.
    void spill() {
        if (!spill_) {
            spill_.reset(std::tmpfile(), std::fclose);
            if (!spill_)
                throw ProjectError("Impossible de créer un fichier temporaire pour les lignes : " +
                                   french_reason(errno) + ".");
        }
        if (std::fwrite(text_.data(), 1, text_.size(), spill_.get()) != text_.size())
            throw ProjectError("Impossible d'écrire le fichier temporaire des lignes : " +
                               french_reason(errno) + ".");
        text_.clear();
    }

    static constexpr std::uintmax_t kRowsReservedMax = std::uintmax_t{1} << 24;
    static constexpr std::size_t kSpillFromMin = std::size_t{16} << 20;

    std::string_view newline_;
    RowList* keep_;
    std::string text_;
    std::size_t spill_from_ = static_cast<std::size_t>(-1);
    std::shared_ptr<std::FILE> spill_;
    std::size_t member_ = 0;
    std::size_t rows_ = 0;
    double total_ht_ = 0.0;
    double total_ht_centimes_ = 0.0;
    std::size_t unpriced_count_ = 0;
    std::vector<std::size_t> unpriced_first_;
    std::optional<std::string> error_;
};

// The "source" member: where the project was imported from.
void append_source(std::string& out, const ProjectSource& source, std::string_view newline) {
    append_member_start(out, kSourceKey, newline, 1);
    out += '{';
    const char* separator = "";
    for (const SourceField& field : kSourceFields) {
        out += separator;
        append_member_start(out, field.key, newline, 2);
        append_json_string(out, source.*field.text);
        separator = ",";
    }
    if (!source.lignes_ignorees.empty()) {
        out += ',';
        append_member_start(out, kIgnoredRowsKey, newline, 2);
        out += '[';
        separator = "";
        for (const std::uint32_t row : source.lignes_ignorees) {
            out += separator;
            out += newline;
            out += "      ";
            out += std::to_string(row);
            separator = ",";
        }
        out += newline;
        out += "    ]";
    }
    for (const CompactMember& member : compact_members(source.other_members)) {
        out += ',';
        append_member_start(out, member.key, newline, 2);
        append_compact_json(out, member.value, newline, 2);
    }
    out += newline;
    out += "  },";
}

void append_adjustments(std::string& out, const std::vector<Adjustment>& adjustments,
                        std::string_view newline) {
    append_member_start(out, kAdjustmentsKey, newline, 1);
    out += '[';
    const char* separator = "";
    for (const Adjustment& adjustment : adjustments) {
        out += separator;
        out += newline;
        out += "    {";
        append_member_start(out, kAdjustmentLabelKey, newline, 3);
        append_json_string(out, adjustment.libelle);
        out += ',';
        append_member_start(out, kAdjustmentRateKey, newline, 3);
        append_json_double(out, adjustment.taux);
        if (adjustment.base == AdjustmentBase::TotalHt) {
            out += ',';
            append_member_start(out, kAdjustmentBaseKey, newline, 3);
            append_json_string(out, kAdjustmentOnTotalHt);
        }
        if (adjustment.arrondi) {
            out += ',';
            append_member_start(out, kAdjustmentRoundingKey, newline, 3);
            out += *adjustment.arrondi ? "true" : "false";
        }
        out += newline;
        out += "    }";
        separator = ",";
    }
    out += newline;
    out += "  ],";
}

void append_selling_coefficient(std::string& out, const SellingCoefficient& coefficient,
                                std::string_view newline) {
    append_member_start(out, kSellingCoefficientKey, newline, 1);
    out += '{';
    if (coefficient.k) {
        append_member_start(out, kCoefficientKKey, newline, 2);
        append_json_double(out, *coefficient.k);
    } else {
        const char* separator = "";
        for (const CoefficientPart& part : kCoefficientParts) {
            out += separator;
            append_member_start(out, part.key, newline, 2);
            append_json_double(out, coefficient.*part.rate);
            separator = ",";
        }
    }
    out += newline;
    out += "  },";
}

// Writes the file with the header's texts, handing `write_rows` the piece being built to
// append the rows to (each preceded by its separator, see append_row).
void write_framed(const Project& header, std::string_view newline, bool has_rows,
                  const TextSink& sink, const std::function<void(std::string&)>& write_rows) {
    std::string out;
    out.reserve(kPiece + 4096);
    out += '{';
    for (const HeaderField& field : kHeaderFields) {
        if (field.tender && (header.*field.text).empty())
            continue;
        out += newline;
        out += "  ";
        append_json_string(out, field.key);
        out += ": ";
        append_json_string(out, header.*field.text);
        out += ',';
    }
    for (const OptionField& option : kOptionFields) {
        if (header.options.*option.flag) {
            out += newline;
            out += "  ";
            append_json_string(out, option.key);
            out += ": true,";
        }
    }
    if (header.imposed) {
        out += newline;
        out += "  ";
        append_json_string(out, kImposedKey);
        out += ": true,";
    }
    if (header.source)
        append_source(out, *header.source, newline);
    if (!header.ajustements.empty())
        append_adjustments(out, header.ajustements, newline);
    if (header.coefficient_vente)
        append_selling_coefficient(out, *header.coefficient_vente, newline);
    if (header.marche)
        append_contract_terms(out, *header.marche, newline);
    if (!header.situations.empty())
        append_situations(out, header.situations, newline);
    out += newline;
    out += "  \"rows\": ";
    if (!has_rows) {
        out += "[]";
    } else {
        out += '[';
        write_rows(out);
        out += newline;
        out += "  ]";
    }
    out += newline;
    out += '}';
    sink(out);
}

// The header of a parsed file, its rows having gone to a RowChecker.
Project project_header(const JsonValue& document) {
    if (!document.is_object())
        throw ProjectError("Le fichier ne contient pas un objet JSON à son premier niveau.");

    Project project; // holds the file defaults
    const JsonValue* rows = nullptr;
    for (const JsonMember& member : document.as_object()) {
        if (member.key == kRows) {
            rows = &member.value;
            continue;
        }
        for (const HeaderField& field : kHeaderFields)
            if (member.key == field.key)
                project.*field.text = header_text(field.key, member.value);
        for (const OptionField& option : kOptionFields)
            if (member.key == option.key)
                project.options.*option.flag = option_flag(option.key, member.value);
        if (member.key == kImposedKey)
            project.imposed = option_flag(kImposedKey, member.value);
        if (member.key == kSourceKey)
            project.source = project_source(member.value);
        if (member.key == kAdjustmentsKey)
            project.ajustements = project_adjustments(member.value);
        if (member.key == kSellingCoefficientKey)
            project.coefficient_vente = selling_coefficient(member.value);
        if (member.key == kContractTermsKey)
            project.marche = read_contract_terms(member.value);
        if (member.key == kSituationsKey)
            project.situations = read_situations(member.value);
    }
    if (rows && !rows->is_array())
        throw ProjectError("Le membre « rows » doit être une liste de lignes.");
    return project;
}

// A project from a parse that hands its rows to a RowReading (see parse_json).
template <typename Parse> Project project_read_by(Parse parse, std::uintmax_t expected_size) {
    RowList rows;
    RowChecker checker({}, &rows);
    checker.expect_file_size(expected_size);
    std::size_t rows_members = 0;
    const JsonValue document = parse(checker.reading(), rows_members);
    Project project = project_header(document);
    checker.finish(Project{}, rows_members);
    project.rows = std::move(rows);
    return project;
}

} // namespace

Totals ProjectCheck::totals() const {
    const bool centimes = header.options.arrondi_centime;
    return totals_from_ht(centimes ? total_ht_centimes : total_ht, tva_rate(header.tva), centimes,
                          header.ajustements);
}

Project parse_project(std::string_view text) {
    return project_read_by([&](const RowReading& reading,
                               std::size_t& members) { return parse_json(text, reading, members); },
                           text.size());
}

Project read_project(const std::filesystem::path& path) {
    return naming_file(path, [&] {
        std::error_code unknown_size;
        const std::uintmax_t size = std::filesystem::file_size(path, unknown_size);
        return project_read_by(
            [&](const RowReading& reading, std::size_t& members) {
                return read_json_file(path, reading, members);
            },
            unknown_size ? 0 : size);
    });
}

ProjectCheck check_project_text(std::string_view text, std::string_view rows_newline) {
    RowChecker checker(rows_newline);
    std::size_t rows_members = 0;
    const JsonValue document = parse_json(text, checker.reading(), rows_members);
    return checker.finish(project_header(document), rows_members);
}

ProjectCheck check_project(const std::filesystem::path& path, std::string_view rows_newline) {
    return naming_file(path, [&] {
        RowChecker checker(rows_newline);
        std::error_code unknown_size;
        const std::uintmax_t size = std::filesystem::file_size(path, unknown_size);
        if (!unknown_size)
            checker.expect_file_size(size);
        std::size_t rows_members = 0;
        const JsonValue document = read_json_file(path, checker.reading(), rows_members);
        return checker.finish(project_header(document), rows_members);
    });
}

void write_project_json(const Project& project, std::string_view newline, const TextSink& sink) {
    write_framed(project, newline, !project.rows.empty(), sink, [&](std::string& out) {
        for (std::size_t i = 0; i < project.rows.size(); ++i) {
            append_row(out, project.rows.text(i), i, newline);
            if (out.size() >= kPiece) {
                sink(out);
                out.clear();
            }
        }
    });
}

void write_project_json(const ProjectCheck& check, const TextSink& sink) {
    write_framed(check.header, check.rows_newline, check.row_count > 0, sink,
                 [&](std::string& out) {
                     sink(out);
                     out.clear();
                     if (check.rows_spill) {
                         std::FILE* spill = check.rows_spill.get();
                         std::rewind(spill);
                         out.resize(kPiece);
                         std::size_t got = 0;
                         while ((got = std::fread(out.data(), 1, kPiece, spill)) > 0)
                             sink(std::string_view(out).substr(0, got));
                         if (std::ferror(spill))
                             throw ProjectError("Relecture du fichier temporaire des lignes "
                                                "impossible : " +
                                                french_reason(errno) + ".");
                         out.clear();
                     }
                     sink(check.rows_text);
                 });
}

std::string project_json(const Project& project, std::string_view newline) {
    std::string text;
    write_project_json(project, newline, [&text](std::string_view piece) { text += piece; });
    return text;
}

std::string project_json(const Project& project) {
    return project_json(project, kNativeNewline);
}

void save_project(const std::filesystem::path& path, const Project& project) {
    write_file_atomically(path, [&project](const TextSink& sink) {
        write_project_json(project, kNativeNewline, sink);
    });
}

} // namespace bordereau
