// Preset files, preset text and the preset folders.

#include "Stonemarch2AudioProcessor.h"
#include "Stonemarch2InputLimits.h"
#include "Stonemarch2StateText.h"
#include "Stonemarch2XmlPreScan.h"

#include <cerrno>
#include <cstring>
#include <limits>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const char* const errorLoadingPresetName = "Error Loading Preset";

using stonemarch::limits::maxPresetFileBytes;

// Reads a preset file's bytes into text, as juce::File::loadFileAsString
// would decode them. Only a regular file of at most maxPresetFileBytes is
// read: a FIFO would block the message thread forever, a device such as
// /dev/zero never ends, and JUCE's parser takes time in the square of some
// shapes of text. The limit is on the bytes as stored: a UTF-16 file decodes
// to at most half again as many bytes of UTF-8 and a Windows-1252 one to at
// most three times as many, but only in characters that are not ASCII, which
// the parser reads in time proportional to their number (its slow shapes,
// character references and attribute names, are ASCII, and take half the
// room in UTF-16). The checks are made on the open descriptor, so the
// file cannot be swapped between the check and the read; O_NONBLOCK keeps the
// open itself from waiting for a FIFO's writer. Returns false for anything
// that cannot be read this way.
bool readPresetFileText(const juce::File& source, juce::String& text)
{
    const juce::String path = source.getFullPathName();
    if (path.isEmpty())
        return false;

    int fd = -1;
    do
        fd = ::open(path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;

    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0
        || static_cast<unsigned long long>(info.st_size) > maxPresetFileBytes)
    {
        ::close(fd);
        return false;
    }

    // The file may have grown since the fstat, so the read itself stops as
    // soon as it holds more than the limit.
    std::string bytes;
    bool failed = false;
    while (bytes.size() <= maxPresetFileBytes)
    {
        char chunk[4096];
        const ssize_t n = ::read(fd, chunk, sizeof(chunk));
        if (n > 0)
            bytes.append(chunk, static_cast<size_t>(n));
        else if (n == 0)
            break;
        else if (errno != EINTR)
        {
            failed = true;
            break;
        }
    }
    ::close(fd);

    if (failed || bytes.size() > maxPresetFileBytes)
        return false;

    text = juce::String::createStringFromData(bytes.data(), static_cast<int>(bytes.size()));
    return true;
}

// Parses a preset document. JUCE's parser hands back an element whose start
// tag was cut short (a file truncated between two attributes, or after the
// tag name) without reporting an error, which would apply a partial preset
// with zeros for the rest; a document that does not end with '>' is refused.
//
// Text that JUCE's parser mishandles is refused as well: clipboard text may
// hold broken UTF-8 (JUCE takes another program's selection as it comes), and
// any text may hold deep nesting, a reference cut short, a processing
// instruction or a DTD that crashes or hangs the parser (see
// isParsableXmlText).
std::unique_ptr<juce::XmlElement> parsePresetDocument(const juce::String& text)
{
    const char* raw = text.toRawUTF8();
    const auto numBytes = std::strlen(raw);
    if (numBytes > static_cast<size_t>(std::numeric_limits<int>::max())
        || !stonemarch::isParsableXmlText(raw, static_cast<int>(numBytes)))
        return nullptr;

    if (!text.trimEnd().endsWithChar('>'))
        return nullptr;

    juce::XmlDocument document(text);
    return document.getDocumentElement();
}

// A name for a save's temporary file: ".presetsave_", 16 hex digits, ".tmp".
// The digits are 64 bits from the kernel's random source, so that another
// user who has seen earlier names cannot tell the next ones and take them
// first. Hidden and not ending in ".vmpreset", the preset menu never lists
// it; its length does not depend on the preset's name, so any name the
// destination can take leaves room for it. False when the kernel gives no
// random bytes.
bool makeTemporaryName(std::string& name)
{
    unsigned char bytes[8];
    size_t done = 0;
    while (done < sizeof(bytes))
    {
        const ssize_t n = ::getrandom(bytes + done, sizeof(bytes) - done, 0);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }

    const char* const digits = "0123456789abcdef";
    name = ".presetsave_";
    for (const unsigned char b : bytes)
    {
        name += digits[b >> 4];
        name += digits[b & 0x0f];
    }
    name += ".tmp";
    return true;
}
} // namespace

void Stonemarch2AudioProcessor::writePresetAttributes(juce::XmlElement& element)
{
    element.setAttribute("pluginVersion", JucePlugin_VersionString);
    element.setAttribute("presetName", presetName);

    for (int i = 0; i < numParameters; ++i)
        element.setAttribute(juce::String(i), stonemarch::presetValueText(paramManager->getNormalisedValue(i)));
}

bool Stonemarch2AudioProcessor::savePresetFile(juce::File destination)
{
    presetName = destination.getFileNameWithoutExtension();

    juce::XmlElement element(presetRootTag);
    writePresetAttributes(element);

    parametersChanged.store(true, std::memory_order_relaxed);

    // The declaration, an empty line, the element wrapped after 60 columns,
    // CR LF line ends.
    juce::XmlElement::TextFormat format;
    format.customEncoding = "UTF-8";
    format.lineWrapLength = 60;

    juce::MemoryOutputStream text;
    element.writeTo(text, format);

    // A File without a path has no folder to write into.
    if (destination == juce::File())
        return false;

    // Written to a temporary file beside the destination and moved over it,
    // so that an existing preset is replaced whole or not at all.
    //
    // The user folder is shared by every user of the machine, and another
    // user may act on any name in it at any moment. So the save opens the
    // destination's folder once and takes every name relative to it; makes
    // its temporary file only where no file or link of that name exists yet
    // (see writeNewFile), under a name nobody can foresee (a name that is
    // taken is replaced by another one); and never acts on the temporary name
    // again once the file has been moved away from it: whatever stands there
    // then is someone else's. A move that fails removes the file only while
    // the name still holds it (see removeCreatedFile). O_PATH: the *at calls
    // need no more than leave to search the folder, as a save by path did.
    //
    // A save killed half-way (by the file-size limit signal, say) leaves the
    // temporary file behind, which the preset menu never lists.
    const juce::String folderPath = destination.getParentDirectory().getFullPathName();
    int folder = -1;
    do
        folder = ::open(folderPath.toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (folder < 0 && errno == EINTR);
    if (folder < 0)
        return false;

    const std::string fileName = destination.getFileName().toStdString();
    bool saved = false;
    constexpr int attempts = 4;
    for (int attempt = 0; attempt < attempts; ++attempt)
    {
        std::string temporaryName;
        if (!makeTemporaryName(temporaryName))
            break;

        int held = -1;
        const auto written =
            stonemarch::writeNewFile(folder, temporaryName.c_str(), text.getData(), text.getDataSize(), held);
        if (written == stonemarch::NewFileResult::nameTaken)
            continue;
        if (written != stonemarch::NewFileResult::written)
            break;

        saved = ::renameat(folder, temporaryName.c_str(), folder, fileName.c_str()) == 0;
        if (!saved)
            stonemarch::removeCreatedFile(folder, temporaryName.c_str(), held);
        ::close(held);
        break;
    }

    ::close(folder);
    return saved;
}

void Stonemarch2AudioProcessor::loadPresetFile(juce::File source)
{
    // The file is read as text first, so a preset cannot pull in other files
    // through external entities. The names it holds leave JUCE's string pool
    // once the element has gone.
    const stonemarch::ScopedPooledNameRelease releaseNames;
    std::unique_ptr<juce::XmlElement> element;
    juce::String text;
    if (readPresetFileText(source, text))
        element = parsePresetDocument(text);

    if (element != nullptr && element->hasTagName(presetRootTag))
        applyPresetXml(*element);
    else
        presetName = errorLoadingPresetName;
}

void Stonemarch2AudioProcessor::getPresetAsText(juce::String& out)
{
    juce::XmlElement element(presetRootTag);
    writePresetAttributes(element);

    out = element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

void Stonemarch2AudioProcessor::loadPresetFromText(const juce::String& text)
{
    // Text longer than any preset is not one (and JUCE's parser would take
    // time in the square of some shapes of it).
    if (text.getNumBytesAsUTF8() > stonemarch::limits::maxPresetTextBytes)
        return;

    // The names the text holds leave JUCE's string pool once the element has
    // gone.
    const stonemarch::ScopedPooledNameRelease releaseNames;
    const std::unique_ptr<juce::XmlElement> element = parsePresetDocument(text);

    if (element != nullptr)
        applyPresetXml(*element);
}

void Stonemarch2AudioProcessor::setPresetName(const juce::String& name)
{
    presetName = name;
}

void Stonemarch2AudioProcessor::applyPresetXml(const juce::XmlElement& element)
{
    if (!element.hasTagName(presetRootTag))
        return;

    // A name longer than maxPresetNameLength characters is cut to that
    // length, so that the preset text the plug-in copies stays within what it
    // takes back as pasted text.
    presetName = element.getStringAttribute("presetName").substring(0, stonemarch::limits::maxPresetNameLength);

    for (int i = 0; i < numParameters; ++i)
    {
        const juce::String name(i);
        double number = 0.0;
        if (element.hasAttribute(name))
            number = stonemarch::readLeadingNumber(element.getStringAttribute(name));

        float value = 0.0f;
        if (stonemarch::limitRestoredValue(number, value))
            setParameterNotifyingHost(i, value);
    }

    updateHostDisplay();
    parametersChanged.store(true, std::memory_order_relaxed);
}

stonemarch::NewFileResult stonemarch::writeNewFile(int folder, const char* name, const void* data, size_t numBytes,
                                                   int& held)
{
    // O_EXCL with O_CREAT fails on any existing name, a link included, and
    // never follows a link; O_NOFOLLOW says the same for older kernels' sake.
    int fd = -1;
    do
        fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return errno == EEXIST ? NewFileResult::nameTaken : NewFileResult::failed;

    // A short write (a full disk, a file-size limit whose signal is
    // ignored) ends the loop as a failure.
    const auto* bytes = static_cast<const char*>(data);
    size_t done = 0;
    bool failed = false;
    while (done < numBytes)
    {
        const ssize_t n = ::write(fd, bytes + done, numBytes - done);
        if (n > 0)
            done += static_cast<size_t>(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
        {
            failed = true;
            break;
        }
    }

    // The second descriptor outlives the close, which reports the write's
    // last errors (on a network file system, say).
    const int second = failed ? -1 : ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (second < 0)
    {
        removeCreatedFile(folder, name, fd);
        ::close(fd);
        return NewFileResult::failed;
    }

    if (::close(fd) != 0)
    {
        removeCreatedFile(folder, name, second);
        ::close(second);
        return NewFileResult::failed;
    }

    held = second;
    return NewFileResult::written;
}

void stonemarch::removeCreatedFile(int folder, const char* name, int held)
{
    // The identity is compared while held keeps the file open, so its inode
    // cannot have been freed and given to a file someone else made. (Where
    // others may rename in the folder, the name can still change between the
    // check and the unlink; in the sticky user folder only the file's owner
    // and root can.)
    struct stat created
    {
    };
    struct stat named
    {
    };
    if (::fstat(held, &created) != 0 || ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    if (named.st_dev == created.st_dev && named.st_ino == created.st_ino)
        ::unlinkat(folder, name, 0);
}

namespace
{
// Set only by test programs (setPresetFolderBaseForTests); empty in the plug-in.
juce::File& presetFolderBaseForTests()
{
    static juce::File base;
    return base;
}
} // namespace

void setPresetFolderBaseForTests(const juce::File& base)
{
    presetFolderBaseForTests() = base;
}

juce::File getPresetFolder(int kind)
{
    juce::File result;
    const juce::File& testBase = presetFolderBaseForTests();
    const juce::File base = testBase != juce::File()
                                ? testBase
                                : juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory);

    if (base.getFullPathName().isNotEmpty() && base.exists())
    {
        switch (kind)
        {
            case 0:
                result = base.getChildFile("Audio Velmora/SM2/Presets/Factory");
                break;
            case 1:
                result = base.getChildFile("Audio Velmora/SM2/Presets/User");
                break;
            case 2:
                result = base;
                break;
            default:
                break;
        }
    }

    return result;
}
