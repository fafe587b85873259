/*
 * Copies a text whole into a fixed list field, or leaves it empty: 259 characters fit, 260 don't.
 */
#include "console/transfers/FileCopyPair.h"

#include <cstring>

bool SetCopyText(char (&field)[kCopyTextSize], const std::string& text)
{
    field[0] = '\0';
    if (text.size() >= kCopyTextSize)
        return false;
    std::memcpy(field, text.c_str(), text.size() + 1);
    return true;
}
