/*
 * Turns an expected ProjectError into its message for comparison, and makes raw bytes readable in
 * failure output.
 */
#include "project_errors.h"

#include "json/errors.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <exception>

namespace bordereau::test {

std::string project_error_message(const std::function<void()>& action) {
    try {
        action();
    } catch (const ProjectError& error) {
        return error.what();
    } catch (const std::exception& error) {
        // ADD_FAILURE does not leave the function, so the caller goes on with an empty message.
        ADD_FAILURE() << "expected a ProjectError, got another exception: " << error.what();
        return "";
    }
    ADD_FAILURE() << "expected a ProjectError, nothing was thrown";
    return "";
}

std::string printable(std::string_view text) {
    std::string out;
    // Unsigned, so that 0xc3 prints as \xc3 and is not sign-extended; a newline gives \x0a.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        }
    }
    return out;
}

} // namespace bordereau::test
