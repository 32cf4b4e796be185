#pragma once

// Folders, empty files, FIFOs, sockets and links to make under a folder, for
// tests and benchmarks of code that lists folders. A plan is made either by
// this process or, when it runs as root, by another user in a child process:
// the preset folders are shared by every user of the machine.
//
// Making a plan calls only async-signal-safe functions (no allocation, no
// locks), since it runs in a child forked from a process that may have other
// threads.

#include "RunAsUser.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace stonemarchtest
{
class FolderPlan
{
public:
    // Paths are relative to the folder the plan is made in.

    // A folder (mode 0755).
    FolderPlan& folder(const std::string& path) { return add(Kind::folder, path); }
    // An empty file (mode 0644).
    FolderPlan& file(const std::string& path) { return add(Kind::file, path); }
    // count empty files named prefix + 0, 1, ... count - 1 + suffix.
    FolderPlan& files(const std::string& prefix, int count, const std::string& suffix)
    {
        steps.push_back({ Kind::file, prefix, suffix, count, 0, {}, true });
        return *this;
    }
    // count folders named prefix + 1, 2, ... count + suffix.
    FolderPlan& foldersFromOne(const std::string& prefix, int count, const std::string& suffix = {})
    {
        steps.push_back({ Kind::folder, prefix, suffix, count, 1, {}, true });
        return *this;
    }
    FolderPlan& fifo(const std::string& path) { return add(Kind::fifo, path); }
    // A socket bound at path (its name must fit a socket address).
    FolderPlan& socket(const std::string& path) { return add(Kind::socket, path); }
    // A symbolic link at path to target (taken as it is).
    FolderPlan& link(const std::string& path, const std::string& target)
    {
        steps.push_back({ Kind::link, path, {}, 1, 0, target, false });
        return *this;
    }

    // Makes the plan in folder as this process, step by step. Returns 0, or
    // the errno of the first step that failed.
    int makeIn(const std::string& folder) const
    {
        char path[4096];
        for (const auto& step : steps)
        {
            for (int i = 0; i < step.count; ++i)
            {
                if (!pathOf(folder, step, i, path, sizeof(path)))
                    return ENAMETOOLONG;
                if (const int error = makeOne(step, path); error != 0)
                    return error;
            }
        }
        return 0;
    }

    // Makes the plan in folder as user userName, in a child process that
    // switches to that user's ids. Returns 0, the errno of the first step
    // that failed, switchFailed when the child could not run the plan, or
    // notPossible when this process is not root or the user does not exist.
    int makeInAs(const std::string& folder, const char* userName) const
    {
        const passwd* user = ::getpwnam(userName);
        if (::geteuid() != 0 || user == nullptr)
            return notPossible;
        return runAsUser(user->pw_uid, user->pw_gid,
                         [&]
                         {
                             const int error = makeIn(folder);
                             return error < switchFailed ? error : switchFailed - 1;
                         });
    }

    // makeInAs could not run the plan as another user.
    static constexpr int notPossible = -1;
    // The child could not be made, could not switch to the user, or died.
    static constexpr int switchFailed = runAsUserFailed;

private:
    enum class Kind
    {
        folder,
        file,
        fifo,
        socket,
        link
    };

    struct Step
    {
        Kind kind;
        std::string path; // the name's prefix for a counted step
        std::string suffix;
        int count = 1;
        int firstNumber = 0;
        std::string target;
        bool numbered = true;
    };

    std::vector<Step> steps;

    FolderPlan& add(Kind kind, const std::string& path)
    {
        steps.push_back({ kind, path, {}, 1, 0, {}, false });
        return *this;
    }

    // folder/step's path (with its number and suffix for a counted step) into
    // out; false when it does not fit.
    static bool pathOf(const std::string& folder, const Step& step, int i, char* out, size_t size)
    {
        size_t at = 0;
        auto append = [&](const char* text, size_t length)
        {
            if (at + length >= size)
                return false;
            std::memcpy(out + at, text, length);
            at += length;
            return true;
        };

        char digits[16];
        size_t digitCount = 0;
        if (step.numbered)
        {
            unsigned value = static_cast<unsigned>(step.firstNumber + i);
            char reversed[16];
            do
            {
                reversed[digitCount++] = static_cast<char>('0' + value % 10);
                value /= 10;
            } while (value != 0);
            for (size_t k = 0; k < digitCount; ++k)
                digits[k] = reversed[digitCount - 1 - k];
        }

        const bool fits = append(folder.data(), folder.size()) && append("/", 1)
                          && append(step.path.data(), step.path.size()) && append(digits, digitCount)
                          && append(step.suffix.data(), step.suffix.size());
        out[at] = '\0';
        return fits;
    }

    static int makeOne(const Step& step, const char* path)
    {
        switch (step.kind)
        {
            case Kind::folder:
                return ::mkdir(path, 0755) == 0 ? 0 : errno;
            case Kind::file:
            {
                const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd < 0)
                    return errno;
                ::close(fd);
                return 0;
            }
            case Kind::fifo:
                return ::mkfifo(path, 0644) == 0 ? 0 : errno;
            case Kind::link:
                return ::symlink(step.target.c_str(), path) == 0 ? 0 : errno;
            case Kind::socket:
            default:
            {
                sockaddr_un address {};
                address.sun_family = AF_UNIX;
                const size_t length = std::strlen(path);
                if (length >= sizeof(address.sun_path))
                    return ENAMETOOLONG;
                std::memcpy(address.sun_path, path, length + 1);
                const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
                if (fd < 0)
                    return errno;
                const int result = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address));
                const int error = result == 0 ? 0 : errno;
                ::close(fd);
                return error;
            }
        }
    }
};
} // namespace stonemarchtest
