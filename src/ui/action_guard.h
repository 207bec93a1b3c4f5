#pragma once

#include <QString>

#include <exception>
#include <functional>

class QWidget;

namespace bordereau {

class Dialogs;

/// What `failure` says to the user: our own errors' French sentence, or a general one for a
/// fault of the program.
QString failure_reason(const std::exception_ptr& failure);

/// Runs user actions so that no exception escapes into the event loop: a failure is
/// reported on standard error and shown to the user in an "Erreur" message box.
class ActionGuard {
public:
    explicit ActionGuard(Dialogs& dialogs) : dialogs_(dialogs) {}

    /// Runs `action`; when it throws, reports `failure` (a French sentence such as
    /// "La ligne n'a pas pu être ajoutée.") with the reason, over `parent`.
    /// True when the action ran to its end.
    bool run(QWidget* parent, const QString& failure, const std::function<void()>& action);

private:
    Dialogs& dialogs_;
};

} // namespace bordereau
