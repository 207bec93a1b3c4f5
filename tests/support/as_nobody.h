#pragma once

#include <functional>
#include <string>

namespace bordereau::test {

/// What a job run as nobody ended with.
struct NobodyRun {
    /// False when the child could not become nobody, died, or threw something else than a
    /// ProjectError.
    bool ran = false;
    /// The message of the ProjectError the job threw; empty when it returned normally.
    std::string error;
};

/// Runs `job` in a forked child as the user nobody (65534), whom file permissions bind while
/// they do not bind root; a child of a process that is not root keeps its own user. Nothing
/// is executed from disk, so the test program may sit in a folder nobody cannot enter.
NobodyRun run_as_nobody(const std::function<void()>& job);

} // namespace bordereau::test
