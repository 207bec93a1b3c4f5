#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace bordereau {

class Dialogs;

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
