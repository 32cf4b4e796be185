#pragma once

#include "Stonemarch2AudioProcessor.h"
#include "TemporaryFolder.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <exception>
#include <memory>

// Opening an editor creates its preset folders under the common application
// data folder. This environment points getPresetFolder at a temporary folder
// of the test program's own for the whole program, so that no test creates,
// changes or removes anything in the machine's own folder (where another run,
// or a real installation, may be using it), and removes that temporary folder
// with everything in it at the end.
class TemporaryPresetFolderBase : public ::testing::Environment
{
public:
    void SetUp() override
    {
        try
        {
            folder = std::make_unique<stonemarchtest::TemporaryFolder>("common-data");
        }
        catch (const std::exception& e)
        {
            FAIL() << e.what();
        }
        base = juce::File(folder->path());
        setPresetFolderBaseForTests(base);
    }

    void TearDown() override
    {
        setPresetFolderBaseForTests({});
        base = juce::File();
        folder.reset();
    }

    // The folder that stands in for the common application data folder.
    const juce::File& get() const { return base; }

private:
    std::unique_ptr<stonemarchtest::TemporaryFolder> folder;
    juce::File base;
};
