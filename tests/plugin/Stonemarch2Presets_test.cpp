// Preset files, preset text and the preset folders.

#include "Stonemarch2AudioProcessor.h"
#include "Stonemarch2InputLimits.h"
#include "CommaLocaleGuard.h"
#include "FloatBits.h"
#include "ParameterValues.h"
#include "TestNames.h"
#include "SpecialFiles.h"
#include "TemporaryFolder.h"
#include "RepeatedText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <memory>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace
{
// Six distinct values that need all their digits, and the flag cleared.
void prepare(Stonemarch2AudioProcessor& p)
{
    // Parameters 0 to 5 get these values in order. The flag is cleared after all six are set, so
    // that a later check of parametersChanged shows only what the call under test did to it.
    const float values[] = { 0.123456789f, 0.3f, 0.0001f, 1.0f / 3.0f, 0.999f, 0.25f };
    for (int i = 0; i < 6; ++i)
        p.setParameter(i, values[i]);
    p.parametersChanged = false;
}

// Widens the float to double and prints it with up to 20 significant digits, the form the preset
// text is expected in; %g drops trailing zeros, so 0.5f gives "0.5" while 0.3f gives
// "0.30000001192092895508".
std::string percent20g(float v)
{
    // 64 bytes hold any %.20g text of a float: a sign, 20 digits, the point and an exponent such
    // as "e-45".
    char text[64];
    std::snprintf(text, sizeof(text), "%.20g", static_cast<double>(v));
    return text;
}

// Each test gets a fresh temporary folder. folder is built from temporary's path, so temporary
// must stay declared first: members are initialised in declaration order.
class PresetFolder : public ::testing::Test
{
protected:
    stonemarchtest::TemporaryFolder temporary { "presets" };
    const juce::File folder { temporary.path() };
};
} // namespace

//==============================================================================
TEST_F(PresetFolder, SavingAndLoadingBringsBackTheSameValuesAndName)
{
    // Saving takes the preset name from the file name without its extension and raises the saver's
    // flag. The second processor's flag is cleared first, so the last check shows that loading
    // raises it too.
    Stonemarch2AudioProcessor a;
    prepare(a);
    const auto file = folder.getChildFile("Punchy Drums.vmpreset");
    ASSERT_TRUE(a.savePresetFile(file));
    EXPECT_EQ(a.presetName, "Punchy Drums");
    EXPECT_TRUE(a.parametersChanged.load());

    Stonemarch2AudioProcessor b;
    b.parametersChanged = false;
    b.loadPresetFile(file);
    EXPECT_EQ(allValues(b), allValues(a));
    EXPECT_EQ(b.presetName, "Punchy Drums");
    EXPECT_TRUE(b.parametersChanged.load());
}

TEST_F(PresetFolder, TheFileHasTheDeclarationWrappedAttributesAndCrLfLineEnds)
{
    // Only parameter 0 is printed through percent20g here; the other five defaults are written out
    // in the text as they must appear.
    Stonemarch2AudioProcessor p;
    const auto file = folder.getChildFile("Default Preset.vmpreset");
    ASSERT_TRUE(p.savePresetFile(file));

    juce::MemoryBlock mb;
    ASSERT_TRUE(file.loadFileAsData(mb));
    // The bytes are compared raw, so the CR LF ends and the blank line after the declaration are
    // checked exactly, with no line-end conversion by a text read.
    const std::string text(static_cast<const char*>(mb.getData()), mb.getSize());

    // The attributes already on a line are counted before each new one; past
    // 60 bytes the next one starts a line indented by the tag's length + 1,
    // then comes the attribute's own leading blank.
    const std::string indent(14 + 1, ' ');
    // Worked through the wrap rule: on the second line, " 1=\"0\"" and " 2=\"0\"" take 6 bytes
    // each and attribute 3 takes 26, so 38 bytes come before attribute 4, which stays; after it
    // the line holds 65, so attribute 5 starts a new line.
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                 "<SM2PresetFile pluginVersion=\"2.0.1\" presetName=\"Default Preset\" 0=\""
                                 + percent20g(p.getParameter(0)) + "\"\r\n" + indent
                                 + "1=\"0\" 2=\"0\" 3=\"0.3333333432674407959\" 4=\"0.16666667163372039795\"\r\n"
                                 + indent + "5=\"1\"/>\r\n";
    EXPECT_EQ(text, expected);
}

TEST_F(PresetFolder, SavingOverAnExistingPresetReplacesItWhole)
{
    const auto file = folder.getChildFile("Old.vmpreset");
    // 4000 bytes of 'x' are longer than the preset that replaces them. A save that wrote over the
    // old bytes without cutting the file short would leave 'x' at the end, and endsWith would
    // fail.
    ASSERT_TRUE(file.replaceWithText(std::string(4000, 'x')));

    Stonemarch2AudioProcessor p;
    ASSERT_TRUE(p.savePresetFile(file));
    const auto text = file.loadFileAsString();
    EXPECT_TRUE(text.startsWith("<?xml"));
    EXPECT_TRUE(text.endsWith("/>\r\n"));
    // One file in the folder means the save left no temporary file beside the preset.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);
}

TEST_F(PresetFolder, AFailedWriteReturnsFalseButStillNamesThePresetAndRaisesTheFlag)
{
    Stonemarch2AudioProcessor p;
    p.parametersChanged = false;
    // The folder "missing" does not exist, so the write fails. The name and the flag are set all
    // the same.
    EXPECT_FALSE(p.savePresetFile(folder.getChildFile("missing/Lost Preset.vmpreset")));
    EXPECT_EQ(p.presetName, "Lost Preset");
    EXPECT_TRUE(p.parametersChanged.load());

    // A default juce::File has no path, so the save fails and the name taken from it is empty.
    EXPECT_FALSE(p.savePresetFile(juce::File()));
    EXPECT_EQ(p.presetName, "");
}

// The parameter is the soft file-size limit, in bytes, that is in force during the save.
class FailedWrite : public PresetFolder, public ::testing::WithParamInterface<rlim_t>
{
};

TEST_P(FailedWrite, LeavesAnExistingPresetUntouched)
{
    // A file-size limit makes the write fail outright (limit 0) or stop short
    // (a partial write, as on a full disk), whoever runs the test.
    const auto file = folder.getChildFile("Keep.vmpreset");
    // The original is written before the limit is set, so it is complete on disk when the save
    // starts.
    const juce::String original = "<SM2PresetFile presetName=\"Keep\" 0=\"0.5\"/>";
    ASSERT_TRUE(file.replaceWithText(original));

    Stonemarch2AudioProcessor p;
    prepare(p);

    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit fails with an error instead, and the save can report false.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    // Only the soft limit changes, and the hard limit stays as it was, so the later setrlimit with
    // old may raise it again without privilege.
    limited.rlim_cur = GetParam();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);

    const bool written = p.savePresetFile(file);

    // The limit and the handler are restored before any check, so the checks and the rest of the
    // run write without a limit.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(written);
    // The old content stays intact, and no second file is left. So a failed or partial write never
    // touches the preset at its final name.
    EXPECT_EQ(file.loadFileAsString(), original);
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFiles), 1);
}

INSTANTIATE_TEST_SUITE_P(FileSizeLimits, FailedWrite, ::testing::Values(rlim_t { 0 }, rlim_t { 100 }),
                         NumberParamName("LimitOf", "Bytes"));

namespace
{
// writeNewFile into folder, by name; closes the descriptor it keeps.
stonemarch::NewFileResult writeNewFileIn(const juce::File& folder, const char* name, const void* data, size_t numBytes)
{
    // O_PATH opens the folder only as a handle for calls relative to it; writeNewFile takes that
    // descriptor and a bare name. O_CLOEXEC keeps the handle from passing to a program that a
    // child process runs.
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened maps to failed, the same result as a failed write.
    if (fd < 0)
        return stonemarch::NewFileResult::failed;
    // writeNewFile may leave a descriptor of the new file here. It stays -1 when there is none,
    // and that is why it is closed only when it is 0 or more.
    int held = -1;
    const auto result = stonemarch::writeNewFile(fd, name, data, numBytes, held);
    if (held >= 0)
        ::close(held);
    ::close(fd);
    return result;
}
} // namespace

// The temporary file of a save is made only under a name that nothing holds
// yet: in the user folder, which every user of the machine can write, another
// user could have put a link there that leads into one of the saver's files.
struct TakenNameCase
{
    // The label names the test instance.
    const char* label;
    // Puts something at path; target is a file elsewhere that must stay as it is.
    std::function<void(const juce::File& path, const juce::File& target)> occupy;
};

class NewFileName : public PresetFolder, public ::testing::WithParamInterface<TakenNameCase>
{
};

TEST_P(NewFileName, IsNeverWrittenThroughWhatAlreadyHoldsIt)
{
    // The name is fixed, so the occupant can be put there before the call. writeNewFile must then
    // report nameTaken rather than follow a link, write into a file someone else made, or fail in
    // some other way.
    const auto path = folder.getChildFile(".presetsave_0badf00d.tmp");
    const auto target = folder.getChildFile("elsewhere/own file.txt");
    ASSERT_TRUE(target.getParentDirectory().createDirectory());
    ASSERT_TRUE(target.replaceWithText("the saving user's own file"));
    GetParam().occupy(path, target);

    const char bytes[] = "<SM2PresetFile/>";
    // sizeof minus 1 leaves out the terminating zero.
    EXPECT_EQ(writeNewFileIn(folder, path.getFileName().toRawUTF8(), bytes, sizeof(bytes) - 1),
              stonemarch::NewFileResult::nameTaken);

    // The target keeps its text, so a link to it was not written through.
    EXPECT_EQ(target.loadFileAsString(), "the saving user's own file");
    // missing.txt still does not exist, so a link that leads nowhere did not make its target come
    // into being.
    EXPECT_FALSE(target.getSiblingFile("missing.txt").exists());
}

// There are four occupants: a link to an existing file, a link to nothing, a plain file and a
// folder. Each one must give nameTaken.
INSTANTIATE_TEST_SUITE_P(
    Taken, NewFileName,
    ::testing::Values(TakenNameCase { "LinkToAFile", [](const juce::File& path, const juce::File& target)
                                      { ASSERT_TRUE(target.createSymbolicLink(path, false)); } },
                      TakenNameCase {
                          "LinkToNothing", [](const juce::File& path, const juce::File& target)
                          { ASSERT_TRUE(target.getSiblingFile("missing.txt").createSymbolicLink(path, false)); } },
                      TakenNameCase { "File", [](const juce::File& path, const juce::File&)
                                      { ASSERT_TRUE(path.replaceWithText("someone else's")); } },
                      TakenNameCase { "Folder", [](const juce::File& path, const juce::File&)
                                      { ASSERT_TRUE(path.createDirectory()); } }),
    LabelParamName());

// The file is written whole; under a 100-byte limit the 3000-byte write stops short and must leave
// nothing; a name under a folder that does not exist fails.
TEST_F(PresetFolder, ANewFileHoldsExactlyTheBytesOrIsNotThere)
{
    const auto path = folder.getChildFile("new.tmp");
    const std::string bytes(3000, 'x');
    // The test checks the exact byte content, not only the result, because written alone would not
    // show a short write.
    ASSERT_EQ(writeNewFileIn(folder, "new.tmp", bytes.data(), bytes.size()), stonemarch::NewFileResult::written);
    EXPECT_EQ(path.loadFileAsString().toStdString(), bytes);

    // A file-size limit stops the write short: nothing is left behind.
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = old;
    limited.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    const auto cut = writeNewFileIn(folder, "cut.tmp", bytes.data(), bytes.size());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The cut write is reported as failed, not as a shorter success.
    EXPECT_EQ(cut, stonemarch::NewFileResult::failed);
    // The partial file has been removed again, so no cut file stays behind under the name.
    EXPECT_FALSE(folder.getChildFile("cut.tmp").exists());
    // A name inside a folder that does not exist gives failed rather than nameTaken.
    EXPECT_EQ(writeNewFileIn(folder, "missing/new.tmp", bytes.data(), bytes.size()), stonemarch::NewFileResult::failed);
}

// After a failure the file made is removed only while its name still holds
// it: whatever else stands there now, someone else put there, a link to the
// file made included.
struct ReplacedNameCase
{
    // The label names the test instance.
    const char* label;
    // Puts something else at the name of the file made, or nothing.
    std::function<void(const juce::File& made)> replace;
    // This is true when the name made.tmp must be gone from the listing after removeCreatedFile.
    bool removed;
};

// This gives gtest a printer that shows only the label. Without it, gtest would print the struct
// as raw bytes, since its std::function member has no printer.
void PrintTo(const ReplacedNameCase& c, std::ostream* os)
{
    *os << c.label;
}

class CreatedFileRemoval : public PresetFolder, public ::testing::WithParamInterface<ReplacedNameCase>
{
protected:
    // The listing holds the file names in the folder, without subfolders. It is sorted with letter
    // case counting, so two listings compare the same whatever order the folder returns.
    juce::StringArray names() const
    {
        juce::StringArray result;
        for (const auto& f : folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*"))
            result.add(f.getFileName());
        // The false argument means letter case is not ignored.
        result.sort(false);
        return result;
    }
};

// writeNewFile makes made.tmp and keeps its descriptor in held. The case then changes what the
// name holds. expected is the listing after that change, minus made.tmp only when the case says
// the name still holds the file made.
TEST_P(CreatedFileRemoval, RemovesTheNameOnlyWhileItHoldsTheFileMade)
{
    const int fd = ::open(folder.getFullPathName().toRawUTF8(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int held = -1;
    // The call must give written, because held must hold the file made for removeCreatedFile to
    // compare against.
    ASSERT_EQ(stonemarch::writeNewFile(fd, "made.tmp", "made", 4, held), stonemarch::NewFileResult::written);
    const auto made = folder.getChildFile("made.tmp");
    GetParam().replace(made);
    auto expected = names();
    if (GetParam().removed)
        expected.removeString("made.tmp");

    // removeCreatedFile is given the kept descriptor of the file made. held is closed only
    // afterwards, so the file made stays open while the call runs.
    stonemarch::removeCreatedFile(fd, "made.tmp", held);
    ::close(held);
    ::close(fd);

    EXPECT_EQ(names(), expected);
}

INSTANTIATE_TEST_SUITE_P(Names, CreatedFileRemoval,
                         ::testing::Values(ReplacedNameCase { "the file made", [](const juce::File&) {}, true },
                                           ReplacedNameCase { "another file",
                                                              [](const juce::File& made)
                                                              {
                                                                  // The new file has the same four bytes, "made". Only
                                                                  // its identity, not its content, tells it from the
                                                                  // file made.
                                                                  ASSERT_TRUE(made.deleteFile());
                                                                  ASSERT_TRUE(made.replaceWithText("made"));
                                                              },
                                                              false },
                                           ReplacedNameCase { "a link to the file made, moved away",
                                                              [](const juce::File& made)
                                                              {
                                                                  // The file made now lives on as moved.tmp, and
                                                                  // made.tmp is a link that leads to it. The name
                                                                  // holds a link and not the file, so it stays.
                                                                  // moved.tmp stays too, since it is not the name
                                                                  // being removed.
                                                                  const auto moved = made.getSiblingFile("moved.tmp");
                                                                  ASSERT_TRUE(made.moveFileTo(moved));
                                                                  ASSERT_TRUE(moved.createSymbolicLink(made, false));
                                                              },
                                                              false },
                                           ReplacedNameCase { "a folder",
                                                              [](const juce::File& made)
                                                              {
                                                                  // The name now holds a folder, which must stay.
                                                                  ASSERT_TRUE(made.deleteFile());
                                                                  ASSERT_TRUE(made.createDirectory());
                                                              },
                                                              false },
                                           ReplacedNameCase {
                                               "nothing",
                                               [](const juce::File& made) { ASSERT_TRUE(made.deleteFile()); }, false }),
                         LabelParamName());

// A save that the file-size limit signal kills (its default action) leaves its
// empty temporary file behind; the preset menu, which lists a folder without
// hidden files and takes only ".vmpreset" files, must never show it.
TEST_F(PresetFolder, ASaveKilledByTheFileSizeLimitLeavesOnlyAFileThePresetMenuDoesNotList)
{
    // EXPECT_EXIT runs the block in a child process. So the limit of 0 and the default action of
    // SIGXFSZ apply only there, and the first byte written kills the child. If _Exit(0) is
    // reached, the child ended normally and the expectation fails.
    const auto file = folder.getChildFile("Killed.vmpreset");

    EXPECT_EXIT(
        {
            rlimit limited {};
            getrlimit(RLIMIT_FSIZE, &limited);
            limited.rlim_cur = 0;
            setrlimit(RLIMIT_FSIZE, &limited);
            std::signal(SIGXFSZ, SIG_DFL);
            Stonemarch2AudioProcessor p;
            p.savePresetFile(file);
            std::_Exit(0);
        },
        ::testing::KilledBySignal(SIGXFSZ), "");

    // The only thing left is the temporary file, made before the first write. It is empty because
    // the limit let no byte in.
    const auto everything = folder.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
    ASSERT_EQ(everything.size(), 1) << "the killed save leaves its temporary file";
    EXPECT_EQ(everything[0].getSize(), 0);

    // The listing leaves out hidden files, as the preset menu does. None of what it shows may
    // carry the preset extension. An empty listing passes.
    const auto listed =
        folder.findChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, false, "*");
    for (const auto& f : listed)
        EXPECT_FALSE(f.hasFileExtension(".vmpreset")) << f.getFileName();
}
//==============================================================================
struct BadFileCase
{
    // The name names the test instance.
    const char* name;
    const char* content; // nullptr: no file at all
};

class UnreadablePresetFile : public PresetFolder, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(UnreadablePresetFile, NamesThePresetAsAnErrorAndChangesNoValue)
{
    const auto file = folder.getChildFile("bad.vmpreset");
    // Only the Missing case has no content, so only there does no file exist to load.
    if (GetParam().content != nullptr)
    {
        ASSERT_TRUE(file.replaceWithText(GetParam().content));
    }

    Stonemarch2AudioProcessor p;
    prepare(p);
    // The values are taken after prepare, so the check shows that no attribute of a broken file
    // was applied, not even those read before the point where it breaks.
    const auto before = allValues(p);
    p.loadPresetFile(file);

    EXPECT_EQ(p.presetName, "Error Loading Preset");
    EXPECT_EQ(allValues(p), before);
    // The flag stays as prepare left it, so a failed load raises nothing. Only the name changes,
    // to the error text.
    EXPECT_FALSE(p.parametersChanged.load());
}

// The cases are: no file, an empty file, plain words, text cut off at three different points,
// another root tag, and bytes that are not text. Every one must end in the error name.
INSTANTIATE_TEST_SUITE_P(
    Files, UnreadablePresetFile,
    ::testing::Values(BadFileCase { "Missing", nullptr }, BadFileCase { "Empty", "" },
                      BadFileCase { "NotXml", "just some words" },
                      BadFileCase { "TruncatedBetweenAttributes", "<SM2PresetFile presetName=\"x\" 0=\"0.5\"" },
                      BadFileCase { "TruncatedAfterTheTag", "<?xml version=\"1.0\"?>\r\n\r\n<SM2PresetFile" },
                      BadFileCase { "TruncatedInAValue", "<SM2PresetFile presetName=\"x\" 0=\"0.5" },
                      BadFileCase { "OtherTag", "<Root presetName=\"x\" 0=\"0.5\"/>" },
                      BadFileCase { "BinaryJunk", "\x01\x02\x03\xff" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnreadablePresetFileInput, AFileWithoutAPathIsAnError)
{
    // This test needs no folder, because a default juce::File has no path at all.
    Stonemarch2AudioProcessor p;
    prepare(p);
    const auto before = allValues(p);
    p.loadPresetFile(juce::File());
    EXPECT_EQ(p.presetName, "Error Loading Preset");
    EXPECT_EQ(allValues(p), before);
}

//==============================================================================
// Only regular files of at most maxPresetFileBytes are read as presets: a FIFO
// would block the message thread, a device never ends. Both load as an error,
// at once.
namespace
{
// The limit is converted once to int, the size type that writePaddedPreset takes.
constexpr int maxPresetFileBytes = static_cast<int>(stonemarch::limits::maxPresetFileBytes);

// The text is a complete preset with all six values at 0.5 and the name "Good". A read that
// applies it can be told from prepare's values.
const char* const goodPresetText = "<SM2PresetFile presetName=\"Good\" 0=\"0.5\" 1=\"0.5\" 2=\"0.5\" "
                                   "3=\"0.5\" 4=\"0.5\" 5=\"0.5\"/>";

// A well-formed preset followed by blanks up to numBytes in all.
bool writePaddedPreset(const juce::File& file, int numBytes)
{
    std::string text(goodPresetText);
    // resize pads with blanks after "/>". Blanks after the root element are allowed, so the padded
    // file still parses. A numBytes below the text's length would cut the text instead.
    text.resize(static_cast<size_t>(numBytes), ' ');
    return file.replaceWithData(text.data(), text.size());
}

struct SpecialFileCase
{
    // The name names the test instance.
    const char* name;
    // This puts the special file at the path and reports whether it could.
    std::function<bool(const juce::File&)> make;
    // This is true for the FIFO, the one case that needs a FifoReleaser while it loads.
    bool isFifo;
};

void PrintTo(const SpecialFileCase& c, std::ostream* os)
{
    *os << c.name;
}

class NonRegularPresetFile : public PresetFolder, public ::testing::WithParamInterface<SpecialFileCase>
{
};
} // namespace

TEST_P(NonRegularPresetFile, LoadsAsAnErrorWithoutBlockingOrReadingItAll)
{
    const auto file = folder.getChildFile("special.vmpreset");
    ASSERT_TRUE(GetParam().make(file));

    Stonemarch2AudioProcessor p;
    prepare(p);
    const auto before = allValues(p);

    // For the FIFO, the releaser is made before the load. A load that blocked while opening it
    // would then not hang the test. The message on its check says that a result other than 0 means
    // the load waited for a writer.
    std::unique_ptr<FifoReleaser> releaser;
    if (GetParam().isFifo)
        releaser = std::make_unique<FifoReleaser>(file);

    p.loadPresetFile(file);

    EXPECT_EQ(p.presetName, "Error Loading Preset");
    EXPECT_EQ(allValues(p), before);
    EXPECT_FALSE(p.parametersChanged.load());
    if (releaser != nullptr)
        EXPECT_EQ(releaser->stop(), 0) << "the load waited for a writer";
}

// The cases are a FIFO, links to two devices that never end, a folder, and a regular file one byte
// over the limit. Each loads as an error.
INSTANTIATE_TEST_SUITE_P(
    Files, NonRegularPresetFile,
    ::testing::Values(
        SpecialFileCase { "Fifo", makeFifo, true },
        SpecialFileCase { "SymbolicLinkToDevZero", [](const juce::File& f) { return makeSymbolicLink(f, "/dev/zero"); },
                          false },
        SpecialFileCase { "SymbolicLinkToDevUrandom",
                          [](const juce::File& f) { return makeSymbolicLink(f, "/dev/urandom"); }, false },
        SpecialFileCase { "Directory", [](const juce::File& f) { return f.createDirectory().wasOk(); }, false },
        SpecialFileCase { "RegularFileOneByteOverTheLimit",
                          [](const juce::File& f) { return writePaddedPreset(f, maxPresetFileBytes + 1); }, false }),
    [](const auto& info) { return std::string(info.param.name); });

// A file of exactly maxPresetFileBytes is read. A link is followed, because what counts is that
// the file it leads to is regular and within the limit.
TEST_F(PresetFolder, AFileOfExactlyTheLimitAndALinkToAPresetAreRead)
{
    const auto padded = folder.getChildFile("padded.vmpreset");
    ASSERT_TRUE(writePaddedPreset(padded, maxPresetFileBytes));
    // The size is checked, so the padding really reached the limit and not one byte less.
    ASSERT_EQ(padded.getSize(), maxPresetFileBytes);
    const auto linked = folder.getChildFile("linked.vmpreset");
    ASSERT_TRUE(makeSymbolicLink(linked, padded.getFullPathName().toRawUTF8()));

    // Each file gets a fresh processor, so a result cannot come from the previous load.
    for (const auto& file : { padded, linked })
    {
        Stonemarch2AudioProcessor p;
        prepare(p);
        p.loadPresetFile(file);
        EXPECT_EQ(p.presetName, "Good") << file.getFileName();
        EXPECT_EQ(allValues(p), std::vector<float>(6, 0.5f)) << file.getFileName();
    }
}

// The root tag is matched without regard to letter case, while the attribute names stay as
// written.
TEST_F(PresetFolder, ATagDifferingOnlyInLetterCaseIsApplied)
{
    const auto file = folder.getChildFile("case.vmpreset");
    ASSERT_TRUE(file.replaceWithText("<sm2presetFILE presetName=\"Case\" 0=\"0.5\" 1=\"0.5\" 2=\"0.5\" "
                                     "3=\"0.5\" 4=\"0.5\" 5=\"0.5\"/>"));
    Stonemarch2AudioProcessor p;
    p.loadPresetFile(file);
    EXPECT_EQ(p.presetName, "Case");
    EXPECT_EQ(allValues(p), std::vector<float>(6, 0.5f));
}

//==============================================================================
TEST(PresetText, IsTheElementAloneOnOneLine)
{
    // out starts with other text, to show that getPresetAsText replaces it rather than appending.
    Stonemarch2AudioProcessor p;
    juce::String out = "previous content";
    p.parametersChanged = false;
    p.getPresetAsText(out);

    // Unlike the file, the text has no declaration and no line ends: one blank before each
    // attribute, then "/>". The name stays "DEFAULT", and the flag stays down, so producing the
    // text changes nothing.
    std::string expected = "<SM2PresetFile pluginVersion=\"2.0.1\" presetName=\"DEFAULT\"";
    for (int i = 0; i < 6; ++i)
        expected += " " + std::to_string(i) + "=\"" + percent20g(p.getParameter(i)) + "\"";
    expected += "/>";
    EXPECT_EQ(out.toStdString(), expected);
    EXPECT_EQ(p.presetName, "DEFAULT");
    EXPECT_FALSE(p.parametersChanged.load());
}

struct NumberCase
{
    // This is the float stored as parameter 5.
    float value;
    // This is the exact text that must follow 5= in the preset.
    const char* text;
};

class PresetNumberText : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(PresetNumberText, HasTwentySignificantDigits)
{
    // Stored in the parameter model itself, which holds any float (values
    // outside 0..1 never pass setParameter).
    Stonemarch2AudioProcessor p;
    // setNormalisedValue writes past setParameter's limits, so -2 can be stored and its text "-2"
    // checked. The value 0.0001f shows the switch to an exponent: below 1e-4, %g writes
    // "9.9999997473787516356e-05".
    p.paramManager->setNormalisedValue(5, GetParam().value);
    juce::String out;
    p.getPresetAsText(out);
    // Parameter 5 is the last attribute, so its closing quote is followed directly by "/>".
    EXPECT_TRUE(out.contains(" 5=\"" + juce::String(GetParam().text) + "\"/>")) << out;
}

INSTANTIATE_TEST_SUITE_P(Values, PresetNumberText,
                         ::testing::Values(NumberCase { 0.0f, "0" }, NumberCase { 1.0f, "1" },
                                           NumberCase { 0.5f, "0.5" }, NumberCase { 0.3f, "0.30000001192092895508" },
                                           NumberCase { 0.0001f, "9.9999997473787516356e-05" },
                                           NumberCase { -2.0f, "-2" }),
                         [](const ::testing::TestParamInfo<NumberCase>& info)
                         { return "Value" + numberName(info.param.value); });

// Hosts may switch the C locale, or install a C++ global locale, which every
// new stream takes; the preset numbers must keep their '.'.
struct CommaLocaleCase
{
    // The label names the test instance.
    const char* label;
    // This chooses whether the guard switches the C locale or the C++ global locale.
    CommaLocaleGuard::Switch which;
    // This is the locale category the guard switches.
    int category;
};

class PresetTextUnderALocale : public ::testing::TestWithParam<CommaLocaleCase>
{
};

TEST_P(PresetTextUnderALocale, WithADecimalCommaKeepsItsDecimalPoint)
{
    juce::String out;
    {
        // If no locale with a decimal comma can be set, the guard is inactive and the test is
        // skipped.
        const CommaLocaleGuard commaLocale(GetParam().which, GetParam().category);
        if (!commaLocale.isActive())
            GTEST_SKIP() << "no locale with a decimal comma installed";

        Stonemarch2AudioProcessor p;
        p.setParameter(5, 0.5f);
        // The text is made inside the scope, and checked after the guard has gone, so the locale
        // is back before any expectation runs.
        p.getPresetAsText(out);
    }
    EXPECT_TRUE(out.contains(" 5=\"0.5\"")) << out;
}

// Case one switches only LC_NUMERIC of the C locale. Case two installs a C++ global locale for
// LC_ALL, which new streams take up.
INSTANTIATE_TEST_SUITE_P(
    Switches, PresetTextUnderALocale,
    ::testing::Values(CommaLocaleCase { "ProcessLocale", CommaLocaleGuard::Switch::cLocale, LC_NUMERIC },
                      CommaLocaleCase { "GlobalLocale", CommaLocaleGuard::Switch::globalLocale, LC_ALL }),
    LabelParamName());

TEST(PresetText, RoundTripsTheValuesAndANameThatNeedsEscaping)
{
    Stonemarch2AudioProcessor a;
    prepare(a);
    // The name holds all five characters that XML escapes: the quote, the apostrophe, the
    // ampersand, the less-than sign and the greater-than sign.
    a.setPresetName("Drums \"A\" <&> 'B'");
    juce::String text;
    a.getPresetAsText(text);

    Stonemarch2AudioProcessor b;
    // b's flag is cleared first, so the last check shows that a text load raises it.
    b.parametersChanged = false;
    b.loadPresetFromText(text);
    EXPECT_EQ(allValues(b), allValues(a));
    EXPECT_EQ(b.presetName, "Drums \"A\" <&> 'B'");
    EXPECT_TRUE(b.parametersChanged.load());
}

// The file text has the declaration, a blank line, CR LF ends and wrapped attributes, and loading
// it as text still applies it all. The name "Whole" comes from the presetName attribute written by
// the save.
TEST_F(PresetFolder, TextLoadingAcceptsAWholePresetFile)
{
    Stonemarch2AudioProcessor a;
    prepare(a);
    const auto file = folder.getChildFile("Whole.vmpreset");
    ASSERT_TRUE(a.savePresetFile(file));

    Stonemarch2AudioProcessor b;
    b.loadPresetFromText(file.loadFileAsString());
    EXPECT_EQ(allValues(b), allValues(a));
    EXPECT_EQ(b.presetName, "Whole");
}

struct IgnoredText
{
    // The label names the test instance.
    const char* label;
    const char* text;
};

class IgnoredPresetText : public ::testing::TestWithParam<IgnoredText>
{
};

TEST_P(IgnoredPresetText, ChangesNeitherTheNameNorTheValues)
{
    Stonemarch2AudioProcessor p;
    prepare(p);
    // The name is set after prepare, so any name a text might bring would show.
    p.presetName = "Kept";
    const auto before = allValues(p);
    p.loadPresetFromText(GetParam().text);
    EXPECT_EQ(p.presetName, "Kept");
    EXPECT_EQ(allValues(p), before);
    EXPECT_FALSE(p.parametersChanged.load());
}

// These eight texts leave the name, the values and the flag as they were. That includes the last
// two, whose root and attributes are complete.
INSTANTIATE_TEST_SUITE_P(
    Texts, IgnoredPresetText,
    ::testing::Values(IgnoredText { "Empty", "" }, IgnoredText { "NotXml", "not xml at all" },
                      IgnoredText { "UnclosedTagWithValue", "<SM2PresetFile 0=\"0.5\"" },
                      IgnoredText { "UnclosedTagName", "<SM2PresetFile" },
                      IgnoredText { "OtherRootTag", "<Root presetName=\"x\" 0=\"0.5\"/>" },
                      IgnoredText { "DeclarationOnly", "<?xml version=\"1.0\"?>" },
                      IgnoredText { "ProcessingInstructionInside",
                                    "<SM2PresetFile presetName=\"x\" 0=\"1\">a<?pi?>b</SM2PresetFile>" },
                      IgnoredText { "EntityDeclaration", "<!DOCTYPE SM2PresetFile [<!ENTITY n \"x\">]><SM2PresetFile "
                                                         "presetName=\"&n;\"/>" }),
    LabelParamName());

// 0xff never appears in UTF-8, and the final 0xf0 opens a four-byte sequence with nothing after
// it.
TEST(IgnoredPresetTextEncoding, TextWithBrokenUtf8ChangesNothing)
{
    // What JUCE hands over for another program's selection that is not UTF-8.
    const char bytes[] = "<SM2PresetFile presetName=\"A &l\xff\xff\xff\" 0=\"0.5\"/>\xf0";
    Stonemarch2AudioProcessor p;
    prepare(p);
    p.presetName = "Kept";
    const auto before = allValues(p);
    // The length is given, so the trailing 0xf0 is passed on and the terminating zero is not.
    p.loadPresetFromText(juce::String::fromUTF8(bytes, static_cast<int>(sizeof(bytes) - 1)));
    EXPECT_EQ(p.presetName, "Kept");
    EXPECT_EQ(allValues(p), before);
}

namespace
{
// This is a complete opening tag with all six values at 0.5. Only what follows it can make the
// text fail: had it been applied, the name would read "Hostile".
const std::string hostileStart =
    "<SM2PresetFile presetName=\"Hostile\" 0=\"0.5\" 1=\"0.5\" 2=\"0.5\" 3=\"0.5\" 4=\"0.5\" "
    "5=\"0.5\">";
} // namespace

struct HostileCase
{
    const char* name;
    std::string bytes;
};

class HostilePreset : public PresetFolder, public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(HostilePreset, IsRefusedAsFileAndAsTextAndAGoodPresetLoadsAfterwards)
{
    // The same bytes are loaded first as text, then as a file. After that, a good preset must
    // still load both ways.
    const auto& bytes = GetParam().bytes;
    const auto file = folder.getChildFile("hostile.vmpreset");
    ASSERT_TRUE(file.replaceWithData(bytes.data(), bytes.size()));

    Stonemarch2AudioProcessor p;
    prepare(p);
    p.presetName = "Kept";
    const auto before = allValues(p);

    p.loadPresetFromText(
        juce::String(juce::CharPointer_UTF8(bytes.data()), juce::CharPointer_UTF8(bytes.data() + bytes.size())));
    // A refused text leaves the name alone.
    EXPECT_EQ(p.presetName, "Kept");
    EXPECT_EQ(allValues(p), before);

    p.loadPresetFile(file);
    // A refused file sets the error name, and leaves the values and the flag unchanged.
    EXPECT_EQ(p.presetName, "Error Loading Preset");
    EXPECT_EQ(allValues(p), before);
    EXPECT_FALSE(p.parametersChanged.load());

    const juce::String good = "<SM2PresetFile presetName=\"Good\" 0=\"0.25\" 1=\"0.25\" 2=\"0.25\" 3=\"0.25\" "
                              "4=\"0.25\" 5=\"0.25\"/>";
    p.loadPresetFromText(good);
    EXPECT_EQ(p.presetName, "Good");
    EXPECT_EQ(allValues(p), std::vector<float>(6, 0.25f));

    ASSERT_TRUE(file.replaceWithText(good));
    // The name is reset, so "Good" after the file load shows that the file load itself set it.
    p.presetName = "Kept";
    p.loadPresetFile(file);
    EXPECT_EQ(p.presetName, "Good");
}

// The cases are deep nesting, references cut short, a zero byte, an invalid UTF-8 form of '<', a
// CDATA section and entity references. A text is refused for any one of them.
INSTANTIATE_TEST_SUITE_P(
    Texts, HostilePreset,
    ::testing::Values(
        // JUCE's parser recurses once per level and overflows the stack.
        HostileCase { "NestedFortyThousandDeep",
                      hostileStart + repeated("<a>", 40000) + repeated("</a>", 40000) + "</SM2PresetFile>" },
        HostileCase { "NestedOneLevelTooDeep",
                      hostileStart + repeated("<a>", 64) + repeated("</a>", 64) + "</SM2PresetFile>" },
        // A named reference holding markup is parsed again, and the numeric
        // reference cut short inside it steps past the end of its text.
        HostileCase { "NamedReferenceHoldingACutReference", "<SM2PresetFile>&<a>&#x;</SM2PresetFile>" },
        HostileCase { "HexReferenceCutShortInAValue", "<SM2PresetFile presetName=\"x\" 0=\"&#x30\"/>" },
        HostileCase { "HexReferenceBeforeAZeroByte",
                      std::string("<SM2PresetFile presetName=\"&#X03\0\xf0\" 0=\"0.5\"/>", 44) },
        HostileCase { "OverlongLessThan", hostileStart
                                              + "\xc0\xbc"
                                                "a>x</SM2PresetFile>" },
        HostileCase { "CdataInside", hostileStart + "<![CDATA[x]]></SM2PresetFile>" },
        // Without a DTD only the five predefined entities exist; JUCE's parser
        // would copy the whole value once per other reference.
        HostileCase { "UndefinedEntityInTheName",
                      "<SM2PresetFile presetName=\"" + repeated("&a;x", 1000) + "\" 0=\"0.5\"/>" },
        HostileCase { "PredefinedEntityInCapitals", "<SM2PresetFile presetName=\"&QUOT;\" 0=\"0.5\"/>" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PresetFolder, AFileThatIsNotUtf8IsReadAsWindows1252)
{
    const auto file = folder.getChildFile("latin.vmpreset");
    // 0xE9 standing alone is not valid UTF-8, so the file is decoded as Windows-1252. There 0xE9
    // is 'é', which is 0xC3 0xA9 in UTF-8.
    const char bytes[] = "<SM2PresetFile presetName=\"Caf\xe9\" 0=\"0.5\"/>";
    ASSERT_TRUE(file.replaceWithData(bytes, sizeof(bytes) - 1));
    Stonemarch2AudioProcessor p;
    p.loadPresetFile(file);
    EXPECT_EQ(p.presetName, juce::String::fromUTF8("Caf\xc3\xa9"));
    EXPECT_EQ(p.getParameter(0), 0.5f);
}

//==============================================================================
struct ApplyCase
{
    // The name names the test instance.
    const char* name;
    // This is the preset text to load.
    std::string xml;
    // This is the name expected after the load.
    const char* presetName;
    // These are the six values expected after the load, in parameter order.
    std::vector<float> values;
};

class PresetElement : public ::testing::TestWithParam<ApplyCase>
{
};

TEST_P(PresetElement, IsAppliedAttributeByAttribute)
{
    Stonemarch2AudioProcessor p;
    prepare(p);
    // Every case is a text that is accepted. So the flag rises even when attributes are missing or
    // are not numbers.
    p.loadPresetFromText(juce::String(GetParam().xml));
    EXPECT_EQ(p.presetName, GetParam().presetName);
    EXPECT_EQ(allValues(p), GetParam().values);
    EXPECT_TRUE(p.parametersChanged.load());
}

// A missing attribute gives 0 rather than keeping prepare's value. Out-of-range values are limited
// to 0..1, so 1e99999 overflows and ends at 1. Only significant digits count:
// 0.00000000000000000001e20 is read as 1e-20 times 1e20, which is 1. " 0.25x" gives 0.25, while
// "nan", "inf" and empty give 0. "00" does not match "0", but "1 =" names attribute 1.
INSTANTIATE_TEST_SUITE_P(
    Elements, PresetElement,
    ::testing::Values(
        ApplyCase { "MissingAttributeIsZero",
                    "<SM2PresetFile presetName=\"A\" 0=\"0.5\" 1=\"0.5\" 2=\"0.5\" 4=\"0.5\" 5=\"0.5\"/>",
                    "A",
                    { 0.5f, 0.5f, 0.5f, 0.0f, 0.5f, 0.5f } },
        ApplyCase { "MissingNameIsEmpty",
                    "<SM2PresetFile 0=\"1\" 1=\"1\" 2=\"1\" 3=\"1\" 4=\"1\" 5=\"1\"/>",
                    "",
                    { 1, 1, 1, 1, 1, 1 } },
        ApplyCase { "AnyVersion",
                    "<SM2PresetFile pluginVersion=\"1.0\" presetName=\"V\" 0=\"0.1\" 1=\"0.2\" 2=\"0.3\" 3=\"0.4\" "
                    "4=\"0.5\" 5=\"0.6\"/>",
                    "V",
                    { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f } },
        ApplyCase { "OutOfRangeLimitedToZeroToOne",
                    "<SM2PresetFile presetName=\"R\" 0=\"2.5\" 1=\"-3\" 2=\"1e308\" 3=\"-1e308\" 4=\"1e99999\" "
                    "5=\"0.30000001192092895508\"/>",
                    "R",
                    { 1, 0, 1, 0, 1, 0.3f } },
        ApplyCase { "TenThousandDigitsLimitedToOne",
                    "<SM2PresetFile presetName=\"D\" 0=\"1\" 1=\"1\" 2=\"1\" 3=\"1\" 4=\"1\" 5=\"1"
                        + std::string(9999, '0') + "\"/>",
                    "D",
                    { 1, 1, 1, 1, 1, 1 } },
        ApplyCase { "ReferencesInValuesAndName",
                    "<SM2PresetFile presetName='A&#x20;&amp;&#66;&lt;&gt;&quot;&apos;' 0='&#48;.5' 1='0.5' 2='0.5' "
                    "3='0.5' 4='0.5' 5='0.5'/>",
                    "A &B<>\"'", std::vector<float>(6, 0.5f) },
        // Only significant digits count among the digits a number is read to.
        ApplyCase { "ZerosAfterThePointBeforeAnExponent",
                    "<SM2PresetFile presetName=\"L\" 0=\"0.00000000000000000001e20\" "
                    "1=\"0.0000000000000000000000025e23\" 2=\"-0.000000000000000000000001e20\" "
                    "3=\"0.00000000000000000000000000000000000000000000140129846432481707092\" "
                    "4=\"000.000000000000000000000000075e25\" 5=\"1e-1\"/>",
                    "L",
                    { 1, 0.25f, 0, 1e-45f, 0.75f, 0.1f } },
        ApplyCase { "NonNumbersAreZero",
                    "<SM2PresetFile presetName=\"N\" 0=\"abc\" 1=\"nan\" 2=\"inf\" 3=\"\" 4=\" 0.25x\" 5=\"1e-1\"/>",
                    "N",
                    { 0, 0, 0, 0, 0.25f, 0.1f } },
        ApplyCase { "ZeroWithAHugeExponentIsZero",
                    "<SM2PresetFile presetName=\"Z\" 0=\"0e400\" 1=\"0.0E+999\" 2=\"1\" 3=\"1\" 4=\"1\" 5=\"1\"/>",
                    "Z",
                    { 0, 0, 1, 1, 1, 1 } },
        ApplyCase { "NamesMatchExactly",
                    "<SM2PresetFile presetName=\"E\" 00=\"0.5\" 1 =\"0.5\" 2=\"0.2\" 3=\"0.3\" 4=\"0.4\" 5=\"0.5\"/>",
                    "E",
                    { 0, 0.5f, 0.2f, 0.3f, 0.4f, 0.5f } },
        ApplyCase { "ChildrenIgnored",
                    "<SM2PresetFile presetName=\"C\" 0=\"0.1\" 1=\"0.1\" 2=\"0.1\" 3=\"0.1\" 4=\"0.1\" 5=\"0.1\">"
                    "<x 0=\"0.9\"/>text</SM2PresetFile>",
                    "C", std::vector<float>(6, 0.1f) }),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PresetElementApply, NotifiesTheHostOfEachValueAndOfTheChange)
{
    // The listener counts each parameter index it is told of, and each change of the processor as
    // a whole.
    struct Counter : juce::AudioProcessorListener
    {
        std::vector<int> indices;
        int displayUpdates = 0;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float) override
        {
            indices.push_back(index);
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override { ++displayUpdates; }
    } counter;

    Stonemarch2AudioProcessor p;
    p.addListener(&counter);
    // Only attribute 0 is given, yet all six indices are reported, in order, with one change
    // overall. The listener is removed before p and counter go out of scope.
    p.loadPresetFromText("<SM2PresetFile presetName=\"H\" 0=\"0.5\"/>");
    p.removeListener(&counter);
    EXPECT_EQ(counter.indices, (std::vector<int> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ(counter.displayUpdates, 1);
}

//==============================================================================
// The machine's own location, asked without creating anything there. (Tests
// that open an editor point the folders at a temporary folder instead.)
TEST(PresetFolders, AnswerTheRealLocationUnderOptWithoutCreatingIt)
{
    // The test asserts that the common data folder is /opt on this platform. So the paths below
    // hold only where that assertion passes.
    const juce::File commonData("/opt");
    ASSERT_EQ(juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory), commonData);
    if (!commonData.isDirectory())
        GTEST_SKIP() << "no /opt on this machine";

    const auto maker = commonData.getChildFile("Audio Velmora");
    // maker is checked before and after, to show that asking for the folders created nothing under
    // /opt.
    const bool makerExisted = maker.exists();

    // Kind 0 is Factory and kind 1 is User under the maker's folder. Kind 2 is the common folder
    // itself. Any other kind, -1 included, gives an empty File.
    EXPECT_EQ(getPresetFolder(0).getFullPathName(), "/opt/Audio Velmora/SM2/Presets/Factory");
    EXPECT_EQ(getPresetFolder(1).getFullPathName(), "/opt/Audio Velmora/SM2/Presets/User");
    EXPECT_EQ(getPresetFolder(2), commonData);
    EXPECT_EQ(getPresetFolder(3), juce::File());
    EXPECT_EQ(getPresetFolder(-1), juce::File());
    EXPECT_EQ(maker.exists(), makerExisted);
}

// The common folder pointed elsewhere, as the editor tests do.
class PresetFolderBase : public PresetFolder
{
protected:
    // The real base is restored before the temporary folder goes, so later tests do not get a
    // folder that no longer exists.
    void TearDown() override
    {
        setPresetFolderBaseForTests({});
        PresetFolder::TearDown();
    }
};

TEST_F(PresetFolderBase, FoldersLieUnderTheFolderGivenInPlaceOfTheCommonOneAndAreNotCreated)
{
    // Only the base moves; the subpaths under it stay the same as under /opt.
    setPresetFolderBaseForTests(folder);

    EXPECT_EQ(getPresetFolder(0), folder.getChildFile("Audio Velmora/SM2/Presets/Factory"));
    EXPECT_EQ(getPresetFolder(1), folder.getChildFile("Audio Velmora/SM2/Presets/User"));
    EXPECT_EQ(getPresetFolder(2), folder);
    EXPECT_EQ(getPresetFolder(3), juce::File());
    EXPECT_FALSE(folder.getChildFile("Audio Velmora").exists());
}

TEST_F(PresetFolderBase, AMissingCommonFolderGivesAnEmptyFileForEveryKind)
{
    const auto missing = folder.getChildFile("missing");
    // A base that does not exist gives an empty File even for kind 2, and it is not created.
    setPresetFolderBaseForTests(missing);

    for (int kind : { 0, 1, 2 })
        EXPECT_EQ(getPresetFolder(kind), juce::File()) << "kind " << kind;
    EXPECT_FALSE(missing.exists());
}

TEST_F(PresetFolderBase, AnEmptyFileGoesBackToTheRealCommonFolder)
{
    setPresetFolderBaseForTests(folder);
    // An empty File undoes the override.
    setPresetFolderBaseForTests({});

    EXPECT_EQ(getPresetFolder(2), juce::File::getSpecialLocation(juce::File::commonApplicationDataDirectory));
}

//==============================================================================
// Everything the plug-in writes, it reads back: for every name a user can give
// (and every name a preset file or text can bring in), the preset text copied
// and pasted, and the preset file saved and loaded, give back the same six
// values bit for bit and the same name.
namespace
{
// A name from code points; surrogates stay characters of their own, as JUCE
// keeps them when it reads a UTF-16 file.
juce::String fromCodePoints(const std::vector<juce::juce_wchar>& codePoints)
{
    // Each code point is appended as one character; a surrogate given alone stays one character.
    juce::String text;
    for (const auto c : codePoints)
        text += c;
    return text;
}

juce::String repeatedName(const juce::String& part, int count)
{
    juce::String text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

// Floats in 0..1 that need every digit and every kind of exponent: the
// smallest and largest subnormals, negative zero, the smallest normal, the
// float just below 1, and 1.
const float roundTripValues[] = { fromBits(0x00000001u),      -0.0f, fromBits(0x007fffffu), fromBits(0x00800000u),
                                  std::nextafter(1.0f, 0.0f), 1.0f };

struct NameCase
{
    // The label names the test instance.
    const char* label;
    // This is the name set on the source processor, and expected back unchanged.
    juce::String name;
    // false where no file can be called by the name (a slash, too long)
    bool isFileName;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.label;
}

// The values are compared as bit patterns, so -0.0f and 0.0f are told apart, which == would call
// equal.
std::vector<std::uint32_t> bitsOfAll(Stonemarch2AudioProcessor& p)
{
    std::vector<std::uint32_t> bits;
    for (const float v : allValues(p))
        bits.push_back(bitsOf(v));
    return bits;
}

std::vector<std::uint32_t> expectedBits()
{
    std::vector<std::uint32_t> bits;
    for (const float v : roundTripValues)
        bits.push_back(bitsOf(v));
    return bits;
}

// Compared as bytes: juce::String's comparison is a different question.
std::string bytesOf(const juce::String& text)
{
    // toStdString gives the UTF-8 bytes, so two names match only if every code unit, lone
    // surrogates included, is the same.
    return text.toStdString();
}

class PresetRoundTrip : public PresetFolder, public ::testing::WithParamInterface<NameCase>
{
protected:
    // The source gets the six round-trip values and the case's name. Each test makes its own
    // processor to load into.
    void SetUp() override
    {
        PresetFolder::SetUp();
        for (int i = 0; i < 6; ++i)
            source.setParameter(i, roundTripValues[i]);
        source.setPresetName(GetParam().name);
    }

    // The source is made fresh for each test instance, because gtest builds a new fixture for
    // every one.
    Stonemarch2AudioProcessor source;
};

// The names a file can be called by.
class PresetFileRoundTrip : public PresetRoundTrip
{
};
} // namespace

// Besides giving back the name and the values, the pasted processor must write the very same text
// again. So a second copy-and-paste changes nothing.
TEST_P(PresetRoundTrip, TextCopiedAndPastedGivesBackTheValuesAndTheName)
{
    juce::String text;
    source.getPresetAsText(text);

    Stonemarch2AudioProcessor pasted;
    pasted.loadPresetFromText(text);
    EXPECT_EQ(bytesOf(pasted.presetName), bytesOf(GetParam().name));
    EXPECT_EQ(bitsOfAll(pasted), expectedBits());

    juce::String again;
    pasted.getPresetAsText(again);
    EXPECT_EQ(bytesOf(again), bytesOf(text));
}

TEST_P(PresetFileRoundTrip, FileSavedAndLoadedGivesBackTheValuesAndTheName)
{
    // The path ends in the name followed by ".vmpreset".
    const juce::File file(folder.getFullPathName() + "/" + GetParam().name + ".vmpreset");
    ASSERT_TRUE(source.savePresetFile(file));
    // The save takes the name from the file name without its extension. So "...a.b." saved as
    // "...a.b..vmpreset" must come back with its final dot.
    ASSERT_EQ(bytesOf(source.presetName), bytesOf(GetParam().name));

    Stonemarch2AudioProcessor loaded;
    loaded.loadPresetFile(file);
    EXPECT_EQ(bytesOf(loaded.presetName), bytesOf(GetParam().name));
    EXPECT_EQ(bitsOfAll(loaded), expectedBits());
}

namespace
{
std::vector<NameCase> roundTripNames()
{
    // Names with a slash, an empty name and names at the length limit are marked false, so they go
    // only through the text round trip.
    return {
        NameCase { "plain", "Punchy Drums", true },
        NameCase { "XML's special characters", "Drums \"A\" <&> 'B' &amp; &#65; ]]> -->", true },
        NameCase { "control characters", fromCodePoints({ 'a', 1, 9, 10, 13, 0x1f, 0x7f, 'b' }), true },
        NameCase { "CR LF", "a\r\nb\rc\n", true },
        NameCase { "leading and trailing blanks", "  \t Lead and trail \t  ", true },
        NameCase { "blanks only", "   ", true },
        NameCase { "any Unicode", fromCodePoints({ 0xe9, 0x3b1, 0x4e2d, 0x20ac, 0xfeff, 0xfffd, 0xffff }), true },
        NameCase { "outside the BMP", fromCodePoints({ 0x1f600, ' ', 0x10ffff, 0x10000 }), true },
        NameCase { "surrogate pair from a UTF-16 file", fromCodePoints({ 0xd83d, 0xde00 }), true },
        NameCase { "lone surrogates from a UTF-16 file", fromCodePoints({ 'x', 0xdc00, 0xd800, 'y', 0xdbff }), true },
        NameCase { "31 characters", "Thirty-one characters long name", true },
        NameCase { "dots", "...a.b.", true },
        NameCase { "with a slash", "Bass/Drums", false },
        NameCase { "empty", "", false },
        NameCase { "up to the name limit",
                   repeatedName(fromCodePoints({ 0x1f600, '&', 0xd800 }), stonemarch::limits::maxPresetNameLength / 3)
                       + "a",
                   false },
        NameCase { "up to the name limit in escaped characters",
                   repeatedName(fromCodePoints({ 0x10ffff }), stonemarch::limits::maxPresetNameLength), false },
    };
}

std::vector<NameCase> fileNames()
{
    std::vector<NameCase> names;
    // Only the cases whose name can be a file name go on to the file round trip.
    for (const auto& c : roundTripNames())
        if (c.isFileName)
            names.push_back(c);
    return names;
}

std::string nameCaseName(const ::testing::TestParamInfo<NameCase>& info)
{
    // The label is turned into a test name with labelName.
    return labelName(info.param.label);
}
} // namespace

// Every name goes through the text round trip.
INSTANTIATE_TEST_SUITE_P(Names, PresetRoundTrip, ::testing::ValuesIn(roundTripNames()), nameCaseName);
// Only the names that can be files also go through the file round trip.
INSTANTIATE_TEST_SUITE_P(Names, PresetFileRoundTrip, ::testing::ValuesIn(fileNames()), nameCaseName);

TEST_F(PresetFolder, ANameWithSurrogatesReadFromAUtf16FileIsCopiedPastedAndSavedAsItIs)
{
    // "A", a surrogate pair, a lone high surrogate and "B" in UTF-16LE: JUCE
    // keeps each surrogate as a character of its own.
    const std::u16string name = u"A\xd83d\xde00\xd800"
                                u"B";
    // The leading U+FEFF is the byte order mark. Written low byte first, it becomes 0xFF 0xFE and
    // marks the file as UTF-16 little-endian.
    const std::u16string text = u"\xfeff<SM2PresetFile presetName=\"" + name + u"\" 0=\"0.5\" 1=\"0.5\"/>";
    std::string bytes;
    for (const char16_t c : text)
    {
        // Each UTF-16 unit is written low byte first, then high byte.
        bytes += static_cast<char>(c & 0xff);
        bytes += static_cast<char>(c >> 8);
    }
    const auto utf16File = folder.getChildFile("utf16.vmpreset");
    ASSERT_TRUE(utf16File.replaceWithData(bytes.data(), bytes.size()));

    Stonemarch2AudioProcessor a;
    a.loadPresetFile(utf16File);
    const juce::String expected = fromCodePoints({ 'A', 0xd83d, 0xde00, 0xd800, 'B' });
    // Read as UTF-16, the name keeps the pair and the lone surrogate as separate characters, five
    // in all.
    ASSERT_EQ(bytesOf(a.presetName), bytesOf(expected));

    juce::String copied;
    a.getPresetAsText(copied);
    // In the copied text, each surrogate becomes a decimal character reference: 55357 is 0xD83D,
    // 56832 is 0xDE00 and 55296 is 0xD800.
    EXPECT_TRUE(copied.contains("presetName=\"A&#55357;&#56832;&#55296;B\"")) << copied;
    Stonemarch2AudioProcessor b;
    b.loadPresetFromText(copied);
    EXPECT_EQ(bytesOf(b.presetName), bytesOf(expected));
    EXPECT_EQ(allValues(b), allValues(a));

    const juce::File saved(folder.getFullPathName() + "/" + expected + ".vmpreset");
    // The save is made under a file name that holds the same surrogates, and it must still give
    // back the name and the values.
    ASSERT_TRUE(a.savePresetFile(saved));
    Stonemarch2AudioProcessor c;
    c.loadPresetFile(saved);
    EXPECT_EQ(bytesOf(c.presetName), bytesOf(expected));
    EXPECT_EQ(allValues(c), allValues(a));
}

//==============================================================================
// A name longer than maxPresetNameLength characters, from a file or a text,
// is cut to that many characters; characters, not bytes, and a character
// outside the BMP counts as one.
struct LongNameCase
{
    // The label names the test instance.
    const char* label;
    // This is the piece repeated to build the long name.
    juce::String part;
    // This is how many times the piece is repeated.
    int count;
    // This is the name expected after the cut.
    juce::String expected;
};

void PrintTo(const LongNameCase& c, std::ostream* os)
{
    *os << c.label;
}

class LongPresetName : public PresetFolder, public ::testing::WithParamInterface<LongNameCase>
{
};

TEST_P(LongPresetName, IsCutToTheNameLimitFromAFileAndFromText)
{
    // juce::XmlElement writes the text, escaping the long name, on one line and without a
    // declaration. The same text is loaded as text and from the file.
    juce::XmlElement element("SM2PresetFile");
    element.setAttribute("presetName", repeatedName(GetParam().part, GetParam().count));
    element.setAttribute("0", "0.5");
    const juce::String text = element.toString(juce::XmlElement::TextFormat().singleLine().withoutHeader());
    const auto file = folder.getChildFile("long.vmpreset");
    ASSERT_TRUE(file.replaceWithText(text));

    Stonemarch2AudioProcessor p;
    p.loadPresetFromText(text);
    EXPECT_EQ(bytesOf(p.presetName), bytesOf(GetParam().expected));
    EXPECT_EQ(p.getParameter(0), 0.5f);

    // The name is reset, so the cut seen after the file load comes from the file and not from the
    // text load.
    p.presetName = "Kept";
    p.loadPresetFile(file);
    EXPECT_EQ(bytesOf(p.presetName), bytesOf(GetParam().expected));
}

// A character outside the BMP counts as one, so 4 times the limit in emoji is cut to the limit in
// emoji. Each surrogate given alone counts as one character, so the last case can end on a high
// surrogate without its partner.
INSTANTIATE_TEST_SUITE_P(
    Names, LongPresetName,
    ::testing::Values(LongNameCase { "exactly the limit", "a", stonemarch::limits::maxPresetNameLength,
                                     repeatedName("a", stonemarch::limits::maxPresetNameLength) },
                      LongNameCase { "one over the limit", "a", stonemarch::limits::maxPresetNameLength + 1,
                                     repeatedName("a", stonemarch::limits::maxPresetNameLength) },
                      LongNameCase {
                          "far over the limit outside the BMP", fromCodePoints({ 0x1f600 }),
                          4 * stonemarch::limits::maxPresetNameLength,
                          repeatedName(fromCodePoints({ 0x1f600 }), stonemarch::limits::maxPresetNameLength) },
                      LongNameCase { "cut between two surrogates", fromCodePoints({ 0xd83d, 0xde00, 'a' }),
                                     stonemarch::limits::maxPresetNameLength,
                                     repeatedName(fromCodePoints({ 0xd83d, 0xde00, 'a' }),
                                                  stonemarch::limits::maxPresetNameLength / 3)
                                         + fromCodePoints({ 0xd83d }) }),
    [](const ::testing::TestParamInfo<LongNameCase>& info) { return labelName(info.param.label); });
