#include "CLocale.h"

#include <cstdarg>
#include <cstdio>

namespace
{
// Made once; glibc hands out its built-in C locale object, so this never fails in practice.
locale_t cLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}
} // namespace

ScopedCLocale::ScopedCLocale()
    : previous(static_cast<locale_t>(nullptr))
{
    if (locale_t c = cLocale())
        previous = uselocale(c);
}

ScopedCLocale::~ScopedCLocale()
{
    if (previous != static_cast<locale_t>(nullptr))
        uselocale(previous);
}

void printInCLocale(char* destination, std::size_t size, const char* format, ...)
{
    ScopedCLocale locale;
    va_list args;
    va_start(args, format);
    std::vsnprintf(destination, size, format, args);
    va_end(args);
}
