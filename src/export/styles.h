#pragma once

#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

struct lxw_workbook;
struct lxw_format;

namespace bordereau {

/// A colour as 0xRRGGBB.
using Rgb = std::uint32_t;

inline constexpr Rgb C_HEADER_BG = 0x4F46E5;
inline constexpr Rgb C_HEADER_FG = 0xFFFFFF;
inline constexpr Rgb C_SUBHDR_BG = 0xE0E7FF;
inline constexpr Rgb C_SUBHDR_FG = 0x1E1B4B;
inline constexpr Rgb C_ROW_ODD = 0xF5F5FF;
inline constexpr Rgb C_ROW_EVEN = 0xFFFFFF;
inline constexpr Rgb C_TOTAL_BG = 0x1E1B4B;
inline constexpr Rgb C_TOTAL_FG = 0xFFFFFF;
inline constexpr Rgb C_TVA_BG = 0xE0E7FF;
inline constexpr Rgb C_TVA_FG = 0x1E1B4B;
inline constexpr Rgb C_TTC_BG = 0x4F46E5;
inline constexpr Rgb C_TTC_FG = 0xFFFFFF;
inline constexpr Rgb C_BORDER = 0xC7D2FE;
inline constexpr Rgb C_BLACK = 0x000000;
inline constexpr Rgb C_FOOTER_FG = 0x888888;

inline constexpr std::string_view kFontFamily = "Calibri";
inline constexpr std::string_view kPlainNumberFormat = "#,##0.00";

/// A solid pattern fill; the colour is the pattern's foreground.
struct Fill {
    Rgb color;
    auto operator<=>(const Fill&) const = default;
};

/// A font of the family kFontFamily.
struct Font {
    bool bold;
    double size;
    Rgb color;
    bool italic;
    auto operator<=>(const Font&) const = default;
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
