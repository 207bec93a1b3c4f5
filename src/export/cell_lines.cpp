#include "export/cell_lines.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace bordereau {

namespace {

constexpr char32_t kFirstMeasured = 0x20;

// Advance widths of Carlito Regular, metric-compatible with Calibri, in font units
// (2048 to the em), for U+0020 to U+017F: ASCII, Latin-1 and Latin Extended-A, which hold
// every French letter. U+007F to U+009F, which draw nothing, take the widest width.
constexpr std::array<std::uint16_t, 352> kAdvances = {
    463,  667,  821,  1020, 1038, 1464, 1397, 452,  621,  621,  1020, 1020, 511,  627,  517,  791,
    1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 1038, 548,  548,  1020, 1020, 1020, 949,
    1831, 1185, 1114, 1092, 1260, 1000, 941,  1292, 1276, 516,  653,  1064, 861,  1751, 1322, 1356,
    1058, 1378, 1112, 941,  998,  1314, 1162, 1822, 1063, 998,  959,  628,  791,  628,  1020, 1020,
    596,  981,  1076, 866,  1076, 1019, 625,  964,  1076, 470,  490,  931,  470,  1636, 1076, 1080,
    1076, 1076, 714,  801,  686,  1076, 925,  1464, 887,  927,  809,  644,  943,  644,  1020, 1831,
    1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831,
    1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831, 1831,
    1831, 667,  1020, 1038, 1020, 1038, 1020, 1020, 804,  1709, 824,  1049, 1020, 1831, 1038, 807,
    694,  1020, 688,  685,  598,  1126, 1200, 517,  629,  504,  865,  1049, 1303, 1375, 1383, 949,
    1185, 1185, 1185, 1185, 1185, 1185, 1563, 1092, 1000, 1000, 1000, 1000, 516,  516,  516,  516,
    1279, 1322, 1356, 1356, 1356, 1356, 1356, 1020, 1359, 1314, 1314, 1314, 1314, 998,  1058, 1080,
    981,  981,  981,  981,  981,  981,  1583, 866,  1019, 1019, 1019, 1019, 470,  470,  470,  470,
    1076, 1076, 1080, 1080, 1080, 1080, 1080, 1020, 1084, 1076, 1076, 1076, 1076, 927,  1076, 927,
    1185, 981,  1185, 981,  1185, 981,  1092, 866,  1092, 866,  1092, 866,  1092, 866,  1260, 1164,
    1279, 1130, 1000, 1019, 1000, 1019, 1000, 1019, 1000, 1019, 1000, 1019, 1292, 964,  1292, 964,
    1292, 964,  1292, 964,  1276, 1076, 1344, 1091, 516,  470,  516,  470,  516,  470,  516,  470,
    516,  470,  1170, 960,  653,  490,  1064, 931,  931,  861,  470,  861,  470,  866,  540,  1118,
    765,  880,  507,  1322, 1076, 1322, 1076, 1322, 1076, 1186, 1287, 1076, 1356, 1080, 1356, 1080,
    1356, 1080, 1775, 1740, 1112, 714,  1112, 714,  1112, 714,  941,  801,  941,  801,  941,  801,
    941,  801,  998,  686,  998,  708,  998,  700,  1314, 1076, 1314, 1076, 1314, 1076, 1314, 1076,
    1314, 1076, 1314, 1076, 1822, 1464, 998,  927,  998,  959,  809,  959,  809,  959,  809,  497,
};

constexpr double kUnitsPerEm = 2048;
// Texts that do not fit one line wrap, and their row grows by a line's height for each
// line: Calibri 10's line is 12.75 points in Excel and less in LibreOffice; the padding
// keeps what a one-line row of 20 points has beyond its line.
constexpr double kReferencePoints = 10;
constexpr double kLinePoints = 13;
constexpr double kRowPadding = 7;
// The tallest row a sheet can have.
constexpr double kMaxRowHeight = 409;
// Other characters: a whole em for punctuation and symbols (Carlito's widest, the em dash,
// is 1854 units), more for the ideographs and emoji that fall back to wider fonts.
constexpr double kOtherAdvance = 2048;
constexpr double kWideAdvance = 2560;
constexpr char32_t kFirstWide = 0x2E80;
// Renderers differ by a few per cent (hinting, LibreOffice's layout): widths are counted
// this much wider.
constexpr double kWidthMargin = 1.08;
// A column `w` wide is w × 7 + 5 pixels (7 per digit of the default font); the cell keeps
// a few pixels of margin on each side.
constexpr double kDigitPixels = 7;
constexpr double kPaddingPixels = 5;
constexpr double kCellMarginPixels = 8;

// The euro sign, common in a currency, is as wide as a digit.
constexpr char32_t kEuro = 0x20AC;
constexpr double kEuroAdvance = 1038;

double advance(char32_t c) {
    if (c >= kFirstMeasured && c - kFirstMeasured < kAdvances.size()) {
        return kAdvances[c - kFirstMeasured];
    }
    if (c == kEuro) {
        return kEuroAdvance;
    }
    return c >= kFirstWide ? kWideAdvance : kOtherAdvance;
}

// The next character of valid UTF-8 text, advancing `at`.
char32_t next_character(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) {
        return lead;
    }
    const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t c = lead & (0x3F >> extra);
    for (int i = 0; i < extra && at < text.size(); ++i) {
        c = (c << 6) | (static_cast<unsigned char>(text[at++]) & 0x3F);
    }
    return c;
}

// Greedy wrapping as the spreadsheets do it: a line breaks at a blank when the next word
// does not fit, and inside a word that is wider than a whole line.
class LineCounter {
public:
    explicit LineCounter(double line_units) : line_units_(line_units) {}

    void add(char32_t c) {
        if (c == ' ') {
            close_word();
            pending_blanks_ += advance(c);
            return;
        }
        const double width = advance(c) * kWidthMargin;
        if (word_ + width > line_units_) {
            // The word alone is wider than a line: it is cut here.
            close_word();
            if (x_ > 0) {
                new_line();
            }
        }
        word_ += width;
    }

    void break_line() {
        close_word();
        new_line();
        paragraph_start_ = true;
    }

    std::size_t finish() {
        close_word();
        return lines_;
    }

private:
    void close_word() {
        if (word_ == 0) {
            return;
        }
        // Blanks that open a paragraph show; those where a line wrapped do not.
        const double blanks = x_ > 0 || paragraph_start_ ? pending_blanks_ * kWidthMargin : 0;
        paragraph_start_ = false;
        if (x_ > 0 && x_ + blanks + word_ > line_units_) {
            new_line();
            x_ = word_;
        } else {
            x_ += blanks + word_;
        }
        word_ = 0;
        pending_blanks_ = 0;
    }

    void new_line() {
        ++lines_;
        x_ = 0;
        pending_blanks_ = 0;
    }

    double line_units_;
    double x_ = 0;
    double word_ = 0;
    double pending_blanks_ = 0;
    bool paragraph_start_ = true;
    std::size_t lines_ = 1;
};

} // namespace

std::size_t wrapped_line_count(std::string_view text, double column_width, double points) {
    constexpr double kPixelsPerPoint = 96.0 / 72.0;
    const double line_pixels = column_width * kDigitPixels + kPaddingPixels - kCellMarginPixels;
    LineCounter counter(line_pixels / (points * kPixelsPerPoint) * kUnitsPerEm);
    std::size_t at = 0;
    while (at < text.size()) {
        const char32_t c = next_character(text, at);
        if (c == '\n' || c == '\r') {
            // CR LF is one break.
            if (c == '\r' && at < text.size() && text[at] == '\n') {
                ++at;
            }
            counter.break_line();
        } else {
            counter.add(c);
        }
    }
    return counter.finish();
}

namespace {

double line_width(std::string_view text, double points, double margin) {
    constexpr double kPixelsPerPoint = 96.0 / 72.0;
    double units = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        units += advance(next_character(text, at)) * margin;
    }
    const double pixels = units / kUnitsPerEm * points * kPixelsPerPoint;
    return (pixels + kCellMarginPixels - kPaddingPixels) / kDigitPixels;
}

} // namespace

double one_line_width(std::string_view text, double points) {
    return line_width(text, points, kWidthMargin);
}

double tight_line_width(std::string_view text, double points) {
    return line_width(text, points, 1.0);
}

bool has_line_break(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

double wrapped_row_height(std::size_t lines, double single, double points) {
    return std::clamp(static_cast<double>(lines) * kLinePoints * points / kReferencePoints +
                          kRowPadding,
                      single, kMaxRowHeight);
}

} // namespace bordereau
