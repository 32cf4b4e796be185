// Saving a preset into a folder that every user of the machine shares, while
// another user acts on the temporary name the save uses, and the temporary
// name itself.
//
// This binary replaces rename, renameat, renameat2, write and getrandom. Each
// does the C library's work, and around it whatever the running test has set
// in `interposed()`: another user's act at a given moment of the save, a
// rename that fails, known random bytes.

#include "RunAsUser.h"
#include "Stonemarch2AudioProcessor.h"
#include "TemporaryFolder.h"
#include "TestNames.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <dlfcn.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace
{
enum class RandomBytes
{
    fromTheKernel,
    known,  // knownRandomBytes, over and over
    missing // the call fails with ENOSYS, as on a kernel without getrandom
};

const unsigned char knownRandomBytes[] = { 0x3c, 0x9a, 0x51, 0xe7, 0x08, 0xbd, 0x26, 0xf4 };
const char* const knownRandomHex = "3c9a51e708bd26f4";

// What the replaced functions do besides their work. Set by the test thread;
// in this program no other thread renames or hits a file-size limit.
struct Interposed
{
    // Runs once, with the last part of the name moved away, right after a
    // rename that worked, or before a failing one.
    std::function<void(const std::string& from)> onRename;
    // Every rename fails with EIO, without renaming.
    bool renameFails = false;
    // Runs once, with the last part of the file's name, right after a write
    // to a file failed because of the file-size limit.
    std::function<void(const std::string& name)> onFileTooLarge;
    // The last part of the name every rename moved (or tried to move) away.
    std::vector<std::string> renamedFrom;
    // Set while one of the callbacks runs: what it does itself goes through.
    bool busy = false;
};

Interposed& interposed()
{
    static Interposed instance;
    return instance;
}

// Read on any thread that asks for random bytes.
std::atomic<RandomBytes> randomBytes { RandomBytes::fromTheKernel };

template <typename Function>
Function* libraryFunction(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

std::string lastPart(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Runs a one-shot callback, clearing it first.
void runOnce(std::function<void(const std::string&)>& callback, const std::string& name)
{
    auto& state = interposed();
    if (!callback)
        return;
    const auto act = std::move(callback);
    callback = nullptr;
    state.busy = true;
    act(name);
    state.busy = false;
}

template <typename Rename>
int watchedRename(const char* from, Rename&& rename)
{
    auto& state = interposed();
    if (state.busy)
        return rename();

    const std::string name = lastPart(from);
    state.renamedFrom.push_back(name);
    if (state.renameFails)
    {
        runOnce(state.onRename, name);
        errno = EIO;
        return -1;
    }

    const int result = rename();
    const int error = errno;
    if (result == 0)
        runOnce(state.onRename, name);
    errno = error;
    return result;
}
} // namespace

extern "C" int rename(const char* from, const char* to) noexcept
{
    static auto* const forward = libraryFunction<int(const char*, const char*)>("rename");
    return watchedRename(from, [&] { return forward(from, to); });
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
{
    static auto* const forward = libraryFunction<int(int, const char*, int, const char*)>("renameat");
    return watchedRename(from, [&] { return forward(fromFolder, from, toFolder, to); });
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) noexcept
{
    static auto* const forward = libraryFunction<int(int, const char*, int, const char*, unsigned int)>("renameat2");
    return watchedRename(from, [&] { return forward(fromFolder, from, toFolder, to, flags); });
}

extern "C" ssize_t write(int fd, const void* data, size_t numBytes)
{
    static auto* const forward = libraryFunction<ssize_t(int, const void*, size_t)>("write");
    const ssize_t result = forward(fd, data, numBytes);
    if (result < 0 && errno == EFBIG && !interposed().busy && interposed().onFileTooLarge)
    {
        const int error = errno;
        char path[4096] = {};
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        if (::readlink(link.c_str(), path, sizeof(path) - 1) > 0)
            runOnce(interposed().onFileTooLarge, lastPart(path));
        errno = error;
    }
    return result;
}

extern "C" ssize_t getrandom(void* buffer, size_t numBytes, unsigned int flags)
{
    static auto* const forward = libraryFunction<ssize_t(void*, size_t, unsigned int)>("getrandom");
    switch (randomBytes.load())
    {
        case RandomBytes::known:
            for (size_t i = 0; i < numBytes; ++i)
                static_cast<unsigned char*>(buffer)[i] = knownRandomBytes[i % sizeof(knownRandomBytes)];
            return static_cast<ssize_t>(numBytes);
        case RandomBytes::missing:
            errno = ENOSYS;
            return -1;
        case RandomBytes::fromTheKernel:
            break;
    }
    return forward(buffer, numBytes, flags);
}

namespace
{
// The names in a folder, "." and ".." left out, links not followed.
std::set<std::string> namesIn(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

std::string contentOf(const std::string& path)
{
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return "(cannot open)";
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(fd, chunk, sizeof(chunk))) > 0)
        text.append(chunk, static_cast<size_t>(n));
    ::close(fd);
    return text;
}

bool writeNew(const char* path, const std::string& content)
{
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.data(), content.size()) == static_cast<ssize_t>(content.size());
    return ::close(fd) == 0 && written;
}

// Something another user puts somewhere: a file with its content, a folder,
// or a symbolic link with its target.
struct Entry
{
    enum class Kind
    {
        file,
        folder,
        link
    };
    Kind kind;
    std::string path;
    std::string contentOrTarget;
};

// Makes the entries in their order. Only system calls on strings made
// beforehand: it runs in the child of a process with other threads.
bool make(const std::vector<Entry>& entries)
{
    for (const auto& e : entries)
    {
        const char* path = e.path.c_str();
        const bool made = e.kind == Entry::Kind::folder ? ::mkdir(path, 0755) == 0
                          : e.kind == Entry::Kind::link ? ::symlink(e.contentOrTarget.c_str(), path) == 0
                                                        : writeNew(path, e.contentOrTarget);
        if (!made)
            return false;
    }
    return true;
}

// Each entry is still there as it was made, and still belongs to owner.
void expectIntact(const std::vector<Entry>& entries, uid_t owner)
{
    for (const auto& e : entries)
    {
        struct stat info
        {
        };
        ASSERT_EQ(::lstat(e.path.c_str(), &info), 0) << e.path << " is gone";
        EXPECT_EQ(info.st_uid, owner) << e.path;
        switch (e.kind)
        {
            case Entry::Kind::file:
                EXPECT_TRUE(S_ISREG(info.st_mode)) << e.path;
                EXPECT_EQ(contentOf(e.path), e.contentOrTarget) << e.path;
                break;
            case Entry::Kind::folder:
                EXPECT_TRUE(S_ISDIR(info.st_mode)) << e.path;
                break;
            case Entry::Kind::link:
            {
                EXPECT_TRUE(S_ISLNK(info.st_mode)) << e.path;
                char target[4096] = {};
                EXPECT_GT(::readlink(e.path.c_str(), target, sizeof(target) - 1), 0) << e.path;
                EXPECT_EQ(std::string(target), e.contentOrTarget) << e.path;
                break;
            }
        }
    }
}

// Another real user of the machine, who acts in a child process.
struct OtherUser
{
    uid_t uid = 0;
    gid_t gid = 0;
};

// Runs act as user and waits for it; true when act returned true. act must
// only make system calls on data made beforehand (see make).
bool runAs(const OtherUser& user, const std::function<bool()>& act)
{
    return stonemarchtest::runAsUser(user.uid, user.gid,
                                     [&]
                                     {
                                         // The save may run under a file-size limit, which the
                                         // child inherits; up to the hard limit needs no root.
                                         rlimit limit {};
                                         ::getrlimit(RLIMIT_FSIZE, &limit);
                                         limit.rlim_cur = limit.rlim_max;
                                         ::setrlimit(RLIMIT_FSIZE, &limit);
                                         return act() ? 0 : 1;
                                     })
           == 0;
}

// Saves from a clean slate: the replaced functions only do their work.
class InterposedSave : public ::testing::Test
{
protected:
    void TearDown() override
    {
        interposed() = Interposed {};
        randomBytes.store(RandomBytes::fromTheKernel);
    }

    stonemarchtest::TemporaryFolder base { "preset-save" };
};
} // namespace

//==============================================================================
// Another user of the machine acts on the save's temporary name at the worst
// moments: right after the save moved its temporary file over the preset;
// when the move fails; when the write fails. Between them, a folder of theirs
// with a file in it and a link to a folder of the saving user, a file of
// theirs, or a link of theirs. Nothing of theirs, and nothing of the saving
// user behind their link, may be removed or changed; and the save says
// whether the preset was written.
namespace
{
enum class Moment
{
    afterTheRename,  // the rename works, and then the other user acts
    renameFails,     // the other user acts, and then the rename fails
    fileSizeExceeded // the write fails on a file-size limit of 0, after which the other user acts
};

enum class Planted
{
    nothing,
    folderWithALink, // a folder holding a file and a link to the saving user's folder
    file,
    link // to the saving user's folder
};

struct SharedFolderCase
{
    const char* label;
    // 01777 as the user folder is made; 0777 for a folder anyone may change
    // (no sticky bit: the other user may remove the saver's temporary file).
    mode_t folderMode;
    Moment moment;
    // What the other user puts at the temporary name, after removing what
    // stands there if they can.
    Planted planted;
    bool saved;
};

void PrintTo(const SharedFolderCase& c, std::ostream* os)
{
    *os << c.label;
}

class SaveIntoASharedFolder : public InterposedSave, public ::testing::WithParamInterface<SharedFolderCase>
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "acting as another user needs root";
        const passwd* user = ::getpwnam("nobody");
        if (user == nullptr)
            user = ::getpwnam("daemon");
        if (user == nullptr)
            GTEST_SKIP() << "neither \"nobody\" nor \"daemon\" exists";
        other = OtherUser { user->pw_uid, user->pw_gid };

        // The other user reaches the shared folder; the saving user's own
        // folder is theirs alone, as in a home folder.
        ASSERT_EQ(::chmod(base.path().c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(shared.c_str(), GetParam().folderMode), 0);
        ASSERT_EQ(::mkdir(ownFolder.c_str(), 0700), 0);
        ASSERT_TRUE(writeNew(ownFile.c_str(), "the saving user's own file"));
    }

    // What the other user puts at the temporary name path.
    std::vector<Entry> plantedAt(const std::string& path) const
    {
        switch (GetParam().planted)
        {
            case Planted::folderWithALink:
                return { { Entry::Kind::folder, path, "" },
                         { Entry::Kind::file, path + "/theirs.txt", "the other user's file" },
                         { Entry::Kind::link, path + "/link", ownFolder } };
            case Planted::file:
                return { { Entry::Kind::file, path, "the other user's file" } };
            case Planted::link:
                return { { Entry::Kind::link, path, ownFolder } };
            case Planted::nothing:
                break;
        }
        return {};
    }

    OtherUser other;
    const std::string shared = base.path() + "/User";
    const std::string ownFolder = base.path() + "/own";
    const std::string ownFile = ownFolder + "/own.txt";
};
} // namespace

TEST_P(SaveIntoASharedFolder, LeavesWhatAnotherUserPutAtItsTemporaryNameAlone)
{
    const auto& c = GetParam();
    std::vector<Entry> planted;
    std::string temporaryName;
    bool otherUserActed = false;
    const auto act = [&](const std::string& name)
    {
        temporaryName = name;
        const std::string path = shared + "/" + name;
        planted = plantedAt(path);
        otherUserActed = runAs(other,
                               [&]
                               {
                                   ::unlink(path.c_str());
                                   return make(planted);
                               });
    };

    auto& state = interposed();
    if (c.moment == Moment::fileSizeExceeded)
        state.onFileTooLarge = act;
    else
        state.onRename = act;
    state.renameFails = c.moment == Moment::renameFails;

    rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    if (c.moment == Moment::fileSizeExceeded)
    {
        rlimit limited = old;
        limited.rlim_cur = 0;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    }

    Stonemarch2AudioProcessor p;
    const bool saved = p.savePresetFile(juce::File(shared + "/Shared.vmpreset"));

    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_TRUE(otherUserActed) << "the other user could not act";
    EXPECT_EQ(saved, c.saved);
    expectIntact(planted, other.uid);
    expectIntact(
        { { Entry::Kind::folder, ownFolder, "" }, { Entry::Kind::file, ownFile, "the saving user's own file" } },
        ::geteuid());

    // The saver's temporary file is gone, moved over the preset or removed.
    std::set<std::string> expected;
    if (!planted.empty())
        expected.insert(temporaryName);
    if (c.saved)
        expected.insert("Shared.vmpreset");
    EXPECT_EQ(namesIn(shared), expected);
    if (c.saved)
    {
        EXPECT_NE(contentOf(shared + "/Shared.vmpreset").find("presetName=\"Shared\""), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Moments, SaveIntoASharedFolder,
    ::testing::Values(
        SharedFolderCase { "folder with a link planted after the rename", 01777, Moment::afterTheRename,
                           Planted::folderWithALink, true },
        SharedFolderCase { "failing rename in the user folder", 01777, Moment::renameFails, Planted::nothing, false },
        SharedFolderCase { "failing rename after a swap for a file", 0777, Moment::renameFails, Planted::file, false },
        SharedFolderCase { "failing rename after a swap for a folder with a link", 0777, Moment::renameFails,
                           Planted::folderWithALink, false },
        SharedFolderCase { "failing rename after a swap for a link", 0777, Moment::renameFails, Planted::link, false },
        SharedFolderCase { "failing write then a swap for a file", 0777, Moment::fileSizeExceeded, Planted::file,
                           false },
        SharedFolderCase { "failing write then a swap for a link", 0777, Moment::fileSizeExceeded, Planted::link,
                           false }),
    LabelParamName());

//==============================================================================
// The temporary name comes from the kernel's random source, 64 bits of it,
// so that another user who has seen earlier names cannot take the next ones
// first; without those bytes nothing is saved.
TEST_F(InterposedSave, TheTemporaryNameHoldsSixtyFourBitsFromTheKernelWhateverThePresetsName)
{
    randomBytes.store(RandomBytes::known);
    Stonemarch2AudioProcessor p;
    ASSERT_TRUE(p.savePresetFile(juce::File(base.path() + "/A.vmpreset")));
    ASSERT_TRUE(p.savePresetFile(juce::File(base.path() + "/A much longer name for a preset.vmpreset")));

    const auto& names = interposed().renamedFrom;
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0].find(knownRandomHex), std::string::npos) << names[0];
    EXPECT_EQ(names[1], names[0]) << "the name depends on nothing but the random bytes";
    EXPECT_EQ(names[0].front(), '.');
    EXPECT_FALSE(juce::File(base.path() + "/" + names[0]).hasFileExtension(".vmpreset"));
}

TEST_F(InterposedSave, WithoutRandomBytesFromTheKernelNothingIsWritten)
{
    const std::string existing = base.path() + "/Keep.vmpreset";
    ASSERT_TRUE(writeNew(existing.c_str(), "the preset as it was"));

    randomBytes.store(RandomBytes::missing);
    Stonemarch2AudioProcessor p;
    EXPECT_FALSE(p.savePresetFile(juce::File(existing)));
    EXPECT_FALSE(p.savePresetFile(juce::File(base.path() + "/New.vmpreset")));

    EXPECT_EQ(namesIn(base.path()), std::set<std::string> { "Keep.vmpreset" });
    EXPECT_EQ(contentOf(existing), "the preset as it was");
}
