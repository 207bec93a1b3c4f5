#include "cli/commands.h"

#include "cli/terminal_text.h"
#include "model/amount_words.h"
#include "model/printed_number.h"
#include "model/project_file.h"
#include "progress/recap_lines.h"
#include "progress/statement_recap.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace bordereau::cli {

namespace {

// The statement's number as typed: digits only, from 1.
std::optional<std::size_t> statement_number(std::string_view text) {
    std::size_t number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || number == 0)
        return std::nullopt;
    return number;
}

// The characters a terminal shows for `text`: its UTF-8 lead bytes.
std::size_t shown_width(std::string_view text) {
    std::size_t width = 0;
    for (const char byte : text)
        width += (static_cast<unsigned char>(byte) & 0xC0) != 0x80 ? 1 : 0;
    return width;
}

std::vector<std::string> recap_text(const StatementRecap& recap, const Project& project) {
    const std::vector<RecapLine> lines = recap_lines(recap, project);
    std::size_t width = 0;
    for (const RecapLine& line : lines)
        width = std::max(width, shown_width(terminal_text(line.label)));
    std::vector<std::string> text{statement_title(recap)};
    for (const RecapLine& line : lines) {
        std::string shown = terminal_text(line.label);
        shown.append(width - shown_width(shown), ' ');
        shown += " :  " + printed_amount(line.amount, Figures::English) + ' ' + project.currency;
        text.push_back(std::move(shown));
    }
    text.push_back("Soit : " + amount_in_words(recap.a_payer, project.currency) + ".");
    return text;
}

} // namespace

int run_situation(Arguments args) {
    std::optional<std::size_t> number;
    bool json = false;
    std::vector<std::string_view> files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--situation" && i + 1 < args.size() && !number) {
            number = statement_number(args[++i]);
            if (!number)
                return usage_error();
        } else if (args[i] == "--json" && !json) {
            json = true;
        } else if (!looks_like_option(args[i])) {
            files.push_back(args[i]);
        } else {
            return usage_error();
        }
    }
    if (files.size() != 1 || !number)
        return usage_error();
    const Project project = read_project(std::string(files[0]));
    const ProgressTable table(project);
    const StatementRecap recap = statement_recap(project, table, *number);
    bool written = true;
    if (json)
        written = print_line(stdout, recap_json(recap));
    else
        for (const std::string& line : recap_text(recap, project))
            written = written && print_line(stdout, line);
    if (written && std::fflush(stdout) == 0)
        return 0;
    std::fputs("Impossible d'écrire la situation sur la sortie standard.\n", stderr);
    return 1;
}

} // namespace bordereau::cli
