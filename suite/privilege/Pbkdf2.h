#pragma once
// PBKDF2 with HMAC-SHA256. The keyed inner and outer states are computed once, so
// each iteration costs two block compressions and nothing else.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace privilege {

// Fills key[0..keySize) from password and salt; false when iterations is 0 or the
// key would be longer than the scheme allows.
bool DerivePbkdf2Sha256(std::string_view password, const std::uint8_t* salt, std::size_t saltSize,
                        std::uint32_t iterations, std::uint8_t* key, std::size_t keySize);

} // namespace privilege
