/*
 * Runs actions in forked children, so that dropped rights, an alarm or a fatal signal leave the
 * test process alone. RunInChild brings the action's text back through a pipe, and its callers
 * choose the rights, groups and deadline. EndedBySignal forks by itself and looks only at how the
 * child ended.
 */
#include "unprivileged.h"

#include <csignal>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // write may take only part of the text, so the loop goes on from what is done.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

bool DropRoot(const std::vector<gid_t>& groups) {
    // The user id goes last: once it is given up, the process may no longer change its groups.
    return ::setgroups(groups.size(), groups.data()) == 0 && ::setgid(UnprivilegedId) == 0 &&
           ::setuid(UnprivilegedId) == 0;
}

std::string RunInChild(const std::function<std::string()>& action, bool dropRoot,
                       const std::vector<gid_t>& groups, unsigned deadlineSeconds) {
    int channel[2];
    if (::pipe(channel) != 0) {
        return "cannot create a pipe";
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return "cannot start a child process";
    }
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(deadlineSeconds);
        std::string result;
        if (dropRoot && ::geteuid() == 0 && !DropRoot(groups)) {
            result = "cannot drop root rights";
        } else {
            result = action();
        }
        WriteAll(channel[1], result);
        ::close(channel[1]);
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string result;
    char buffer[256];
    ssize_t n;
    // The read ends only when no write end is open, hence the parent's close before it. Reading
    // before waitpid lets a child finish whose text is larger than the pipe holds.
    while ((n = ::read(channel[0], buffer, sizeof buffer)) > 0) {
        result.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child ended by SIGALRM at its deadline did not exit normally, and text it had sent is
    // dropped.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return "child process failed";
    }
    return result;
}

} // namespace

std::string RunUnprivileged(const std::function<std::string()>& action) {
    return RunInChild(action, true, {}, 0);
}

std::string RunUnprivilegedInGroups(const std::vector<unsigned>& groups,
                                    const std::function<std::string()>& action) {
    // Without root, RunInChild would skip the drop and run the action without the requested
    // groups.
    if (::geteuid() != 0) {
        return "supplementary groups need root";
    }
    return RunInChild(action, true, std::vector<gid_t>(groups.begin(), groups.end()), 0);
}

std::string RunWithDeadline(unsigned seconds, const std::function<std::string()>& action) {
    return RunInChild(action, false, {}, seconds);
}

bool EndedBySignal(int signal, const std::function<void()>& action) {
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        ::signal(signal, SIG_DFL);
        action();
        ::_exit(0);
    }
    int status = 0;
    // An action that returns makes the child exit with 0, which gives false, as does another
    // signal.
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) &&
           WTERMSIG(status) == signal;
}

} // namespace test_support
