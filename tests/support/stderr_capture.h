#pragma once

#include "json/json_value.h"

#include <QString>
#include <QTemporaryFile>

namespace bordereau {

/// Lets QCOMPARE print rows as JSON when they differ.
char* toString(const JsonValue& value);

namespace test {

/// Sends the process's standard error to a temporary file until finish().
class StderrCapture {
public:
    StderrCapture();
    ~StderrCapture();
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    /// Restores standard error and returns what was written to it meanwhile.
    QString finish();

private:
    void restore();

    QTemporaryFile file_;
    int saved_ = -1;
};

} // namespace test

} // namespace bordereau
