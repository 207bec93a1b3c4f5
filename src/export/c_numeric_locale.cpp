#include "export/c_numeric_locale.h"

#include "export/export_error.h"

namespace bordereau {

CNumericLocale::CNumericLocale() {
    locale_t current = duplocale(uselocale(static_cast<locale_t>(0)));
    if (current == static_cast<locale_t>(0)) {
        throw ExportError("Mémoire insuffisante pour préparer l'écriture du classeur.");
    }
    c_numeric_ = newlocale(LC_NUMERIC_MASK, "C", current);
    if (c_numeric_ == static_cast<locale_t>(0)) {
        freelocale(current);
        throw ExportError("Mémoire insuffisante pour préparer l'écriture du classeur.");
    }
    previous_ = uselocale(c_numeric_);
}

CNumericLocale::~CNumericLocale() {
    uselocale(previous_);
    freelocale(c_numeric_);
}

} // namespace bordereau
