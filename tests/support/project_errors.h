#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace bordereau::test {

/// Runs `action` and returns the message of the ProjectError it throws; fails the
/// current test (and returns "") when it returns normally or throws anything else.
std::string project_error_message(const std::function<void()>& action);

/// The text with control bytes and non-ASCII shown as escapes, for failure output.
std::string printable(std::string_view text);

} // namespace bordereau::test
