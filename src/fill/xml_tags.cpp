/*
 * Scans XML text for tags without building a tree, and rebuilds single tags with changed
 * attributes. next finds a tag and its name, read_attributes completes a start or empty-element
 * tag, and skip_element calls next until the element is closed. Names, values and positions refer
 * to the scanned text, which must therefore stay alive and unchanged. A SavedTag holds on to a tag
 * that the next call would overwrite. The escaping functions stand apart from the walk, which
 * hands out values still escaped.
 */
#include "fill/xml_tags.h"

#include "fill/fill_error.h"

#include <algorithm>
#include <charconv>

namespace bordereau {

namespace {

// The four characters XML counts as white space, whatever the locale.
bool blank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Writes one to four bytes by the size of the code: 0x20AC takes the three-byte branch and gives
// E2 82 AC. The caller keeps codes to 0x10FFFF at most, which four bytes can hold.
void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

} // namespace

XmlTags::XmlTags(std::string_view text, std::string part) : text_(text), part_(std::move(part)) {}

void XmlTags::refuse(const std::string& what) const {
    throw FillError("La partie « " + part_ + " » du fichier de l'acheteur " + what + ".");
}

std::string_view XmlTags::local_name() const {
    const std::size_t colon = name_.find(':');
    return colon == std::string_view::npos ? name_ : name_.substr(colon + 1);
}

std::string_view XmlTags::prefix() const {
    const std::size_t colon = name_.find(':');
    return colon == std::string_view::npos ? std::string_view() : name_.substr(0, colon);
}

bool XmlTags::next() {
    for (;;) {
        const std::size_t open = text_.find('<', position_);
        if (open == std::string_view::npos) {
            kind_ = Kind::None;
            position_ = text_.size();
            return false;
        }
        const std::string_view rest = text_.substr(open);
        // Steps over what holds no tag, up to its own terminator.
        const auto step_over = [&](std::size_t skip, std::string_view terminator) {
            // The search starts after the opening mark, so the dashes of "<!-->" are not taken for
            // the end of the comment too.
            const std::size_t stop = text_.find(terminator, open + skip);
            if (stop == std::string_view::npos)
                refuse("est tronquée");
            position_ = stop + terminator.size();
        };
        if (rest.starts_with("<!--")) {
            step_over(4, "-->");
            continue;
        }
        if (rest.starts_with("<![CDATA[")) {
            step_over(9, "]]>");
            continue;
        }
        if (rest.starts_with("<?")) {
            step_over(2, "?>");
            continue;
        }
        // Comments and CDATA sections also begin with "<!", so they have to be tested before this.
        if (rest.starts_with("<!"))
            refuse("contient une déclaration de type de document (DTD), qu'aucun tableur "
                   "n'écrit et qui peut cacher une attaque");

        begin_ = open;
        // An end tag reads no attributes, so without this it would show those of the tag before
        // it.
        attributes_.clear();
        const bool closing = rest.starts_with("</");
        std::size_t i = open + (closing ? 2 : 1);
        const std::size_t name_start = i;
        // Stopping at "/" as well makes <c/> give the name "c".
        while (i < text_.size() && !blank(text_[i]) && text_[i] != '>' && text_[i] != '/')
            ++i;
        name_ = text_.substr(name_start, i - name_start);
        if (name_.empty() || i >= text_.size())
            refuse("n'est pas du XML valide");
        if (closing) {
            const std::size_t close = text_.find('>', i);
            if (close == std::string_view::npos)
                refuse("est tronquée");
            kind_ = Kind::End;
            end_ = close + 1;
        } else {
            read_attributes(i);
        }
        // The next search starts after this tag, so a ">" or "<" inside its attribute values is
        // not looked at again.
        position_ = end_;
        return true;
    }
}

// Reads from just after the tag's name to its end, and sets kind_ and end_ by whether it closes
// with ">" or "/>".
void XmlTags::read_attributes(std::size_t from) {
    std::size_t i = from;
    for (;;) {
        // The range of an attribute includes the blanks before it, so leaving one out of a rebuilt
        // tag leaves no stray blank and the others stay separated.
        const std::size_t blank_start = i;
        while (i < text_.size() && blank(text_[i]))
            ++i;
        if (i >= text_.size())
            refuse("est tronquée");
        if (text_[i] == '>') {
            kind_ = Kind::Start;
            end_ = i + 1;
            return;
        }
        if (text_[i] == '/' && i + 1 < text_.size() && text_[i + 1] == '>') {
            kind_ = Kind::Empty;
            end_ = i + 2;
            return;
        }
        const std::size_t name_start = i;
        while (i < text_.size() && !blank(text_[i]) && text_[i] != '=' && text_[i] != '>')
            ++i;
        const std::string_view name = text_.substr(name_start, i - name_start);
        while (i < text_.size() && blank(text_[i]))
            ++i;
        if (name.empty() || i >= text_.size() || text_[i] != '=')
            refuse("n'est pas du XML valide");
        ++i;
        while (i < text_.size() && blank(text_[i]))
            ++i;
        if (i >= text_.size() || (text_[i] != '"' && text_[i] != '\''))
            refuse("n'est pas du XML valide");
        // Looks for the same quote that opened the value, so the other kind of quote, or a ">",
        // can stand inside it.
        const std::size_t value_end = text_.find(text_[i], i + 1);
        if (value_end == std::string_view::npos)
            refuse("est tronquée");
        attributes_.push_back(
            Attribute{name, text_.substr(i + 1, value_end - i - 1), blank_start, value_end + 1});
        i = value_end + 1;
    }
}

std::optional<std::string_view> XmlTags::attribute(std::string_view name) const {
    for (const Attribute& attribute : attributes_) {
        // Compares the name with its prefix: asking for "id" does not find "r:id".
        if (attribute.name == name)
            return attribute.raw_value;
    }
    return std::nullopt;
}

// Ends on the element's end tag, so end() is then the position just after the element. Tags are
// counted by depth and not by name, so an element nested in one of the same name does not stop it
// early; an empty-element tag changes nothing.
void XmlTags::skip_element() {
    if (!is_start())
        return;
    int depth = 1;
    while (depth > 0) {
        if (!next())
            refuse("est tronquée");
        if (is_start())
            ++depth;
        else if (is_end())
            --depth;
    }
}

// Replaces references in a single pass, so "&amp;lt;" gives "&lt;" and not "<". An unknown or
// malformed reference is kept as written: its "&" is output and reading resumes at the next
// character.
std::string xml_unescaped(std::string_view raw) {
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const std::size_t semicolon = raw[i] == '&' ? raw.find(';', i) : std::string_view::npos;
        if (semicolon == std::string_view::npos) {
            out += raw[i];
            continue;
        }
        const std::string_view entity = raw.substr(i + 1, semicolon - i - 1);
        if (entity == "amp")
            out += '&';
        else if (entity == "lt")
            out += '<';
        else if (entity == "gt")
            out += '>';
        else if (entity == "quot")
            out += '"';
        else if (entity == "apos")
            out += '\'';
        else if (entity.starts_with('#')) {
            const bool hex = entity.size() > 1 && (entity[1] == 'x' || entity[1] == 'X');
            const std::string_view digits = entity.substr(hex ? 2 : 1);
            std::uint32_t code = 0;
            const auto [end, error] =
                std::from_chars(digits.data(), digits.data() + digits.size(), code, hex ? 16 : 10);
            // The number must fill the whole reference and stay within Unicode, so "&#12a;" and
            // "&#x110000;" are left as text.
            if (error != std::errc() || end != digits.data() + digits.size() || code > 0x10FFFF) {
                out += raw[i];
                continue;
            }
            append_utf8(out, code);
        } else {
            out += raw[i];
            continue;
        }
        // The loop's own step then moves past the semicolon.
        i = semicolon;
    }
    return out;
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The attribute list is copied because next clears it; the views inside it go on pointing into the
// text.
SavedTag::SavedTag(const XmlTags& tags)
    : text(tags.text()), name(tags.name()), attributes(tags.attributes()), empty(tags.is_empty()) {}

std::optional<std::string_view> SavedTag::attribute(std::string_view qualified) const {
    for (const XmlTags::Attribute& one : attributes) {
        if (one.name == qualified)
            return one.raw_value;
    }
    return std::nullopt;
}

std::string SavedTag::rebuilt(std::initializer_list<std::string_view> dropped,
                              std::string_view added, bool as_empty) const {
    return rebuilt(std::span<const std::string_view>(dropped.begin(), dropped.size()), added,
                   as_empty);
}

// Kept attributes come out byte for byte and in their order, with the added ones last. From <c
// r="A1" t="s">, dropping "t" and adding s="3" with its blank gives <c r="A1" s="3">. An attribute
// to be replaced must be named in `dropped`, or it would appear twice.
std::string SavedTag::rebuilt(std::span<const std::string_view> dropped, std::string_view added,
                              bool as_empty) const {
    std::string tag = "<";
    tag += name;
    for (const XmlTags::Attribute& one : attributes) {
        if (std::find(dropped.begin(), dropped.end(), one.name) == dropped.end())
            tag += text.substr(one.begin, one.end - one.begin);
    }
    tag += added;
    tag += as_empty ? "/>" : ">";
    return tag;
}

} // namespace bordereau
