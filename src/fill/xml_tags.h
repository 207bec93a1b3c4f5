#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace bordereau {

/// The tags of an XML text, walked in order with their byte positions, so that a part can be
/// copied as it is and changed only where needed. Comments, processing instructions and
/// CDATA sections are stepped over; character data is not reported. The text is taken as
/// well-formed (the readers check it first); a part that declares a document type is refused.
class XmlTags {
public:
    /// One attribute as written: its qualified name, its value still escaped, and the bytes
    /// it takes from the blank before its name to its closing quote.
    struct Attribute {
        std::string_view name;
        std::string_view raw_value;
        std::size_t begin = 0;
        std::size_t end = 0;
    };

    /// `text` must outlive this; `part` names the part in messages.
    XmlTags(std::string_view text, std::string part);

    /// Moves to the next start, end or empty-element tag; false at the end of the text.
    /// Throws FillError on a document type declaration or a tag left open.
    bool next();

    bool is_start() const { return kind_ == Kind::Start; }
    bool is_end() const { return kind_ == Kind::End; }
    /// An element written as one tag, <c r="A1"/>.
    bool is_empty() const { return kind_ == Kind::Empty; }
    /// A start or empty-element tag of that local name.
    bool opens(std::string_view local) const {
        return (is_start() || is_empty()) && local_name() == local;
    }
    bool closes(std::string_view local) const { return is_end() && local_name() == local; }

    /// The tag's qualified name ("x:c"), its local name ("c") and its prefix ("x", or empty).
    std::string_view name() const { return name_; }
    std::string_view local_name() const;
    std::string_view prefix() const;

    /// Where the tag starts ('<') and ends (after '>') in the text.
    std::size_t begin() const { return begin_; }
    std::size_t end() const { return end_; }

    /// The attributes of the current start or empty-element tag, as written.
    const std::vector<Attribute>& attributes() const { return attributes_; }
    /// The raw value of the attribute of that qualified name, when present.
    std::optional<std::string_view> attribute(std::string_view name) const;

    /// Moves past the end of the element the current start tag opens, whatever it holds;
    /// does nothing on an empty-element tag. Throws FillError.
    void skip_element();

    const std::string& part() const { return part_; }
    std::string_view text() const { return text_; }

private:
    enum class Kind { None, Start, End, Empty };

    [[noreturn]] void refuse(const std::string& what) const;
    void read_attributes(std::size_t from);

    std::string_view text_;
    std::string part_;
    std::size_t position_ = 0;
    Kind kind_ = Kind::None;
    std::string_view name_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::vector<Attribute> attributes_;
};

/// An attribute value with its entity and character references replaced (&amp; &lt; &gt;
/// &quot; &apos; &#N; &#xN;), in UTF-8.
std::string xml_unescaped(std::string_view raw);

/// A text escaped for an attribute value or character data.
std::string xml_escaped(std::string_view text);

/// A start or empty-element tag kept aside while the walk goes on: its name and attributes
/// still point into the text.
struct SavedTag {
    std::string_view text;
    std::string_view name;
    std::vector<XmlTags::Attribute> attributes;
    bool empty = false;

    /// The current tag of `tags`.
    explicit SavedTag(const XmlTags& tags);

    /// The raw value of the attribute of that qualified name, when present.
    std::optional<std::string_view> attribute(std::string_view qualified) const;

    /// The tag rebuilt: `<name`, its attributes but those whose qualified names are in
    /// `dropped`, then `added` (written as given, each with its leading blank), and `>`, or
    /// `/>` when `as_empty`.
    std::string rebuilt(std::initializer_list<std::string_view> dropped, std::string_view added,
                        bool as_empty) const;
    std::string rebuilt(std::span<const std::string_view> dropped, std::string_view added,
                        bool as_empty) const;
};

} // namespace bordereau
