#pragma once

#include "export/bordereau_look.h"

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct lxw_workbook;
struct lxw_format;

namespace bordereau {

inline constexpr std::string_view kPlainNumberFormat = "#,##0.00";

/// A solid pattern fill; the colour is the pattern's foreground.
struct Fill {
    Rgb color;
    auto operator<=>(const Fill&) const = default;
};

/// A thin line of colour C_BORDER on all four sides.
struct Border {
    auto operator<=>(const Border&) const = default;
};

enum class HAlign { Left, Center, Right };
enum class VAlign { Center };

/// Horizontal and vertical alignment, and whether the text wraps onto several lines.
struct Align {
    HAlign horizontal;
    VAlign vertical;
    bool wrap = false;
    auto operator<=>(const Align&) const = default;
};

/// A number format code.
struct NumFmt {
    std::string code;
    auto operator<=>(const NumFmt&) const = default;
};

Fill _fill(Rgb color);
Font _font(bool bold = false, double size = 11, Rgb color = C_BLACK, bool italic = false);
Border _border();
Align _align(HAlign horizontal, VAlign vertical, bool wrap = false);

/// "#,##0.00 " then the currency between double quotes. A currency holding a double quote
/// is written instead one character at a time, each after a backslash (\"\D\H\"), the
/// format's other spelling of literal text, which even readers that pair quotes naively
/// read right.
NumFmt _num_fmt(std::string_view currency);

/// The code as the file stores it, so that readers show `num_fmt.code` itself.
std::string stored_format_code(const NumFmt& num_fmt);

/// Everything a cell's format holds; absent parts stay at the workbook's defaults.
struct CellStyle {
    Font font;
    std::optional<Fill> fill;
    std::optional<Border> border;
    Align align;
    std::optional<NumFmt> num_fmt;
    auto operator<=>(const CellStyle&) const = default;
};

/// One libxlsxwriter format per distinct style of a workbook; the workbook owns them.
class FormatCache {
public:
    explicit FormatCache(lxw_workbook* workbook) : workbook_(workbook) {}

    /// The workbook's format for `style`, created on first use. Throws ExportError.
    lxw_format* get(const CellStyle& style);

private:
    lxw_workbook* workbook_;
    std::map<CellStyle, lxw_format*> formats_;
};

} // namespace bordereau
