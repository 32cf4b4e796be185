// Runs the tests it is linked with under a process locale whose decimal separator is a
// comma, as a host may set one. Skips them all when the system has no such locale.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
    bool formatsWithComma()
    {
        char text[16];
        std::snprintf (text, sizeof (text), "%.1f", 0.5);
        return std::strcmp (text, "0,5") == 0;
    }

    bool trySetLocale (const char* name)
    {
        if (std::setlocale (LC_ALL, name) != nullptr && formatsWithComma())
            return true;

        std::setlocale (LC_ALL, "C");
        return false;
    }

    bool trySystemLocales()
    {
        FILE* list = popen ("locale -a 2>/dev/null", "r");
        if (list == nullptr)
            return false;

        bool found = false;
        char line[256];

        while (! found && std::fgets (line, sizeof (line), list) != nullptr)
        {
            line[std::strcspn (line, "\r\n")] = 0;
            found = trySetLocale (line);
        }

        pclose (list);
        return found;
    }

    class CommaLocale : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            if (! (trySetLocale ("de_DE.UTF-8") || trySetLocale ("de_DE.utf8") || trySystemLocales()))
                GTEST_SKIP() << "SKIPPED: no locale with a decimal comma is installed";

            std::printf ("Running under the locale %s\n", std::setlocale (LC_ALL, nullptr));
        }

        void TearDown() override { std::setlocale (LC_ALL, "C"); }
    };

    ::testing::Environment* const commaLocale = ::testing::AddGlobalTestEnvironment (new CommaLocale);
}
