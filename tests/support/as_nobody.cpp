#include "as_nobody.h"

#include "json/errors.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bordereau::test {

NobodyRun run_as_nobody(const std::function<void()>& job) {
    constexpr uid_t kNobody = 65534;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe_fds[0]);
        // Root's own groups would still open what the group root may open.
        if (::geteuid() == 0 &&
            (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) {
            _exit(3);
        }
        try {
            job();
            _exit(0);
        } catch (const ProjectError& error) {
            const std::string message = error.what();
            (void)!::write(pipe_fds[1], message.data(), message.size());
            _exit(1);
        } catch (...) {
            _exit(2);
        }
    }
    ::close(pipe_fds[1]);
    NobodyRun run;
    char buffer[512];
    for (ssize_t got; child > 0 && (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
        run.error.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe_fds[0]);
    int status = 0;
    run.ran = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
              (WEXITSTATUS(status) == 0 || (WEXITSTATUS(status) == 1 && !run.error.empty()));
    return run;
}

} // namespace bordereau::test
