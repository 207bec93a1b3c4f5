#pragma once

#include "import/zip_archive.h"

#include <QString>
#include <QXmlStreamReader>

#include <memory>
#include <string>

namespace bordereau {

/// One XML part of an archive, read as a stream of tokens. A part with a document type
/// declaration (DTD) is refused, so that no entity is ever declared, let alone expanded; a
/// part that is not well-formed XML, or whose stream stopped at the archive's cap, is refused
/// with the archive's own message.
class XmlPart {
public:
    /// Throws ImportError as ZipArchive::open.
    XmlPart(ZipArchive& archive, std::string name);

    /// Moves to the next token; false at the end of the part. Throws ImportError.
    bool next();
    /// Whether the current token starts (ends) an element of that local name.
    bool starts(QStringView local_name) const {
        return xml_.isStartElement() && xml_.name() == local_name;
    }
    bool ends(QStringView local_name) const {
        return xml_.isEndElement() && xml_.name() == local_name;
    }
    /// The current element's attribute of that local name, whatever its namespace; empty when
    /// absent.
    QStringView attribute(QStringView local_name) const;
    /// Leaves the current element, whatever it holds. Throws ImportError.
    void skip_element();
    /// The text of the current element, which holds no elements (a text node). Throws
    /// ImportError.
    QString element_text();

    QXmlStreamReader& xml() { return xml_; }

private:
    [[noreturn]] void refuse();

    ZipArchive& archive_;
    std::string name_;
    std::unique_ptr<QIODevice> device_;
    QXmlStreamReader xml_;
};

/// The entry name a relationship's target names, from the folder of the part that holds it
/// ("xl/"): an absolute target ("/xl/worksheets/sheet1.xml") from the archive's root, "." and
/// ".." resolved as names. Empty when ".." climbs above the root.
std::string resolve_part(const std::string& folder, const std::string& target);

} // namespace bordereau
