#include "export/document_limits.h"

#include "buildup/build_up_findings.h"
#include "export/document_format.h"
#include "export/export_error.h"
#include "export/lxw_check.h"
#include "export/sheet_text.h"
#include "export/styles.h"
#include "model/project_checks.h"

#include <xlsxwriter.h>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace bordereau {

namespace {

// The footer goes on the sheet row 13 + N, N the listed rows, which must exist.
constexpr std::size_t kMaxListedRows = LXW_ROW_MAX - 13;

// libxlsxwriter keeps a number format in a fixed field and would cut a longer one,
// leaving an unterminated quote.
constexpr std::size_t kMaxFormatBytes = LXW_FORMAT_FIELD_LEN - 1;

std::optional<std::string> currency_fault(std::string_view currency) {
    for (char c : currency) {
        const auto byte = static_cast<unsigned char>(c);
        // A number format lives in an XML attribute, where control characters cannot go.
        if (byte < 0x20 || byte == 0x7F) {
            return "le texte contient un caractère de contrôle";
        }
    }
    if (stored_format_code(_num_fmt(currency)).size() > kMaxFormatBytes) {
        return "le texte est trop long pour le format des montants";
    }
    return std::nullopt;
}

std::optional<std::string> listed_rows_fault(std::size_t listed, bool sections) {
    if (listed <= kMaxListedRows) {
        return std::nullopt;
    }
    return sections ? "une feuille de classeur tient au plus " + count_text(kMaxListedRows) +
                          " lignes de prix, titres et sous-totaux (il en faudrait " +
                          count_text(listed) + ")"
                    : "une feuille de classeur tient au plus " + count_text(kMaxListedRows) +
                          " lignes de prix";
}

constexpr DocumentLimits kWorkbookLimits{"le classeur", sheet_text_fault, sheet_digits_fault,
                                         currency_fault, listed_rows_fault};
constexpr DocumentLimits kPdfLimits{"le PDF"};

} // namespace

const DocumentLimits& workbook_limits() {
    return kWorkbookLimits;
}

const DocumentLimits& pdf_limits() {
    return kPdfLimits;
}

std::vector<Finding> export_findings(const Project& project) {
    constexpr DocumentKind kEveryKind[] = {DocumentKind::Bpde, DocumentKind::Bpu,
                                           DocumentKind::Dqe};
    return export_findings(project, kEveryKind, kWorkbookLimits);
}

std::vector<Finding> export_findings(const Project& project, std::span<const DocumentKind> kinds,
                                     const DocumentLimits& limits) {
    // Each reason once, with the kinds it refuses, in the order met.
    std::vector<std::pair<std::string, std::string>> refusals;
    for (const DocumentKind kind : kinds) {
        try {
            (void)prepare_bordereau(project, limits, kind);
        } catch (const ExportError& error) {
            auto same = refusals.begin();
            while (same != refusals.end() && same->second != error.what()) {
                ++same;
            }
            if (same == refusals.end()) {
                refusals.emplace_back(std::string(document_kind_word(kind)), error.what());
            } else {
                same->first += ", " + std::string(document_kind_word(kind));
            }
        }
    }
    std::vector<Finding> findings;
    findings.reserve(refusals.size());
    for (const auto& [kinds, reason] : refusals) {
        std::string text = "Export ";
        text.append(kinds).append(" : ").append(reason);
        findings.push_back({kNoRow, std::move(text)});
    }
    return findings;
}

std::vector<Finding> hand_in_findings(const Project& project) {
    std::vector<Finding> findings = project_findings(project);
    for (Finding& blank : header_findings(project)) {
        findings.push_back(std::move(blank));
    }
    for (Finding& built_up : build_up_findings(project)) {
        findings.push_back(std::move(built_up));
    }
    for (Finding& refused : export_findings(project)) {
        findings.push_back(std::move(refused));
    }
    return findings;
}

} // namespace bordereau
