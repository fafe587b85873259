// A message built from one of the console's printf formats, as long as it comes out:
// names from the storage location and the system's reasons have no fixed length.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

template <typename... Args> std::string FormattedText(const char* format, Args... args)
{
    const int size = std::snprintf(nullptr, 0, format, args...);
    if (size <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.resize(static_cast<std::size_t>(size));
    return text;
}
