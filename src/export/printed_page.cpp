#include "export/printed_page.h"

#include "export/lxw_check.h"

#include <cstdint>

namespace bordereau {

namespace {

constexpr std::uint8_t kPaperA4 = 9;
constexpr const char* kPageFooter = "&CPage &P / &N";

} // namespace

void set_printed_page(lxw_worksheet* sheet) {
    worksheet_set_landscape(sheet);
    worksheet_set_paper(sheet, kPaperA4);
    check_lxw(worksheet_set_footer(sheet, kPageFooter), "Pied de page imprimé");
    // Height 0 lets the pages grow downwards, so that heading rows repeat on each one.
    worksheet_fit_to_pages(sheet, 1, 0);
}

void write_page_starts(lxw_worksheet* sheet, const std::vector<std::size_t>& starts,
                       lxw_row_t first) {
    if (starts.empty()) {
        return;
    }
    std::vector<lxw_row_t> breaks;
    for (std::size_t k = 0; k < starts.size() && k < LXW_BREAKS_MAX; ++k) {
        breaks.push_back(static_cast<lxw_row_t>(first + starts[k]));
    }
    breaks.push_back(0);
    check_lxw(worksheet_set_h_pagebreaks(sheet, breaks.data()), "Sauts de page");
}

} // namespace bordereau
