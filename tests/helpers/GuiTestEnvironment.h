#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <memory>

// Whole-program set-up for tests that use JUCE's GUI (components, the desktop,
// fonts) from a console test program run under a virtual X display.
//
// Starts JUCE's GUI side (message manager, desktop) once for the whole test
// program and installs X error handlers that log and carry on: JUCE installs its
// own handlers only in stand-alone applications, and Xlib's defaults would end the
// test program on the first error.
//
// Tests built with stonemarch_add_gui_test get this environment registered
// automatically (GuiTestEnvironment.cpp adds it before main runs).
class GuiTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override;
    void TearDown() override;

    // Number of X protocol errors logged since the program started.
    static int xErrorCount();

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceGui;
};
