#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The cell formats (cellXfs) of an .xlsx's styles part, so that a number written over a date
/// gets a copy of its cell's format that shows numbers: its font, fill, border and alignment
/// kept, its number format General.
class XlsxNumberStyles {
public:
    /// Reads the styles part `xml` (named `part`); empty when the workbook has none. Throws
    /// FillError when it is cut short.
    XlsxNumberStyles(std::string_view xml, std::string part);

    /// The index of the copy of format `style` (a cell's `s`) that shows numbers, made the first
    /// time it is asked for; `style` itself when the part has no such format.
    std::string number_style(std::string_view style);

    /// The styles part with the copies added after its formats and counted; nothing when no
    /// copy was made.
    std::optional<std::string> rewritten() const;

private:
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    std::string_view xml_;
    std::string part_;
    std::vector<Span> formats_;                 // each <xf> of cellXfs
    Span list_start_;                           // the <cellXfs> tag
    std::size_t list_end_ = 0;                  // where </cellXfs> begins
    std::map<std::size_t, std::size_t> copies_; // format -> its copy's index
    std::string added_;
};

} // namespace bordereau
