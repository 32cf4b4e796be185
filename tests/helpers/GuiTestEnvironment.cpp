/*
 * Sets up X and JUCE's GUI once for the whole GUI test program and lets tests wait on JUCE's
 * message queue. A static initialiser registers the environment with GoogleTest before main runs.
 * SetUp installs X handlers that log, and in one case count, errors, then starts JUCE. TearDown
 * shuts JUCE down again. runMessagesPostedSoFar posts a marker message and pumps the loop until
 * that marker has run.
 */
#include "GuiTestEnvironment.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace
{
// Only a count is kept, so relaxed ordering is enough.
std::atomic<int> xErrors { 0 };

int logXError(Display* display, XErrorEvent* event)
{
    char text[256] = {};
    XGetErrorText(display, event->error_code, text, (int)sizeof(text));
    std::fprintf(stderr, "X error (ignored): %s, request %d.%d\n", text, (int)event->request_code,
                 (int)event->minor_code);
    xErrors.fetch_add(1, std::memory_order_relaxed);
    // Returning lets the program carry on after the error.
    return 0;
}

int logXIOError(Display*)
{
    // Xlib ends the program when this returns; say why before it does.
    std::fprintf(stderr, "X I/O error: lost the connection to the display\n");
    return 0;
}

// GoogleTest takes ownership of the environment and runs its SetUp before the first test.
const auto* const registeredEnvironment = ::testing::AddGlobalTestEnvironment(new GuiTestEnvironment());
} // namespace

void GuiTestEnvironment::SetUp()
{
    (void)registeredEnvironment;
    // Installed before JUCE starts, so errors raised while it connects are logged too.
    XSetErrorHandler(logXError);
    XSetIOErrorHandler(logXIOError);
    juceGui = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
}

void GuiTestEnvironment::TearDown()
{
    juceGui.reset();
}

int GuiTestEnvironment::xErrorCount()
{
    return xErrors.load(std::memory_order_relaxed);
}

bool runMessageLoopUntil(const std::function<bool()>& done)
{
    // Two minutes from the first call, checked only between loop runs.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!done())
    {
        if (std::chrono::steady_clock::now() >= giveUp)
            return false;
        // Short 10 ms slices, so done() is rechecked often.
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    }
    return true;
}

bool runMessagesPostedSoFar()
{
    // Shared, so the posted lambda still owns a valid flag if the loop gives up before it runs.
    auto reached = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([reached] { reached->store(true); });
    return runMessageLoopUntil([&reached] { return reached->load(); });
}
