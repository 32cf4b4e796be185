#pragma once

// A scratch folder of the fuzz target's own process (the tests' temporary
// folder), for targets that write files, and a way to stop on a broken
// property that removes it.

#include "../helpers/TemporaryFolder.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include <unistd.h>

namespace fuzzscratch
{
// The folder, once made.
inline std::unique_ptr<stonemarchtest::TemporaryFolder>& folder()
{
    static std::unique_ptr<stonemarchtest::TemporaryFolder> made;
    return made;
}

// The folder's path (empty before it is made).
inline std::string path()
{
    return folder() != nullptr ? folder()->path() : std::string();
}

// Reports a broken property and stops, as libFuzzer expects of a crash; the
// input is kept by libFuzzer, so the scratch folder goes.
[[noreturn]] inline void fail(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    if (folder() != nullptr)
        folder()->remove();
    __builtin_trap();
}

// Where the scratch folder goes: the tests' temporary root when $TMPDIR is
// set, otherwise /dev/shm when there is one. Every input writes and replaces
// small files, and on a disk whose file system discards freed blocks that
// costs eight times the runs of a memory-backed folder.
inline std::string parentFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    if ((tmp == nullptr || *tmp == '\0') && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return stonemarchtest::temporaryRoot();
}

// Makes the folder (named after the target) and removes it when the fuzzer
// exits normally or a property breaks (not after a sanitizer report).
class Folder
{
public:
    explicit Folder(const char* target)
    {
        try
        {
            folder() = std::make_unique<stonemarchtest::TemporaryFolder>(target, parentFolder());
        }
        catch (const std::exception& e)
        {
            fail(target, e.what());
        }
    }

    ~Folder() { folder().reset(); }

    Folder(const Folder&) = delete;
    Folder& operator=(const Folder&) = delete;
};
} // namespace fuzzscratch
