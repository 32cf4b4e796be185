#pragma once

#include "Stonemarch2AudioProcessor.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// Opening an editor creates its preset folders under the common application
// data folder. This environment points getPresetFolder at a fresh temporary
// folder for the whole test program, so that no test creates, changes or
// removes anything in the machine's own folder (where another run, or a real
// installation, may be using it), and removes that temporary folder with
// everything in it at the end.
class TemporaryPresetFolderBase : public ::testing::Environment
{
public:
    void SetUp() override
    {
        base = juce::File::getSpecialLocation(juce::File::tempDirectory)
                   .getNonexistentChildFile("sm2-common-data", "", false);
        ASSERT_TRUE(base.createDirectory().wasOk()) << base.getFullPathName();
        setPresetFolderBaseForTests(base);
    }

    void TearDown() override
    {
        setPresetFolderBaseForTests({});
        if (base != juce::File())
            base.deleteRecursively();
    }

    // The folder that stands in for the common application data folder.
    const juce::File& get() const { return base; }

private:
    juce::File base;
};
