/*
 * Hashes and checks passwords with PBKDF2-SHA256, and every derivation goes through Derive, which
 * refuses a zero iteration count and counts each attempt in a process-wide atomic. HashPassword
 * fills a fresh salt from CNG and then derives the key into the same record. VerifyPassword
 * derives again with the stored salt and count and compares the result with the stored key.
 * VerifyUnknownUser spends the same work on a name that has no record.
 */
#include "suite/privilege/PasswordHash.h"

#include <bcrypt.h>

#include <atomic>

#include "suite/privilege/Pbkdf2.h"

namespace privilege {
namespace {

std::atomic<std::uint64_t> g_derivations{0};

bool Derive(const std::string& password, const PasswordHash& parameters,
            std::array<std::uint8_t, PasswordHash::kKeySize>& key)
{
    if (parameters.iterations == 0)
        return false;
    // Counted before the derivation runs, so an attempt that fails still counts.
    ++g_derivations;
    return DerivePbkdf2Sha256(password, parameters.salt.data(), parameters.salt.size(), parameters.iterations,
                              key.data(), key.size());
}

} // namespace

std::optional<PasswordHash> HashPassword(const std::string& password, std::uint32_t iterations)
{
    PasswordHash hash;
    hash.iterations = iterations;
    // A negative NTSTATUS is a warning or an error, and either one gives no hash.
    if (BCryptGenRandom(nullptr, hash.salt.data(), static_cast<ULONG>(hash.salt.size()),
                        BCRYPT_USE_SYSTEM_PREFERRED_RNG) < 0)
        return std::nullopt;
    if (!Derive(password, hash, hash.key))
        return std::nullopt;
    return hash;
}

bool VerifyPassword(const PasswordHash& stored, const std::string& password)
{
    std::array<std::uint8_t, PasswordHash::kKeySize> key{};
    if (!Derive(password, stored, key))
        return false;
    std::uint8_t difference = 0;
    // Every byte difference is ORed together with no early exit, so the time taken does not depend
    // on where the keys first differ.
    for (std::size_t i = 0; i < key.size(); ++i)
        difference |= static_cast<std::uint8_t>(key[i] ^ stored.key[i]);
    // The derived key is wiped whether or not it matched.
    SecureZeroMemory(key.data(), key.size());
    return difference == 0;
}

bool VerifyUnknownUser(const std::string& password)
{
    // No password derives an all-zero key from this salt in practice, and the
    // answer is false whatever it derives.
    PasswordHash nobody;
    nobody.iterations = PasswordHash::kDefaultIterations;
    // The answer is thrown away; only the cost of deriving is wanted.
    VerifyPassword(nobody, password);
    return false;
}

std::uint64_t KeyDerivationCount()
{
    return g_derivations;
}

} // namespace privilege
