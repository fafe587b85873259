#pragma once
// Salted PBKDF2-SHA256 password hashes, salts from the system's random source. Only
// the salt, the iteration count and the derived key are ever kept.

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace privilege {

struct PasswordHash {
    static constexpr std::size_t kSaltSize = 16;
    static constexpr std::size_t kKeySize = 32;
    // New hashes; each stored hash keeps its own count, so older ones still verify.
    static constexpr std::uint32_t kDefaultIterations = 600000;

    std::uint32_t iterations = 0;
    std::array<std::uint8_t, kSaltSize> salt{};
    std::array<std::uint8_t, kKeySize> key{};
};

// A fresh random salt and the key of password; nothing on a failure of CNG.
std::optional<PasswordHash> HashPassword(const std::string& password,
                                         std::uint32_t iterations = PasswordHash::kDefaultIterations);

// True when password derives the stored key (compared in constant time).
bool VerifyPassword(const PasswordHash& stored, const std::string& password);

// Does the work of a verification for a name that has no hash, at the iteration
// count of new hashes, so that an unknown name is refused no faster than a known
// one with a wrong password. Always false.
bool VerifyUnknownUser(const std::string& password);

// How many keys this process has derived, for tests and diagnostics.
std::uint64_t KeyDerivationCount();

} // namespace privilege
