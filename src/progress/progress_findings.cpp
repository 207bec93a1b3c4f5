#include "progress/progress_findings.h"

#include "model/printed_number.h"
#include "progress/progress_error.h"
#include "progress/progress_table.h"

#include <charconv>
#include <optional>
#include <string>

namespace bordereau {

namespace {

std::string shown(double value) {
    return printed_quantity(value, Figures::French);
}

// "31/01/2027" as a number that orders dates (2027'01'31); nothing when it does not read.
std::optional<long> date_order(const std::string& date) {
    int day = 0;
    int month = 0;
    int year = 0;
    if (date.size() != 10 || date[2] != '/' || date[5] != '/')
        return std::nullopt;
    const char* text = date.data();
    const auto read = [text](std::size_t from, std::size_t length, int& number) {
        const auto [end, error] = std::from_chars(text + from, text + from + length, number);
        return error == std::errc() && end == text + from + length;
    };
    if (!read(0, 2, day) || !read(3, 2, month) || !read(6, 4, year) || day < 1 || day > 31 ||
        month < 1 || month > 12)
        return std::nullopt;
    return (static_cast<long>(year) * 100 + month) * 100 + day;
}

void check_dates(const Project& project, std::vector<Finding>& faults) {
    std::optional<long> previous;
    for (std::size_t k = 0; k < project.situations.size(); ++k) {
        const std::string& date = project.situations[k].date;
        if (date.empty())
            continue;
        std::string text = "Situation " + std::to_string(k + 1);
        const std::optional<long> order = date_order(date);
        if (!order) {
            text += " : la date « ";
            text += date;
            text += " » ne se lit pas comme JJ/MM/AAAA.";
            faults.push_back({kNoRow, std::move(text)});
            continue;
        }
        if (previous && *order < *previous) {
            text += " : sa date (";
            text += date;
            text += ") précède celle de la situation précédente.";
            faults.push_back({kNoRow, std::move(text)});
        }
        previous = order;
    }
}

void check_rows(const Project& project, const ProgressTable& table, ProgressFindings& findings) {
    for (std::size_t row = 0; row < table.rows(); ++row) {
        const Billing billing = table.billing(row);
        if (billing == Billing::None)
            continue;
        const std::string name = "Ligne " + std::to_string(row + 1);
        const double contract = project.rows.factors(row).quantity;
        // A fraction is refused above 1: only a quantity runs over.
        bool over = billing != Billing::Quantity;
        for (std::size_t n = 1; n <= table.statements(); ++n) {
            const double now = table.cumulative(row, n);
            const double before = table.cumulative(row, n - 1);
            if (n > 1 && now < before)
                findings.faults.push_back({row, name + " : le cumul baisse de " + shown(before) +
                                                    " à la situation " + std::to_string(n - 1) +
                                                    " à " + shown(now) + " à la situation " +
                                                    std::to_string(n) + "."});
            if (!over && now > contract) {
                over = true;
                findings.warnings.push_back({row, name + " : le cumul de la situation " +
                                                      std::to_string(n) + " (" + shown(now) +
                                                      ") dépasse la quantité du marché (" +
                                                      shown(contract) + ")."});
            }
        }
    }
}

} // namespace

ProgressFindings progress_findings(const Project& project) {
    ProgressFindings findings;
    check_dates(project, findings.faults);
    try {
        const ProgressTable table(project);
        check_rows(project, table, findings);
    } catch (const ProgressError& error) {
        findings.faults.push_back({kNoRow, error.what()});
    }
    return findings;
}

} // namespace bordereau
