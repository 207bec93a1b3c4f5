#pragma once

#include <functional>

class QWidget;

namespace bordereau::test {

/// Runs `answer` on the next modal dialog once it is up, from inside its own event loop.
void when_modal(std::function<void(QWidget*)> answer);

} // namespace bordereau::test
