#include "PresetFolderMenu.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A folder open for reading, entry by entry.
class FolderReader
{
public:
    // Opens the folder name, relative to the folder open on parentFd (or to
    // AT_FDCWD for a full path). Links are followed. O_DIRECTORY refuses
    // anything but a folder before opening it, so a FIFO or device is never
    // opened; O_NONBLOCK keeps the call from waiting in any case.
    FolderReader(int parentFd, const char* name)
    {
        const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return;
        dir = ::fdopendir(fd);
        if (dir == nullptr)
            ::close(fd);
    }

    ~FolderReader()
    {
        if (dir != nullptr)
            ::closedir(dir);
    }

    FolderReader(const FolderReader&) = delete;
    FolderReader& operator=(const FolderReader&) = delete;

    // The descriptor the folder is open on; valid only once next() has
    // returned an entry, since a folder that could not be opened has none.
    int descriptor() const { return ::dirfd(dir); }

    // The next entry, "." and ".." passed over; nullptr at the end, on an
    // error, or when the folder could not be opened. The entry is valid until
    // the next call.
    const dirent* next()
    {
        if (dir == nullptr)
            return nullptr;

        while (const dirent* entry = ::readdir(dir))
        {
            const char* n = entry->d_name;
            const bool isDotOrDotDot = n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0'));
            if (!isDotOrDotDot)
                return entry;
        }
        return nullptr;
    }

private:
    DIR* dir = nullptr;
};

// Whether entry, read from the folder open on folderFd, is a folder. Only an
// entry whose type the folder does not give, or a link, is stat'ed (following
// the link); stat opens nothing.
bool isFolder(int folderFd, const dirent& entry)
{
    if (entry.d_type == DT_DIR)
        return true;
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return false;

    struct stat info
    {
    };
    return ::fstatat(folderFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

bool isPresetName(const juce::String& name)
{
    return name.endsWithIgnoreCase(".vmpreset");
}

// One call of addFolder: where its preset files go and how many more entries
// it may read.
class Listing
{
public:
    Listing(juce::Array<juce::File>& presetFiles, int firstPresetItemId)
        : presetFiles(presetFiles),
          firstPresetItemId(firstPresetItemId)
    {
    }

    // Lists folder (its full path, ending in a separator) into menu.
    void listTopFolder(FolderReader& reader, const juce::String& folderPath, juce::PopupMenu& menu)
    {
        readEntries(reader, menu,
                    [&](const dirent& entry, const juce::String& name)
                    {
                        if (isFolder(reader.descriptor(), entry))
                            addSubFolder(reader.descriptor(), entry.d_name, folderPath + name, name, menu);
                        else if (isPresetName(name))
                            addPreset(folderPath + name, menu);
                    });
    }

private:
    juce::Array<juce::File>& presetFiles;
    const int firstPresetItemId;
    int entriesLeft = PresetFolderMenu::entriesPerListing;

    // Calls addEntry (entry, its name) for each entry of reader that is not
    // hidden, and stops at either bound. Hidden entries count as read.
    template <typename AddEntry>
    void readEntries(FolderReader& reader, juce::PopupMenu& menu, AddEntry&& addEntry)
    {
        for (int read = 0;; ++read)
        {
            if (read == PresetFolderMenu::entriesPerFolder || entriesLeft == 0)
            {
                if (reader.next() != nullptr)
                    menu.addItem(PresetFolderMenu::moreNotShownItemId, PresetFolderMenu::moreNotShownText, false,
                                 false);
                return;
            }

            const dirent* entry = reader.next();
            if (entry == nullptr)
                return;
            --entriesLeft;

            if (entry->d_name[0] == '.')
                continue;
            // The same conversion of the name as juce::File's own listing.
            const juce::String name(juce::CharPointer_UTF8(entry->d_name));
            addEntry(*entry, name);
        }
    }

    // A sub-menu titled name with the preset files of the sub-folder fileName
    // (in the folder open on parentFd, at path); its own sub-folders are
    // passed over unless their names are preset names, as for any entry.
    void addSubFolder(int parentFd, const char* fileName, const juce::String& path, const juce::String& name,
                      juce::PopupMenu& menu)
    {
        juce::PopupMenu subMenu;
        FolderReader reader(parentFd, fileName);
        const juce::String subFolderPath = path + juce::File::getSeparatorString();
        readEntries(reader, subMenu,
                    [&](const dirent&, const juce::String& childName)
                    {
                        if (isPresetName(childName))
                            addPreset(subFolderPath + childName, subMenu);
                    });
        menu.addSubMenu(name, std::move(subMenu), true);
    }

    void addPreset(const juce::String& path, juce::PopupMenu& menu)
    {
        // The path is built from the folder's own and a name read from it:
        // nothing in it needs resolving.
        const auto file = juce::File::createFileWithoutCheckingPath(path);
        menu.addItem(firstPresetItemId + presetFiles.size(), file.getFileNameWithoutExtension(), true, false);
        presetFiles.add(file);
    }
};
} // namespace

void PresetFolderMenu::addFolder(const juce::File& folder, juce::PopupMenu& menu, juce::Array<juce::File>& presetFiles,
                                 int firstPresetItemId)
{
    const juce::String& path = folder.getFullPathName();
    if (path.isEmpty())
        return;

    FolderReader reader(AT_FDCWD, path.toRawUTF8());
    Listing(presetFiles, firstPresetItemId).listTopFolder(reader, juce::File::addTrailingSeparator(path), menu);
}
