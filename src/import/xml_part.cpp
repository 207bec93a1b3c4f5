/*
 * Steps through one XML entry of an archive and turns what cannot be read into an ImportError. The
 * other reading methods advance through next(), so its checks hold for them as well. skip_element
 * and element_text expect the reader on an opening tag and stop on the matching closing tag.
 * resolve_part stands apart and works on names alone.
 */
#include "import/xml_part.h"

#include "import/import_error.h"

#include <vector>

namespace bordereau {

// The reader holds a bare pointer to the device, so device_ must stay declared before xml_ to be
// built first and destroyed last.
XmlPart::XmlPart(ZipArchive& archive, std::string name)
    : archive_(archive), name_(std::move(name)), device_(archive.open(name_)), xml_(device_.get()) {
}

void XmlPart::refuse() {
    // A stream stopped by the archive looks like truncated XML, so the archive's own reason is
    // thrown first if there is one.
    archive_.throw_refusal();
    throw ImportError("Le fichier " + archive_.file_label() + " est endommagé : sa partie « " +
                      name_ + " » n'est pas du XML valide (ligne " +
                      std::to_string(xml_.lineNumber()) + ").");
}

bool XmlPart::next() {
    const QXmlStreamReader::TokenType token = xml_.readNext();
    if (token == QXmlStreamReader::DTD)
        throw ImportError("Le fichier " + archive_.file_label() + " est refusé : sa partie « " +
                          name_ +
                          " » contient une déclaration de type de document (DTD), qu'aucun "
                          "tableur n'écrit et qui peut cacher une attaque.");
    if (token == QXmlStreamReader::Invalid)
        refuse();
    return token != QXmlStreamReader::EndDocument;
}

QStringView XmlPart::attribute(QStringView local_name) const {
    // The first match wins. The view returned is into the current token's attributes, so copy it
    // before moving on.
    for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
        if (attribute.name() == local_name)
            return attribute.value();
    }
    return {};
}

void XmlPart::skip_element() {
    // The current element counts as 1, so its own closing tag brings the depth to 0.
    int depth = 1;
    while (depth > 0 && next()) {
        if (xml_.isStartElement())
            ++depth;
        else if (xml_.isEndElement())
            --depth;
    }
}

QString XmlPart::element_text() {
    QString text;
    int depth = 1;
    while (depth > 0 && next()) {
        if (xml_.isStartElement())
            ++depth;
        else if (xml_.isEndElement())
            --depth;
        else if (xml_.isCharacters())
            text += xml_.text();
    }
    return text;
}

std::string resolve_part(const std::string& folder, const std::string& target) {
    // From "xl/worksheets/", the target "../sharedStrings.xml" gives "xl/sharedStrings.xml".
    const std::string joined = !target.empty() && target.front() == '/' ? target : folder + target;
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find('/', start);
        if (end == std::string::npos)
            end = joined.size();
        const std::string name = joined.substr(start, end - start);
        if (name == "..") {
            if (names.empty())
                return {};
            names.pop_back();
        } else if (!name.empty() && name != ".") {
            // Empty names are dropped, so leading and doubled slashes vanish, as entry names have
            // none in front.
            names.push_back(name);
        }
        start = end + 1;
    }
    std::string part;
    for (const std::string& name : names)
        part += (part.empty() ? "" : "/") + name;
    return part;
}

} // namespace bordereau
