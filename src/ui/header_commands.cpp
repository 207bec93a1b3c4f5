#include "ui/header_commands.h"

#include "model/project.h"
#include "ui/shown_text.h"

#include <utility>

namespace bordereau {

namespace {

// Command ids: one per header field, so that only typing in the same field merges.
constexpr int kFirstHeaderId = 1000;

} // namespace

SetHeaderCommand::SetHeaderCommand(std::size_t field, std::string before, std::string after,
                                   Apply apply)
    : QUndoCommand(QStringLiteral("Modifier « %1 »").arg(utf8_text(kHeaderFields[field].label))),
      field_(field), before_(std::move(before)), after_(std::move(after)),
      apply_(std::move(apply)) {}

void SetHeaderCommand::redo() {
    apply_(field_, after_);
}

void SetHeaderCommand::undo() {
    apply_(field_, before_);
}

int SetHeaderCommand::id() const {
    return kFirstHeaderId + static_cast<int>(field_);
}

bool SetHeaderCommand::mergeWith(const QUndoCommand* other) {
    const auto* typed = dynamic_cast<const SetHeaderCommand*>(other);
    if (typed == nullptr || typed->field_ != field_) {
        return false;
    }
    after_ = typed->after_;
    setObsolete(after_ == before_);
    return true;
}

SetOptionCommand::SetOptionCommand(std::size_t option, bool on, Apply apply)
    : QUndoCommand(utf8_text(kOptionFields[option].label)), option_(option), on_(on),
      apply_(std::move(apply)) {}

void SetOptionCommand::redo() {
    apply_(option_, on_);
}

void SetOptionCommand::undo() {
    apply_(option_, !on_);
}

SetLockCommand::SetLockCommand(bool locked, Apply apply)
    : QUndoCommand(locked ? QStringLiteral("Verrouiller le bordereau")
                          : QStringLiteral("Déverrouiller le bordereau")),
      locked_(locked), apply_(std::move(apply)) {}

void SetLockCommand::redo() {
    apply_(locked_);
}

void SetLockCommand::undo() {
    apply_(!locked_);
}

SetAdjustmentsCommand::SetAdjustmentsCommand(std::vector<Adjustment> before,
                                             std::vector<Adjustment> after, Apply apply)
    : QUndoCommand(QStringLiteral("Modifier les ajustements")), before_(std::move(before)),
      after_(std::move(after)), apply_(std::move(apply)) {}

void SetAdjustmentsCommand::redo() {
    apply_(after_);
}

void SetAdjustmentsCommand::undo() {
    apply_(before_);
}

} // namespace bordereau
