#pragma once

// Runs code as another real user of the machine, for tests in which that user
// acts on what the plug-in shares with every user (the preset folders). Only
// root can switch users.

#include <cerrno>

#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace stonemarchtest
{
// What runAsUser returns when the child could not be made, could not switch
// to the user, or did not exit normally.
constexpr int runAsUserFailed = 126;

// Runs act() in a child process that drops every supplementary group and takes
// gid and uid as all its ids, and returns what act returned (0 to 125) as the
// child's exit status, or runAsUserFailed. The child is forked from a process
// that may have other threads: act may only make async-signal-safe calls on
// data made beforehand.
template <typename Act>
int runAsUser(uid_t uid, gid_t gid, Act&& act)
{
    const pid_t child = ::fork();
    if (child < 0)
        return runAsUserFailed;
    if (child == 0)
    {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(gid, gid, gid) != 0 || ::setresuid(uid, uid, uid) != 0)
            ::_exit(runAsUserFailed);
        ::_exit(act());
    }

    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
    {
        if (errno != EINTR)
            return runAsUserFailed;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : runAsUserFailed;
}
} // namespace stonemarchtest
