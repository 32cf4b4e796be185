// Cost of rebuilding the preset menu when the user folder, which every user
// of the machine may write to, holds the worst shapes known, against a user
// folder of a normal size. Both are listed with the editor's own listing
// (PresetFolderMenu), the user folder and then a normal factory folder, into
// a fresh menu that is then dropped, as a rebuild does; the two are timed
// alternately in each iteration so that a loaded machine slows both alike.
//
// Counters of every case:
//   ratio      one rebuild with the shape / one rebuild with the normal folder (thread CPU time)
//   shape_ms   one rebuild with the shape, thread CPU time
//   wall_ms    the same, wall-clock time
//   normal_us  one rebuild with the normal folder, thread CPU time
// The menu is rebuilt on the message thread at every click of a preset
// button: every shape must stay within tens of milliseconds.
//
// The folders are made once per case in a temporary folder and removed at
// exit; the million hidden files take a minute or two to make and remove.
// --benchmark_filter=/Normal/ runs only the normal case (the smoke test).

#include "AlternateTiming.h"
#include "FolderPlan.h"
#include "PresetFolderMenu.h"
#include "TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace
{
using stonemarchtest::FolderPlan;

// Normal rebuilds take microseconds: this many per iteration.
constexpr int normalRebuildsPerIteration = 20;

double threadSeconds()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// A folder of a normal size: 20 presets and 2 sub-folders of 5 presets each.
FolderPlan normalFolder()
{
    FolderPlan plan;
    plan.files("Preset ", 20, ".vmpreset");
    plan.folder("Drums").files("Drums/Kit ", 5, ".vmpreset");
    plan.folder("Vocals").files("Vocals/Voice ", 5, ".vmpreset");
    return plan;
}

// A preset name of 240 characters before its number.
const std::string longName = std::string(240, 'L');

struct Shape
{
    const char* name;
    std::function<FolderPlan()> plan;
};

const Shape shapes[] = {
    // The same normal folder: the ratio is 1 up to the noise.
    { "Normal", normalFolder },
    // A sub-folder of presets and as many folders named after it with a
    // number as extension ("Q.1", "Q.2", ...).
    { "DotNamedFolders/3000",
      []
      {
          FolderPlan plan;
          plan.folder("Q").files("Q/P", 3000, ".vmpreset").foldersFromOne("Q.", 3000);
          return plan;
      } },
    { "Presets/100000",
      []
      {
          FolderPlan plan;
          plan.files("P", 100000, ".vmpreset");
          return plan;
      } },
    { "HiddenFiles/1000000",
      []
      {
          FolderPlan plan;
          plan.files(".h", 1000000, "");
          return plan;
      } },
    // Sub-folders each holding as many presets as one folder may show.
    { "FullSubFolders/50",
      []
      {
          FolderPlan plan;
          for (int i = 0; i < 50; ++i)
          {
              const std::string folder = "S" + std::to_string(i);
              plan.folder(folder).files(folder + "/P", PresetFolderMenu::entriesPerFolder, ".vmpreset");
          }
          return plan;
      } },
    // As many sub-folders as one folder may show, each with a few presets,
    // all with long names: a folder opened for every entry of the top folder,
    // and the rest of the listing's bound in items.
    { "SmallSubFoldersLongNames/1000",
      []
      {
          FolderPlan plan;
          const int count = PresetFolderMenu::entriesPerFolder;
          const int presetsEach = (PresetFolderMenu::entriesPerListing - count) / count;
          for (int i = 0; i < count; ++i)
          {
              const std::string folder = longName + std::to_string(i);
              plan.folder(folder).files(folder + "/" + longName, presetsEach, ".vmpreset");
          }
          return plan;
      } },
    // As many presets as the listing shows, with names near the file
    // system's limit of 255 bytes: the most text a rebuild can handle.
    { "FullSubFoldersLongNames/5",
      []
      {
          FolderPlan plan;
          for (int i = 0; i < 5; ++i)
          {
              const std::string folder = longName + std::to_string(i);
              plan.folder(folder).files(folder + "/" + longName, PresetFolderMenu::entriesPerFolder, ".vmpreset");
          }
          return plan;
      } },
};

// One rebuild: the user folder, then the factory folder, into a menu that is
// dropped at the end.
void rebuild(const juce::File& user, const juce::File& factory)
{
    juce::PopupMenu menu;
    juce::Array<juce::File> presetFiles;
    PresetFolderMenu::addFolder(user, menu, presetFiles, 4);
    PresetFolderMenu::addFolder(factory, menu, presetFiles, 4);
    benchmark::DoNotOptimize(presetFiles.size());
}

// A shape's user folder beside a normal user folder and a normal factory
// folder, made once in a temporary folder that goes at exit: Google Benchmark
// calls a case more than once.
struct Folders
{
    explicit Folders(const Shape& shape)
    {
        for (const auto& folder : { shapeUser, normalUser, factory })
            folder.createDirectory();
        made = shape.plan().makeIn(shapeUser.getFullPathName().toStdString()) == 0
               && normalFolder().makeIn(normalUser.getFullPathName().toStdString()) == 0
               && normalFolder().makeIn(factory.getFullPathName().toStdString()) == 0;
    }

    stonemarchtest::TemporaryFolder scratch { "menu-bench" };
    const juce::File shapeUser { scratch.path() + "/shape" };
    const juce::File normalUser { scratch.path() + "/user" };
    const juce::File factory { scratch.path() + "/factory" };
    bool made = false;
};

const Folders& foldersOf(const Shape& shape)
{
    static std::map<const Shape*, std::unique_ptr<Folders>> made;
    auto& folders = made[&shape];
    if (folders == nullptr)
        folders = std::make_unique<Folders>(shape);
    return *folders;
}

void RebuildVsNormal(benchmark::State& state, const Shape& shape)
{
    const auto& folders = foldersOf(shape);
    if (!folders.made)
    {
        state.SkipWithError("cannot make the folders");
        return;
    }
    const juce::File& shapeFolder = folders.shapeUser;
    const juce::File& normalUser = folders.normalUser;
    const juce::File& factory = folders.factory;

    double shapeSeconds = 0.0;
    double normalSeconds = 0.0;
    double wallSeconds = 0.0;

    auto timeShape = [&]
    {
        const auto wallStart = std::chrono::steady_clock::now();
        const double start = threadSeconds();
        rebuild(shapeFolder, factory);
        const double s = threadSeconds() - start;
        wallSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
        return s;
    };
    auto timeNormal = [&]
    {
        const double start = threadSeconds();
        for (int i = 0; i < normalRebuildsPerIteration; ++i)
            rebuild(normalUser, factory);
        return (threadSeconds() - start) / normalRebuildsPerIteration;
    };

    stonemarch::timeAlternately(state, timeShape, timeNormal, shapeSeconds, normalSeconds);

    const auto iterations = static_cast<double>(state.iterations());
    state.counters["ratio"] = shapeSeconds / normalSeconds;
    state.counters["shape_ms"] = shapeSeconds / iterations * 1e3;
    state.counters["wall_ms"] = wallSeconds / iterations * 1e3;
    state.counters["normal_us"] = normalSeconds / iterations * 1e6;
}

const bool registered = []
{
    for (const auto& shape : shapes)
    {
        const std::string name = std::string("RebuildVsNormal/") + shape.name;
        benchmark::RegisterBenchmark(name.c_str(), RebuildVsNormal, shape)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
} // namespace

BENCHMARK_MAIN();
