#include "export/styles.h"

#include "export/export_error.h"
#include "export/sheet_text.h"

#include <xlsxwriter.h>

namespace bordereau {

namespace {

// libxlsxwriter reads 0 as "no colour", so black has its own value there.
lxw_color_t lxw_color(Rgb color) {
    return color == C_BLACK ? static_cast<lxw_color_t>(LXW_COLOR_BLACK) : color;
}

uint8_t lxw_horizontal(HAlign horizontal) {
    switch (horizontal) {
    case HAlign::Left:
        return LXW_ALIGN_LEFT;
    case HAlign::Center:
        return LXW_ALIGN_CENTER;
    case HAlign::Right:
        return LXW_ALIGN_RIGHT;
    }
    return LXW_ALIGN_NONE;
}

} // namespace

Fill _fill(Rgb color) {
    return Fill{color};
}

Font _font(bool bold, double size, Rgb color, bool italic) {
    return Font{bold, size, color, italic};
}

Border _border() {
    return Border{};
}

Align _align(HAlign horizontal, VAlign vertical, bool wrap) {
    return Align{horizontal, vertical, wrap};
}

lxw_format* FormatCache::get(const CellStyle& style) {
    auto found = formats_.find(style);
    if (found != formats_.end()) {
        return found->second;
    }
    lxw_format* format = workbook_add_format(workbook_);
    if (format == nullptr) {
        throw ExportError("Mémoire insuffisante pour créer les styles du classeur.");
    }
    format_set_font_name(format, std::string(kFontFamily).c_str());
    format_set_font_size(format, style.font.size);
    format_set_font_color(format, lxw_color(style.font.color));
    if (style.font.bold) {
        format_set_bold(format);
    }
    if (style.font.italic) {
        format_set_italic(format);
    }
    if (style.fill) {
        format_set_pattern(format, LXW_PATTERN_SOLID);
        format_set_fg_color(format, lxw_color(style.fill->color));
    }
    if (style.border) {
        format_set_border(format, LXW_BORDER_THIN);
        format_set_border_color(format, lxw_color(C_BORDER));
    }
    format_set_align(format, lxw_horizontal(style.align.horizontal));
    format_set_align(format, LXW_ALIGN_VERTICAL_CENTER);
    if (style.align.wrap) {
        format_set_text_wrap(format);
    }
    if (style.num_fmt) {
        format_set_num_format(format, stored_format_code(*style.num_fmt).c_str());
    }
    formats_.emplace(style, format);
    return format;
}

} // namespace bordereau
