#include "test_support.h"

#include "json_writer.h"

#include <QByteArray>

namespace bordereau {

char* toString(const JsonValue& value) {
    return qstrdup(to_json(value, "\n").c_str());
}

} // namespace bordereau
