#pragma once

#include <clocale>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <locale>
#include <stdexcept>
#include <string>

// Switches the process to an installed locale whose decimal separator is a
// comma, as a host may, and puts the C locale (every category) and the C++
// global locale back as they were when it goes out of scope, also when a
// failed assertion ends the test early. When no such locale is installed it
// changes nothing and isActive() is false: the test should skip.
class CommaLocaleGuard
{
public:
    enum class Switch
    {
        cLocale,     // std::setlocale on the given category
        globalLocale // std::locale::global, which also sets the C locale
    };

    explicit CommaLocaleGuard(Switch which, int category = LC_ALL)
        : savedCLocale(currentCLocale()),
          savedGlobalLocale()
    {
        for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8" })
            if (trySwitch(which, category, name))
                return;

        trySystemLocales(which, category);
    }

    ~CommaLocaleGuard()
    {
        // The global locale first: installing a named one sets the C locale too.
        std::locale::global(savedGlobalLocale);
        std::setlocale(LC_ALL, savedCLocale.c_str());
    }

    CommaLocaleGuard(const CommaLocaleGuard&) = delete;
    CommaLocaleGuard& operator=(const CommaLocaleGuard&) = delete;

    bool isActive() const { return !name.empty(); }
    const std::string& localeName() const { return name; }

private:
    static std::string currentCLocale()
    {
        const char* current = std::setlocale(LC_ALL, nullptr);
        return current != nullptr ? current : "C";
    }

    static bool cFormatsWithComma()
    {
        char text[16];
        std::snprintf(text, sizeof(text), "%.1f", 0.5);
        return std::strcmp(text, "0,5") == 0;
    }

    bool trySwitch(Switch which, int category, const char* localeName)
    {
        if (which == Switch::cLocale)
        {
            if (std::setlocale(category, localeName) != nullptr && cFormatsWithComma())
            {
                name = localeName;
                return true;
            }
            std::setlocale(LC_ALL, savedCLocale.c_str());
            return false;
        }

        try
        {
            const std::locale candidate(localeName);
            if (std::use_facet<std::numpunct<char>>(candidate).decimal_point() != ',')
                return false;
            std::locale::global(candidate);
            name = localeName;
            return true;
        }
        catch (const std::runtime_error&)
        {
            return false;
        }
    }

    void trySystemLocales(Switch which, int category)
    {
        FILE* list = popen("locale -a 2>/dev/null", "r");
        if (list == nullptr)
            return;

        char line[256];
        while (std::fgets(line, sizeof(line), list) != nullptr)
        {
            line[std::strcspn(line, "\r\n")] = 0;
            if (trySwitch(which, category, line))
                break;
        }

        pclose(list);
    }

    std::string savedCLocale;
    std::locale savedGlobalLocale;
    std::string name;
};
