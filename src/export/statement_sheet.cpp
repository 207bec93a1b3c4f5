#include "export/statement_sheet.h"

#include "export/workbook_name.h"
#include "model/amount_words.h"
#include "model/price_row.h"
#include "progress/progress_table.h"
#include "progress/statement_recap.h"
#include "json/json_reader.h"

namespace bordereau {

namespace {

constexpr StatementColumn kNumber{"N\u00B0", 6, FieldAlign::Center, CellFormat::Text};
constexpr StatementColumn kDesignationColumn{"Désignation", 40, FieldAlign::Left, CellFormat::Text};
constexpr StatementColumn kUnit{"Unité", 8, FieldAlign::Center, CellFormat::Text};
constexpr StatementColumn kContract{"Qté marché", 12, FieldAlign::Right, CellFormat::Quantity};

constexpr StatementColumn kAttachementColumns[] = {
    kNumber,
    kDesignationColumn,
    kUnit,
    kContract,
    {"Cumul précédent", 13, FieldAlign::Right, CellFormat::Quantity},
    {"Période", 12, FieldAlign::Right, CellFormat::Quantity},
    {"Cumul", 12, FieldAlign::Right, CellFormat::Quantity},
    {"% réalisé", 10, FieldAlign::Right, CellFormat::Percent},
};

constexpr StatementColumn kDecompteColumns[] = {
    kNumber,
    kDesignationColumn,
    kUnit,
    kContract,
    {"Prix unitaire", 13, FieldAlign::Right, CellFormat::Money},
    {"Qté précédente", 12, FieldAlign::Right, CellFormat::Quantity},
    {"Qté période", 12, FieldAlign::Right, CellFormat::Quantity},
    {"Qté cumulée", 12, FieldAlign::Right, CellFormat::Quantity},
    {"Montant précédent", 16, FieldAlign::Right, CellFormat::Money},
    {"Montant période", 16, FieldAlign::Right, CellFormat::Money},
    {"Montant cumulé", 16, FieldAlign::Right, CellFormat::Money},
};

// The décompte's amount columns, from the first: previous, period, cumulative.
constexpr std::size_t kFirstAmount = 8;

StatementCell number(double value, bool percent = false) {
    return StatementCell{{}, value, percent};
}

StatementCell text(std::string value) {
    return StatementCell{std::move(value), std::nullopt, false};
}

double in_currency(std::int64_t centimes) {
    return static_cast<double>(centimes) / 100.0;
}

// The running sums of an open lot or chapter, for its subtotal line.
struct OpenSection {
    std::string title;
    std::int64_t amounts[3] = {0, 0, 0};
};

class SheetBuilder {
public:
    SheetBuilder(const Project& project, const ProgressTable& table, StatementDocument document,
                 std::size_t n, StatementSheet& sheet)
        : project_(project), table_(table), priced_(document == StatementDocument::Decompte), n_(n),
          sheet_(sheet) {}

    void build() {
        for (std::size_t row = 0; row < project_.rows.size(); ++row) {
            const RowKind kind = project_.rows.kind(row);
            if (kind == RowKind::Price) {
                add_row(row);
                continue;
            }
            close(chapter_, StatementLineKind::ChapterSubtotal);
            if (kind == RowKind::Lot)
                close(lot_, StatementLineKind::LotSubtotal);
            const std::string title = table_text(project_.rows[row], kDesignation);
            (kind == RowKind::Lot ? lot_ : chapter_) = OpenSection{title};
            StatementLine line{kind == RowKind::Lot ? StatementLineKind::Lot
                                                    : StatementLineKind::Chapter,
                               std::vector<StatementCell>(sheet_.columns.size())};
            line.cells[1] = text(title);
            sheet_.lines.push_back(std::move(line));
        }
        close(chapter_, StatementLineKind::ChapterSubtotal);
        close(lot_, StatementLineKind::LotSubtotal);
    }

private:
    void add_row(std::size_t row) {
        // Every member, the price number included, which the shown members leave out.
        const JsonValue fields = parse_json(project_.rows.text(row));
        const RowAmount& factors = project_.rows.factors(row);
        const bool percent = table_.billing(row) == Billing::Percentage;
        const double before = table_.cumulative(row, n_ - 1);
        const double now = table_.cumulative(row, n_);
        StatementLine line{StatementLineKind::Row, {}};
        line.cells.push_back(text(table_text(fields, kNumero)));
        line.cells.push_back(text(table_text(fields, kDesignation)));
        line.cells.push_back(text(table_text(fields, kUnite)));
        line.cells.push_back(number(factors.quantity));
        if (priced_)
            line.cells.push_back(number(factors.unit_price));
        line.cells.push_back(number(before, percent));
        line.cells.push_back(number(now - before, percent));
        line.cells.push_back(number(now, percent));
        line.over_run = !percent && now > factors.quantity;
        if (!priced_) {
            const double share =
                percent ? now : (factors.quantity > 0.0 ? now / factors.quantity : 0.0);
            line.cells.push_back(number(share, true));
        } else {
            const std::int64_t previous = table_.amount(row, n_ - 1);
            const std::int64_t cumulative = table_.amount(row, n_);
            const std::int64_t amounts[3] = {previous, cumulative - previous, cumulative};
            for (std::size_t k = 0; k < 3; ++k) {
                line.cells.push_back(number(in_currency(amounts[k])));
                for (std::optional<OpenSection>* section : {&lot_, &chapter_})
                    if (*section)
                        (*section)->amounts[k] += amounts[k];
            }
        }
        sheet_.lines.push_back(std::move(line));
    }

    // Ends an open section with its subtotal (the décompte's only: quantities of different
    // units do not add up).
    void close(std::optional<OpenSection>& section, StatementLineKind kind) {
        if (section && priced_) {
            StatementLine line{kind, std::vector<StatementCell>(sheet_.columns.size())};
            line.cells[1] = text("Sous-total " + section->title);
            for (std::size_t k = 0; k < 3; ++k)
                line.cells[kFirstAmount + k] = number(in_currency(section->amounts[k]));
            sheet_.lines.push_back(std::move(line));
        }
        section.reset();
    }

    const Project& project_;
    const ProgressTable& table_;
    bool priced_;
    std::size_t n_;
    StatementSheet& sheet_;
    std::optional<OpenSection> lot_;
    std::optional<OpenSection> chapter_;
};

} // namespace

std::optional<StatementDocument> statement_document_named(std::string_view word) {
    if (word == "attachement")
        return StatementDocument::Attachement;
    if (word == "decompte")
        return StatementDocument::Decompte;
    return std::nullopt;
}

std::string proposed_statement_name(StatementDocument document, std::size_t situation,
                                    std::string_view project_name, bool pdf) {
    const std::string prefix =
        std::string(document == StatementDocument::Attachement ? "attachement_" : "decompte_") +
        std::to_string(situation) + "_";
    return proposed_file_name(prefix, project_name, pdf ? ".pdf" : ".xlsx");
}

StatementSheet statement_sheet(const Project& project, StatementDocument document, std::size_t n) {
    const ProgressTable table(project);
    const StatementRecap recap = statement_recap(project, table, n);
    StatementSheet sheet;
    const bool priced = document == StatementDocument::Decompte;
    sheet.title = priced ? "DÉCOMPTE PROVISOIRE" : "ATTACHEMENT";
    sheet.subtitle = statement_title(recap);
    sheet.currency = project.currency;
    for (const HeaderField& field : kHeaderFields) {
        if (field.printed.empty() || (project.*field.text).empty())
            continue;
        std::string line(field.printed);
        line += ' ';
        line += project.*field.text;
        sheet.information.push_back(std::move(line));
    }
    if (priced)
        sheet.columns.assign(std::begin(kDecompteColumns), std::end(kDecompteColumns));
    else
        sheet.columns.assign(std::begin(kAttachementColumns), std::end(kAttachementColumns));
    SheetBuilder(project, table, document, n, sheet).build();
    if (priced) {
        sheet.recap = recap_lines(recap, project);
        sheet.words = "Arrêté le présent décompte à la somme de : " +
                      amount_in_words(recap.a_payer, project.currency) + ".";
    }
    return sheet;
}

} // namespace bordereau
