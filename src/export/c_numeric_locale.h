#pragma once

#include <locale.h>

namespace bordereau {

/// Switches the calling thread to C number formatting for its lifetime, so that
/// printf-style writers put a decimal point whatever the user's LC_NUMERIC; other
/// threads and the other locale categories are untouched.
class CNumericLocale {
public:
    CNumericLocale();
    ~CNumericLocale();
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_numeric_;
    locale_t previous_;
};

} // namespace bordereau
