#pragma once

#include <cstddef>
#include <locale.h>

/** Switches the calling thread to the C locale for its lifetime, so that numbers are written and
    read with a point as decimal separator whatever locale the host has set. uselocale acts on the
    calling thread only, so callers on other threads are not disturbed. */
class ScopedCLocale
{
public:
    ScopedCLocale();
    ~ScopedCLocale();

    ScopedCLocale(const ScopedCLocale&) = delete;
    ScopedCLocale& operator=(const ScopedCLocale&) = delete;

private:
    locale_t previous;
};

/** snprintf in the C locale; the text is cut to fit size bytes and always terminated (size > 0). */
void printInCLocale(char* destination, std::size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
