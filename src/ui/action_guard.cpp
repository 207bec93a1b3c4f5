#include "ui/action_guard.h"

#include "ui/dialogs.h"
#include "json/errors.h"

#include <cstdio>
#include <exception>
#include <new>
#include <string>

namespace bordereau {

// Our own errors carry a French sentence for the user; anything else is a fault of the
// program, shown with what little it says.
QString failure_reason(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const UserError& e) {
        return QString::fromStdString(e.what());
    } catch (const std::bad_alloc&) {
        return QStringLiteral("La mémoire disponible ne suffit pas.");
    } catch (const std::exception& e) {
        return QStringLiteral("Erreur interne du programme (%1).")
            .arg(QString::fromStdString(e.what()));
    } catch (...) {
        return QStringLiteral("Erreur interne du programme.");
    }
}

bool ActionGuard::run(QWidget* parent, const QString& failure,
                      const std::function<void()>& action) {
    try {
        action();
        return true;
    } catch (...) {
        const QString reason = failure_reason(std::current_exception());
        const std::string report =
            "bordereau: " + failure.toStdString() + " " + reason.toStdString() + "\n";
        std::fputs(report.c_str(), stderr);
        std::fflush(stderr);
        try {
            dialogs_.error(parent, QStringLiteral("Erreur"), failure + QLatin1Char('\n') + reason);
        } catch (...) {
            // Nothing more can be shown; the report above stays.
        }
        return false;
    }
}

} // namespace bordereau
