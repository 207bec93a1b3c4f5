#pragma once

#include <QUndoCommand>

#include "model/project.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace bordereau {

/// Sets one header text (an index into kHeaderFields). Typing on in the same field merges into
/// one step, and typing back to where the step began takes the step away.
class SetHeaderCommand : public QUndoCommand {
public:
    /// Puts a text into the field.
    using Apply = std::function<void(std::size_t field, const std::string& text)>;

    SetHeaderCommand(std::size_t field, std::string before, std::string after, Apply apply);
    void redo() override;
    void undo() override;
    int id() const override;
    bool mergeWith(const QUndoCommand* other) override;

private:
    std::size_t field_;
    std::string before_;
    std::string after_;
    Apply apply_;
};

/// Turns one printing option (an index into kOptionFields) on or off.
class SetOptionCommand : public QUndoCommand {
public:
    /// Sets the option.
    using Apply = std::function<void(std::size_t option, bool on)>;

    SetOptionCommand(std::size_t option, bool on, Apply apply);
    void redo() override;
    void undo() override;

private:
    std::size_t option_;
    bool on_;
    Apply apply_;
};

/// Locks or unlocks the buyer's rows (the project's "bordereau_impose").
class SetLockCommand : public QUndoCommand {
public:
    /// Locks (true) or unlocks (false) the rows.
    using Apply = std::function<void(bool locked)>;

    SetLockCommand(bool locked, Apply apply);
    void redo() override;
    void undo() override;

private:
    bool locked_;
    Apply apply_;
};

/// Replaces the project's adjustments (prorata, discount…) by another list, as one step.
class SetAdjustmentsCommand : public QUndoCommand {
public:
    /// Puts a list in place.
    using Apply = std::function<void(const std::vector<Adjustment>& adjustments)>;

    SetAdjustmentsCommand(std::vector<Adjustment> before, std::vector<Adjustment> after,
                          Apply apply);
    void redo() override;
    void undo() override;

private:
    std::vector<Adjustment> before_;
    std::vector<Adjustment> after_;
    Apply apply_;
};

} // namespace bordereau
