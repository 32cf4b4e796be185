#pragma once

// A scratch folder of the fuzz target's own process, for targets that write
// files, and a way to stop on a broken property that removes it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fuzzscratch
{
// The folder, once made.
inline std::string& path()
{
    static std::string made;
    return made;
}

inline void remove()
{
    if (path().empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(path(), ignored);
}

// Reports a broken property and stops, as libFuzzer expects of a crash; the
// input is kept by libFuzzer, so the scratch folder goes.
[[noreturn]] inline void fail(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    remove();
    __builtin_trap();
}

// Where the scratch folder goes: $TMPDIR when set, otherwise /dev/shm when
// there is one. Every input writes and replaces small files, and on a disk
// whose file system discards freed blocks that costs eight times the runs of
// a memory-backed folder.
inline std::string temporaryFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    if (tmp != nullptr && *tmp != '\0')
        return tmp;
    if (::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return "/tmp";
}

// Makes the folder (named after the target) under the temporary folder and
// removes it when the fuzzer exits normally or a property breaks (not after a
// sanitizer report).
class Folder
{
public:
    explicit Folder(const char* target)
    {
        std::string pattern = temporaryFolder() + "/sm2-" + target + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            fail(target, "cannot make a scratch folder");
        path() = pattern;
    }

    ~Folder() { remove(); }

    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};
} // namespace fuzzscratch
