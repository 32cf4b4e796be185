// Runs the tests it is linked with under a process locale whose decimal separator is a
// comma, as a host may set one. Skips them all when the system has no such locale.

#include "CommaLocaleGuard.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace
{
class CommaLocale : public ::testing::Environment
{
public:
    void SetUp() override
    {
        guard = std::make_unique<CommaLocaleGuard>(CommaLocaleGuard::Switch::cLocale);

        if (!guard->isActive())
            GTEST_SKIP() << "SKIPPED: no locale with a decimal comma is installed";

        std::printf("Running under the locale %s\n", guard->localeName().c_str());
    }

    void TearDown() override { guard.reset(); }

private:
    std::unique_ptr<CommaLocaleGuard> guard;
};

::testing::Environment* const commaLocale = ::testing::AddGlobalTestEnvironment(new CommaLocale);
} // namespace
