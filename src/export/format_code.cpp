#include "export/sheet_text.h"
#include "export/styles.h"

// The currency format's code, apart from the styles that need libxlsxwriter: the checks of
// what a workbook can hold use it without loading the library.
namespace bordereau {

NumFmt _num_fmt(std::string_view currency) {
    if (currency.find('"') == std::string_view::npos) {
        return NumFmt{"#,##0.00 \"" + std::string(currency) + '"'};
    }
    std::string code = "#,##0.00 ";
    for (char c : currency) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            code += '\\';
        }
        code += c;
    }
    return NumFmt{std::move(code)};
}

std::string stored_format_code(const NumFmt& num_fmt) {
    // Readers decode _xHHHH_ in a format code as in a cell text: a currency spelling
    // _x0022_ would otherwise become a quote that ends the quoted currency early.
    return sheet_text(num_fmt.code);
}

} // namespace bordereau
