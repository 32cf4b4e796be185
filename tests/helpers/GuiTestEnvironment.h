#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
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

// Runs JUCE's message loop until done() holds (checked between short runs) and
// returns true; a busy machine may take long for timers, OpenGL frames and
// child processes. The only limit, far beyond any wait that ends, is there so
// that a faulty build fails with a message rather than at ctest's timeout:
// then it returns false.
bool runMessageLoopUntil(const std::function<bool()>& done);

// Runs every message posted to JUCE's message queue so far, however long that
// takes: the queue is first in, first out, so once a message posted now has
// run, all those before it have too. Messages they post in turn are left in
// the queue. False only where runMessageLoopUntil gives up.
bool runMessagesPostedSoFar();
