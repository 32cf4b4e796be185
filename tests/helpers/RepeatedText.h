#pragma once

#include <string>

// part written count times over.
inline std::string repeated(const std::string& part, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += part;
    return text;
}

// inner inside depth levels of <a> elements.
inline std::string nested(int depth, const std::string& inner)
{
    return repeated("<a>", depth) + inner + repeated("</a>", depth);
}
