// SHA-256 and PBKDF2-HMAC-SHA256 of the password hashes, against published vectors
// and against the system's own implementation (CNG) over the lengths where padding
// and HMAC's key handling change shape.

#include <gtest/gtest.h>

#include <windows.h>
#include <bcrypt.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "suite/privilege/Pbkdf2.h"
#include "suite/privilege/Sha256.h"
#include "tests/support/PublishedHashVectors.h"

namespace sha256 = privilege::sha256;
using hash_vectors::Hex;

namespace {

// Builds deterministic bytes that depend on the seed. Because 131 is odd, any 256 consecutive
// bytes take all 256 values. Size 3 with seed 3 gives 22, 153 and 28 (284 & 0xff).
std::string Pattern(std::size_t size, unsigned seed)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>((i * 131 + seed * 7 + 1) & 0xff);
    return text;
}

// CNG's SHA-256, used as the reference. A status of 0 or more counts as success. The message is
// copied because BCryptHashData takes a non-const buffer.
std::vector<std::uint8_t> SystemSha256(const std::string& message)
{
    std::vector<std::uint8_t> digest(32);
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    EXPECT_GE(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0), 0);
    BCRYPT_HASH_HANDLE hash = nullptr;
    EXPECT_GE(BCryptCreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0), 0);
    std::string data = message;
    EXPECT_GE(BCryptHashData(hash, reinterpret_cast<PUCHAR>(data.data()), static_cast<ULONG>(data.size()), 0), 0);
    EXPECT_GE(BCryptFinishHash(hash, digest.data(), static_cast<ULONG>(digest.size()), 0), 0);
    BCryptDestroyHash(hash);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return digest;
}

std::vector<std::uint8_t> SystemPbkdf2(const std::string& password, const std::string& salt, std::uint32_t iterations,
                                       std::size_t keySize)
{
    std::vector<std::uint8_t> key(keySize);
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // PBKDF2 through CNG needs a SHA-256 provider opened with the HMAC flag.
    EXPECT_GE(BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG),
              0);
    std::string secret = password;
    std::string saltCopy = salt;
    EXPECT_GE(BCryptDeriveKeyPBKDF2(algorithm, reinterpret_cast<PUCHAR>(secret.data()),
                                    static_cast<ULONG>(secret.size()), reinterpret_cast<PUCHAR>(saltCopy.data()),
                                    static_cast<ULONG>(saltCopy.size()), iterations, key.data(),
                                    static_cast<ULONG>(key.size()), 0),
              0);
    BCryptCloseAlgorithmProvider(algorithm, 0);
    return key;
}

std::vector<std::uint8_t> OurPbkdf2(const std::string& password, const std::string& salt, std::uint32_t iterations,
                                    std::size_t keySize)
{
    std::vector<std::uint8_t> key(keySize);
    // A failed derivation is reported by the EXPECT, and the key is still returned, left zeroed.
    EXPECT_TRUE(privilege::DerivePbkdf2Sha256(password, reinterpret_cast<const std::uint8_t*>(salt.data()), salt.size(),
                                              iterations, key.data(), key.size()));
    return key;
}

TEST(Sha256Test, PublishedVectors)
{
    struct Case {
        std::string message;
        const char* digest;
    };
    // The published cases include the empty message and a million-byte message.
    const Case cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        const sha256::Digest digest = sha256::Hash(c.message.data(), c.message.size());
        EXPECT_EQ(c.digest, Hex(digest.data(), digest.size())) << c.message.size() << " bytes";
    }
}

// Every length across the padding's turning points, fed whole and in uneven pieces.
TEST(Sha256Test, AgreesWithTheSystemAtEveryLengthUpTo200)
{
    for (std::size_t size = 0; size <= 200; ++size) {
        const std::string message = Pattern(size, 3);
        const std::vector<std::uint8_t> expected = SystemSha256(message);
        const sha256::Digest whole = sha256::Hash(message.data(), message.size());
        EXPECT_EQ(Hex(expected.data(), 32), Hex(whole.data(), 32)) << size;

        sha256::Hasher pieces;
        // Piece sizes go 1, 3, 7, 15 and so on, each capped by what is left. For size 10 the
        // pieces are 1, 3 and 6, which cuts across the Hasher's internal block boundaries at
        // uneven places.
        for (std::size_t done = 0, piece = 1; done < size; done += piece, piece = piece * 2 + 1)
            pieces.Update(message.data() + done, std::min(piece, size - done));
        const sha256::Digest fed = pieces.Final();
        EXPECT_EQ(Hex(expected.data(), 32), Hex(fed.data(), 32)) << size;
    }
}

TEST(Sha256Test, ShaExtensionsGiveThePlainBlockFunctionsResult)
{
    // Skipped on processors without SHA extensions, where that compression path cannot run.
    if (!sha256::HasShaExtensions())
        GTEST_SKIP() << "this processor has no SHA extensions";
    // The fixed seed makes every round repeat exactly, so a failing round can be reproduced by its
    // number.
    std::mt19937 random(20261216);
    for (int round = 0; round < 1000; ++round) {
        sha256::State plain;
        sha256::Words block;
        for (auto& word : plain)
            word = random();
        for (auto& word : block)
            word = random();
        sha256::State extended = plain;
        // The same random state and block go through both compression functions, which must give
        // identical states.
        sha256::CompressPortable(plain, block);
        sha256::CompressShaExtensions(extended, block);
        ASSERT_EQ(plain, extended) << "round " << round;
    }
}

TEST(Pbkdf2Test, PublishedVectors)
{
    for (const hash_vectors::Pbkdf2Vector& vector : hash_vectors::kPbkdf2Vectors) {
        const std::vector<std::uint8_t> key = OurPbkdf2(vector.password, vector.salt, vector.iterations,
                                                        hash_vectors::kPbkdf2KeySize);
        EXPECT_EQ(vector.key, Hex(key.data(), key.size())) << vector.password;
    }
}

// Passwords on both sides of HMAC's 64-byte key block (longer ones are hashed first),
// salts on both sides of the first MAC's padding, keys of one block, two blocks and
// a part of one.
TEST(Pbkdf2Test, AgreesWithTheSystemAcrossKeyAndSaltLengths)
{
    const std::size_t passwordSizes[] = {0, 1, 13, 63, 64, 65, 200};
    const std::size_t saltSizes[] = {0, 16, 51, 52, 55, 56, 119, 120};
    const std::size_t keySizes[] = {32, 33, 64};
    for (std::size_t passwordSize : passwordSizes) {
        for (std::size_t saltSize : saltSizes) {
            for (std::size_t keySize : keySizes) {
                const std::string password = Pattern(passwordSize, 1);
                const std::string salt = Pattern(saltSize, 2);
                // Iteration counts run from 2 to 6 depending on the sizes. Password 13 with salt
                // 51 gives 64 % 5 = 4, so 6 iterations. A key size of 33 needs a second block, cut
                // to its first byte.
                const std::uint32_t iterations = 2 + static_cast<std::uint32_t>(passwordSize + saltSize) % 5;
                EXPECT_EQ(SystemPbkdf2(password, salt, iterations, keySize),
                          OurPbkdf2(password, salt, iterations, keySize))
                    << "password " << passwordSize << ", salt " << saltSize << ", key " << keySize;
            }
        }
    }
    // One run at a realistic 10000 iterations.
    EXPECT_EQ(SystemPbkdf2("pass-word-1", Pattern(16, 4), 10000, 32),
              OurPbkdf2("pass-word-1", Pattern(16, 4), 10000, 32));
}

TEST(Pbkdf2Test, RefusesZeroIterations)
{
    std::uint8_t key[32] = {};
    const std::uint8_t salt[16] = {};
    // Zero iterations must make the derivation report failure.
    EXPECT_FALSE(privilege::DerivePbkdf2Sha256("x", salt, sizeof salt, 0, key, sizeof key));
}

} // namespace
