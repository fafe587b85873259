/*
 * Checks a user-typed server name against three regular expressions after trimming white space.
 * Every outcome, exceptions included, becomes an HRESULT.
 */
#include "console/storage/ServerName.h"

#include <boost/regex.hpp>

#include <new>
#include <stdexcept>
#include <string>

namespace {

// Tried in this order; each must match the whole trimmed text.
constexpr const char* kServerNamePatterns[] = {
    // IPv4 address, no range check.
    "^((\\d{1,3}\\.){3}\\d{1,3})($|:\\d{1,5}$)",
    // Computer name.
    "^([[:alnum:]-]){1,15}($|:\\d{1,5}$)",
    // DNS name.
    "^(([[:alnum:]-]{1,63}\\.)+)([[:alpha:]]{2,})($|:\\d{1,5}$)",
};

constexpr char kWhiteSpace[] = " \t\n\v\f\r";

std::string Trimmed(const char* name)
{
    std::string text(name);
    // For text that is all white space, find_last_not_of gives npos, and npos + 1 wraps to 0, so
    // the whole text is erased. The second erase then works on an empty string.
    text.erase(text.find_last_not_of(kWhiteSpace) + 1);
    text.erase(0, text.find_first_not_of(kWhiteSpace));
    return text;
}

} // namespace

HRESULT ValidateServerName(const char* name)
{
    if (!name)
        return E_INVALIDARG;
    try {
        const std::string text = Trimmed(name);
        if (text.empty())
            return E_FAIL;
        for (const char* pattern : kServerNamePatterns) {
            // The first matching pattern wins. For example, "srv-01:8080" fails the IPv4 pattern
            // and then matches the computer-name pattern.
            const boost::regex expression(pattern);
            if (boost::regex_match(text, expression))
                return S_OK;
        }
        return E_FAIL;
    } catch (const boost::regex_error&) {
        return E_INVALIDARG;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (const std::exception&) {
        return E_INVALIDARG;
    }
}
