#pragma once
// Salted PBKDF2-SHA256 password hashes (Windows CNG). Only the salt, the
// iteration count and the derived key are ever kept.

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace privilege {

struct PasswordHash {
    static constexpr std::size_t kSaltSize = 16;
    static constexpr std::size_t kKeySize = 32;
    static constexpr std::uint32_t kDefaultIterations = 100000;

    std::uint32_t iterations = 0;
    std::array<std::uint8_t, kSaltSize> salt{};
    std::array<std::uint8_t, kKeySize> key{};
};

// A fresh random salt and the key of password; nothing on a failure of CNG.
std::optional<PasswordHash> HashPassword(const std::string& password,
                                         std::uint32_t iterations = PasswordHash::kDefaultIterations);

// True when password derives the stored key (compared in constant time).
bool VerifyPassword(const PasswordHash& stored, const std::string& password);

}  // namespace privilege
