/*
 * Gives a cell format a twin that differs only in its number format, and splices the twins into
 * the styles text. The constructor notes where the xf elements of cellXfs lie, number_style builds
 * a copy in added_ and hands out its future index, and rewritten puts the copies before the list's
 * end tag. The spans index into xml_, so the text must outlive the object. Call rewritten after
 * the last number_style, or later copies are left out.
 */
#include "fill/xlsx_number_styles.h"

#include "fill/xml_tags.h"

#include <charconv>

namespace bordereau {

XlsxNumberStyles::XlsxNumberStyles(std::string_view xml, std::string part)
    : xml_(xml), part_(std::move(part)) {
    if (xml.empty())
        return;
    XmlTags tags(xml, part_);
    while (tags.next()) {
        if (!tags.opens("cellXfs") || !tags.is_start())
            continue;
        list_start_ = Span{tags.begin(), tags.end()};
        while (tags.next() && !tags.closes("cellXfs")) {
            if (!tags.opens("xf"))
                continue;
            const std::size_t begin = tags.begin();
            // An xf written as one tag is left where it is, so tags.end() closes the span in both
            // forms.
            tags.skip_element();
            formats_.push_back(Span{begin, tags.end()});
        }
        list_end_ = tags.begin();
        return;
    }
}

std::string XlsxNumberStyles::number_style(std::string_view style) {
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(style.data(), style.data() + style.size(), index);
    if (error != std::errc() || end != style.data() + style.size() || index >= formats_.size() ||
        list_end_ == 0)
        return std::string(style);
    const auto known = copies_.find(index);
    if (known != copies_.end())
        return std::to_string(known->second);
    const Span& format = formats_[index];
    const std::string_view element = xml_.substr(format.begin, format.end - format.begin);
    XmlTags tags(element, part_);
    tags.next();
    const SavedTag start(tags);
    added_ += start.rebuilt({"numFmtId", "applyNumberFormat"},
                            " numFmtId=\"0\" applyNumberFormat=\"1\"", start.empty);
    added_.append(element.substr(tags.end()));
    // Taken before the copy is recorded: with 10 formats the first copy gets 10 and the second 11,
    // the order in which added_ holds them.
    const std::size_t copy = formats_.size() + copies_.size();
    copies_.emplace(index, copy);
    return std::to_string(copy);
}

std::optional<std::string> XlsxNumberStyles::rewritten() const {
    if (copies_.empty())
        return std::nullopt;
    XmlTags tags(xml_.substr(list_start_.begin, list_start_.end - list_start_.begin), part_);
    tags.next();
    const SavedTag start(tags);
    std::string out(xml_.substr(0, list_start_.begin));
    out += start.rebuilt(
        {"count"}, " count=\"" + std::to_string(formats_.size() + copies_.size()) + "\"", false);
    out.append(xml_.substr(list_start_.end, list_end_ - list_start_.end));
    out += added_;
    out.append(xml_.substr(list_end_));
    return out;
}

} // namespace bordereau
