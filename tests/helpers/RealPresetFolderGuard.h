#pragma once

#include "Stonemarch2AudioProcessor.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

// Opening an editor creates its preset folders under the common application
// data folder. This environment removes them again at the end of the test
// program if they did not exist before and hold no file.
class RealPresetFolderGuard : public ::testing::Environment
{
public:
    void SetUp() override
    {
        makerFolder = getPresetFolder(2).getChildFile("Audio Velmora");
        existedBefore = makerFolder.exists();
    }

    void TearDown() override
    {
        if (existedBefore || !makerFolder.isDirectory())
            return;
        if (makerFolder.findChildFiles(juce::File::findFiles, true, "*").isEmpty())
            makerFolder.deleteRecursively();
    }

private:
    juce::File makerFolder;
    bool existedBefore = true;
};
