// A message built from one of the console's printf formats, as long as it comes out:
// names from the storage location and the system's reasons have no fixed length.
// A text of the language module is never such a format: a module's '%' would misread
// the arguments, so its one name goes in by TextWithName.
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

// The first "%s" of text (a text of the language module) replaced by name.
inline std::string TextWithName(const std::string& text, const std::string& name)
{
    const std::size_t at = text.find("%s");
    return at == std::string::npos ? text : text.substr(0, at) + name + text.substr(at + 2);
}
