#pragma once

// The one way tests, benchmarks and fuzz targets get a temporary folder.
//
// ctest runs every test case as a process of its own, side by side with the
// others, so a folder name picked by checking that it is absent can be picked
// by two processes at once. mkdtemp creates the folder and picks its name in
// one step: the folder is this process's own (mode 0700) from the moment it
// exists. It is removed with everything in it when the object goes; links in
// it are removed, never followed.
//
// No JUCE: the fuzz targets and the JUCE-free tests use it too. A JUCE user
// takes juce::File(folder.path()).

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace stonemarchtest
{
// Where temporary folders go: $TMPDIR when it is set, otherwise /tmp.
inline std::string temporaryRoot()
{
    const char* tmp = std::getenv("TMPDIR");
    return tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
}

class TemporaryFolder
{
public:
    // A new folder "sm2-<purpose>-XXXXXX" under parent (temporaryRoot() when
    // empty). Throws std::runtime_error when it cannot be made.
    explicit TemporaryFolder(const std::string& purpose, const std::string& parent = {})
    {
        std::string pattern = (parent.empty() ? temporaryRoot() : parent) + "/sm2-" + purpose + "-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot make a temporary folder " + pattern);
        folder = pattern;
    }

    ~TemporaryFolder() { remove(); }

    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    // The folder's absolute path.
    const std::string& path() const { return folder; }

    // Removes the folder and everything in it now (the destructor then does
    // nothing). Links inside are removed, not followed.
    void remove()
    {
        if (folder.empty())
            return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        folder.clear();
    }

private:
    std::string folder;
};
} // namespace stonemarchtest
