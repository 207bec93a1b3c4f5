/*
 * Diverts the standard error descriptor itself to a temporary file, and renders JSON values for Qt
 * Test's failure output.
 */
#include "stderr_capture.h"

#include "json/json_writer.h"

#include <QByteArray>
#include <QFile>

#include <cstdio>

#include <unistd.h>

namespace bordereau {

char* toString(const JsonValue& value) {
    // QTest frees the result with delete[], which qstrdup() matches.
    return qstrdup(to_json(value, "\n").c_str());
}

namespace test {

StderrCapture::StderrCapture() {
    if (!file_.open()) {
        return;
    }
    // Text buffered earlier must still reach the old destination.
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    ::dup2(file_.handle(), STDERR_FILENO);
}

StderrCapture::~StderrCapture() {
    restore();
}

QString StderrCapture::finish() {
    restore();
    // A second handle, opened by name, reads from the start.
    QFile written(file_.fileName());
    if (!written.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(written.readAll());
}

// Called by finish() and the destructor; saved_ at -1 makes a repeated call do nothing.
void StderrCapture::restore() {
    if (saved_ >= 0) {
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
}

} // namespace test

} // namespace bordereau
