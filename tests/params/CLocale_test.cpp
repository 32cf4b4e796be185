/*
 * Tests that printInCLocale prints with a decimal point even while the thread uses a comma locale,
 * and that it cuts its text to the buffer. Also tests that ScopedCLocale gives a point only inside
 * its scope. The comma locale is found at run time, and the test is skipped when none is found.
 */
#include "CLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{
std::string plainPrintf(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", value);
    return text;
}

// A thread locale with a decimal comma, or null when the system has none.
locale_t commaLocale()
{
    // Each name is tried in turn, and a locale counts only if snprintf then really prints 0.5 as
    // "0,5". One that loads but prints a point is freed.
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR" })
    {
        if (locale_t locale = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr)))
        {
            locale_t previous = uselocale(locale);
            const bool comma = plainPrintf(0.5) == "0,5";
            uselocale(previous);

            if (comma)
                return locale;

            freelocale(locale);
        }
    }

    return static_cast<locale_t>(nullptr);
}
} // namespace

TEST(CLocale, PrintsWithAPointAndRestoresTheThreadsLocale)
{
    locale_t comma = commaLocale();
    if (comma == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "no locale with a decimal comma is installed";

    locale_t previous = uselocale(comma);

    char text[16];
    printInCLocale(text, sizeof(text), "%.1f", 0.5);
    EXPECT_STREQ(text, "0.5");

    {
        ScopedCLocale scoped;
        EXPECT_EQ(plainPrintf(2.5), "2.5");
    }

    // The caller's own locale is back: a host that set one keeps it.
    EXPECT_EQ(plainPrintf(2.5), "2,5");

    uselocale(previous);
    freelocale(comma);
}

TEST(CLocale, PrintCutsTheTextToTheBuffer)
{
    char text[8];
    std::memset(text, 'X', sizeof(text));
    // A size of 4 leaves room for three digits and the terminator. Byte 4 still being 'X' shows
    // that nothing is written past the given size.
    printInCLocale(text, 4, "%d", 123456);
    EXPECT_STREQ(text, "123");
    EXPECT_EQ(text[4], 'X');
}
