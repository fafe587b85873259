#pragma once
// Published PBKDF2-HMAC-SHA256 results (64-byte keys) that the password hashes'
// key derivation must give on every build, and the hexadecimal form they are
// compared in.

#include <cstddef>
#include <cstdint>
#include <string>

namespace hash_vectors {

struct Pbkdf2Vector {
    const char* password;
    const char* salt;
    std::uint32_t iterations;
    const char* key;
};

inline constexpr Pbkdf2Vector kPbkdf2Vectors[] = {
    {"passwd", "salt", 1,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"
     "49ca9cccf179b645991664b39d77ef317c71b845b1e30bd509112041d3a19783"},
    {"Password", "NaCl", 80000,
     "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"
     "a1d425a1225833549adb841b51c9b3176a272bdebba1d078478f62b397f33c8d"},
};

inline constexpr std::size_t kPbkdf2KeySize = 64;

inline std::string Hex(const std::uint8_t* bytes, std::size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 15];
    }
    return text;
}

} // namespace hash_vectors
