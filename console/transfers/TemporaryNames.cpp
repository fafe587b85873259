/*
 * Makes and recognises the temporary names. TemporaryName writes value in base 36, lowest digit
 * first, between the prefix and ".tmp", and IsTemporaryName accepts only that full form.
 */
#include "console/transfers/TemporaryNames.h"

#include <cstring>

namespace {

constexpr char kTemporaryExtension[] = ".tmp";
constexpr char kNameDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr unsigned kDigitBase = sizeof kNameDigits - 1;
// Base-36 digits of the largest 32-bit value.
constexpr std::size_t kMostDigits = 7;

} // namespace

std::string TemporaryName(std::size_t room, unsigned value)
{
    std::string digits;
    // The do-while gives value 0 the digit "0"; 37 gives "11" and 36 gives "01", the lowest digit
    // first.
    do {
        digits.push_back(kNameDigits[value % kDigitBase]);
        value /= kDigitBase;
    } while (value != 0);
    const std::string full = kTemporaryPrefix + digits + kTemporaryExtension;
    if (full.size() <= room)
        return full;
    // The shortened form: room 3 gives "~" and the first two digits, and room 1 or 0 gives just
    // "~". IsTemporaryName does not recognise these names.
    return "~" + digits.substr(0, room > 1 ? room - 1 : 0);
}

bool IsTemporaryName(const std::string& name)
{
    const std::size_t prefix = std::strlen(kTemporaryPrefix);
    const std::size_t extension = std::strlen(kTemporaryExtension);
    // Only lengths from 9 to 15 pass: four for the prefix, one to seven digits and four for the
    // extension.
    if (name.size() <= prefix + extension || name.size() > prefix + kMostDigits + extension)
        return false;
    if (name.compare(0, prefix, kTemporaryPrefix) != 0 ||
        name.compare(name.size() - extension, extension, kTemporaryExtension) != 0)
        return false;
    const std::string digits = name.substr(prefix, name.size() - prefix - extension);
    // Only lower-case digits pass, since every comparison here is case-sensitive.
    return digits.find_first_not_of(kNameDigits) == std::string::npos;
}
